// SPDX-License-Identifier: MIT
// same_pixels A.png B.png: exits 0 when both pictures decode to the same size and the same BGRA
// bytes, else prints the first difference and exits 1 (2 when one does not decode). Pictures written
// by different PNG encoders are compared by what they hold, not by their bytes.
#include <cstdio>
#include <cstring>
#include <exception>

#include <kestrova/gfx/PNGObject.h>

int main(int argc, char** argv) {
    using Kestrova::Platform::TPNGObject;
    if (argc != 3) {
        std::fprintf(stderr, "usage: same_pixels A.png B.png\n");
        return 2;
    }
    TPNGObject a;
    TPNGObject b;
    try {
        a.LoadFromFile(argv[1]);
        b.LoadFromFile(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.Width(), a.Height(), b.Width(), b.Height());
        return 1;
    }
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* p = a.ScanLine(y);
        const std::uint8_t* q = b.ScanLine(y);
        for (int x = 0; x < a.Width(); ++x, p += 4, q += 4) {
            if (std::memcmp(p, q, 4) != 0) {
                std::printf("pixel %d,%d differs: BGRA %u,%u,%u,%u and %u,%u,%u,%u\n", x, y, p[0], p[1], p[2], p[3],
                            q[0], q[1], q[2], q[3]);
                return 1;
            }
        }
    }
    std::printf("%dx%d pictures hold the same pixels\n", a.Width(), a.Height());
    return 0;
}
