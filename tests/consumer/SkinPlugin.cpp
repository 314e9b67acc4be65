// SPDX-License-Identifier: MIT
// A plugin of someone else's: a shared library that uses Kestrova inside, loaded by a program that
// knows nothing of it (PluginHost.cpp). Its application takes the window system the library chooses
// (the host runs it with KESTROVA_BACKEND=headless), so the chooser works from inside a plugin too.
#include <kestrova/ui/Application.h>

#include "SkinnedFormCheck.h"

extern "C" __attribute__((visibility("default"))) int kestrova_plugin_check(const char* skinFile) {
    Kestrova::Platform::TApplication application;
    return CheckSkinnedForm(skinFile);
}
