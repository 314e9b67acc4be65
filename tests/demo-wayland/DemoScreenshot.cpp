// SPDX-License-Identifier: MIT
// Not a test: runs the demo on weston (inside Xvfb), switches its skin on with a click, and saves the
// part of weston's output around the skinned window as a PNG (docs/wayland-demo.png).
//   demo_wayland_screenshot OUTPUT.png
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <kestrova/core/Types.h>
#include "tests/storage/TempDir.h"

#include "tests/demo-wayland/WestonSession.h"

using namespace KestrovaTest;

namespace {

// The bounding box of the pixels equal to colour (want) or, with invert, of those that differ from it.
Kestrova::Platform::TRect Box(const std::vector<std::uint32_t>& pixels, std::uint32_t colour, bool invert) {
    int left = TWestonSession::Width, top = -1, right = -1, bottom = -1;
    for (int y = 0; y < TWestonSession::Height; ++y)
        for (int x = 0; x < TWestonSession::Width; ++x) {
            const bool same = pixels[static_cast<std::size_t>(y * TWestonSession::Width + x)] == colour;
            if (same == invert || TWestonSession::UnderParkedPointer(x, y)) continue;
            if (top < 0) top = y;
            left = std::min(left, x), right = std::max(right, x + 1), bottom = y + 1;
        }
    return top < 0 ? Kestrova::Platform::TRect{} : Kestrova::Platform::TRect{left, top, right, bottom};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_wayland_screenshot OUTPUT.png\n";
        return 2;
    }
    try {
        Kestrova::Testing::TTempDir folder;
        std::filesystem::copy_file(KESTROVA_DEFAULT_SKIN, folder.File("skin.kvs"));
        TWestonSession weston;
        setenv("KESTROVA_BACKEND", "wayland", 1);
        const pid_t demo = weston.X().StartProgram({KESTROVA_DEMO_PROGRAM}, folder.Path());
        weston.PointerAway();
        Kestrova::Platform::TRect content;
        if (!TWestonSession::WaitFor([&] {
                content = Box(weston.ReadAll(), 0xF0F0F0, false);
                return content.Width() == 345 && content.Height() == 287;
            }))
            throw std::runtime_error("the demo shows no window");
        // The ordinary button "Enable KestrovaLib" sits at 64, 208 and is 225 x 41.
        weston.X().Xdotool({"mousemove", std::to_string(content.Left + 176), std::to_string(content.Top + 228),
                            "click", "1"});
        weston.PointerAway();
        Kestrova::Platform::TRect skinned;
        if (!TWestonSession::WaitFor([&] {
                skinned = Box(weston.ReadAll(), TWestonSession::Desktop, true);
                return skinned.Width() > 300 && skinned.Width() <= 345;
            }))
            throw std::runtime_error("the skin did not come on");
        // The window with a margin of desktop around it.
        const int margin = 24;
        weston.Save(argv[1], skinned.Left - margin, skinned.Top - margin, skinned.Width() + 2 * margin,
                    skinned.Height() + 2 * margin);
        weston.X().Xdotool({"key", "alt+F4"});
        const int status = weston.X().WaitProgram(demo, 5000);
        std::cout << argv[1] << " written; the demo ended with status " << status << '\n';
        return status == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "demo_wayland_screenshot: " << e.what() << '\n';
        return 1;
    }
}
