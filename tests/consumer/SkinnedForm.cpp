// SPDX-License-Identifier: MIT
// A program that uses the installed library the way an application does, on a headless screen it
// makes itself.
#include <cstdio>
#include <memory>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/ui/Application.h>

#include "SkinnedFormCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SKIN.kvs\n", argv[0]);
        return 2;
    }
    Kestrova::Platform::TApplication application(
        std::make_unique<Kestrova::Platform::THeadlessWindowSystem>(Kestrova::Platform::TSize{640, 480}));
    return CheckSkinnedForm(argv[1]);
}
