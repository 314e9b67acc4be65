// SPDX-License-Identifier: MIT
// demo_x11_screenshot FILE: runs the demo on a private Xvfb with a compositor (xcompmgr), switches
// its skin on with a click, and saves the part of the screen around the window as a PNG, read from
// the root window with XGetImage. The program must be run from the build tree (it finds the demo
// and the default skin where the build put them).
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <kestrova/gfx/PNGObject.h>
#include "tests/storage/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/platform/x11/XSession.h"

namespace {

// Diagonal stripes as the desktop, published the way compositors look for it, so the window's
// soft edges and transparent corners show over something.
void StripedDesktop(Display* d) {
    const Window root = DefaultRootWindow(d);
    const int size = 24;
    const Pixmap tile = XCreatePixmap(d, root, size, size, static_cast<unsigned>(DefaultDepth(d, 0)));
    GC gc = XCreateGC(d, tile, 0, nullptr);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            XSetForeground(d, gc, ((x + y) % size) < size / 2 ? 0x2F5D8Aul : 0x3C6E9Ful);
            XDrawPoint(d, tile, gc, x, y);
        }
    XFreeGC(d, gc);
    XSetWindowBackgroundPixmap(d, root, tile);
    const Atom rootPixmap = XInternAtom(d, "_XROOTPMAP_ID", False);
    XChangeProperty(d, root, rootPixmap, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&tile),
                    1);
    XClearWindow(d, root);
    XSync(d, False);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_x11_screenshot FILE.png\n";
        return 2;
    }
    try {
        KestrovaTest::TXSession session;
        Display* d = session.Probe();
        StripedDesktop(d);
        session.StartCompositor();
        Kestrova::Testing::TTempDir folder;
        std::filesystem::copy_file(KESTROVA_DEFAULT_SKIN, folder.File("skin.kvs"));
        const pid_t demo = session.StartProgram({KESTROVA_DEMO_PROGRAM}, folder.Path());
        Pause(1500);
        // The form is designed at 197, 141 with its button "Enable KestrovaLib" at 64, 208 inside.
        session.Xdotool({"mousemove", std::to_string(197 + 176), std::to_string(141 + 228), "click", "1"});
        Pause(1200);
        session.Xdotool({"mousemove", "20", "20"});
        Pause(800);

        // The window with a margin of desktop around it.
        const int left = 197 - 24, top = 141 - 24, width = 345 + 48, height = 287 + 48;
        XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) throw std::runtime_error("cannot read the screen");
        Kestrova::Platform::TPNGObject png;
        png.SetSize(width, height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = png.ScanLineForWrite(y);
            for (int x = 0; x < width; ++x, row += 4) {
                const unsigned long p = XGetPixel(image, x, y);
                row[0] = static_cast<std::uint8_t>(p), row[1] = static_cast<std::uint8_t>(p >> 8);
                row[2] = static_cast<std::uint8_t>(p >> 16), row[3] = 255;
            }
        }
        XDestroyImage(image);
        png.SaveToFile(argv[1]);
        session.Xdotool({"mousemove", std::to_string(197 + 345 - 20), std::to_string(141 + 16), "click", "1"});
        const int status = session.WaitProgram(demo, 5000);
        std::cout << argv[1] << " written; the demo ended with status " << status << '\n';
        return status == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "demo_x11_screenshot: " << e.what() << '\n';
        return 1;
    }
}
