// SPDX-License-Identifier: MIT
// The demo program itself on weston: started in a folder holding skin.kvs, with the Wayland backend
// chosen by KESTROVA_BACKEND, driven with xdotool, and its skinned window compared with the pictures
// the program wrote through its --dump option, composed over weston's desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/core/Types.h>
#include "tests/storage/TempDir.h"

#include "tests/demo-wayland/WestonSession.h"

using namespace KestrovaTest;
using Kestrova::Testing::TTempDir;

namespace {

std::uint32_t Over(std::uint32_t source, std::uint32_t alpha, std::uint32_t below) {
    const std::uint32_t t = below * (255 - alpha) + 0x80;
    return std::min<std::uint32_t>(255, source + ((t + (t >> 8)) >> 8));
}

// The bounding box of everything weston shows that is not desktop (the parked pointer aside).
Kestrova::Platform::TRect Shown(const std::vector<std::uint32_t>& pixels) {
    int left = TWestonSession::Width, top = TWestonSession::Height, right = -1, bottom = -1;
    for (int y = 0; y < TWestonSession::Height; ++y)
        for (int x = 0; x < TWestonSession::Width; ++x) {
            if (pixels[static_cast<std::size_t>(y * TWestonSession::Width + x)] == TWestonSession::Desktop ||
                TWestonSession::UnderParkedPointer(x, y))
                continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    return right < 0 ? Kestrova::Platform::TRect{} : Kestrova::Platform::TRect{left, top, right, bottom};
}

class WaylandDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TWestonSession::Installed()) GTEST_FAIL() << TWestonSession::NotInstalledMessage;
        Weston = std::make_unique<TWestonSession>();
        std::filesystem::copy_file(KESTROVA_DEFAULT_SKIN, Folder.File("skin.kvs"));
    }
    void TearDown() override { Weston.reset(); }

    // The last picture the program pushed, composed over the desktop, as 0x00RRGGBB values.
    std::vector<std::uint32_t> Dumped(int& width, int& height) {
        std::vector<std::uint32_t> pixels;
        Kestrova::Platform::TPNGObject png;
        try {
            png.LoadFromFile(Folder.File("layer.png"));
        } catch (const std::exception&) {
            return pixels;
        }
        width = png.Width(), height = png.Height();
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* p = png.ScanLine(y);
            for (int x = 0; x < width; ++x, p += 4)
                pixels.push_back(Over(p[0], p[3], TWestonSession::Desktop & 0xFF) |
                                 Over(p[1], p[3], (TWestonSession::Desktop >> 8) & 0xFF) << 8 |
                                 Over(p[2], p[3], (TWestonSession::Desktop >> 16) & 0xFF) << 16);
        }
        return pixels;
    }
    // Waits until weston shows exactly the picture last dumped (the program pushes a new one every
    // half second: a moment where both agree comes between two of them); its place.
    bool ShowsDump(Kestrova::Platform::TPoint& origin, std::string& difference) {
        return TWestonSession::WaitFor([&] {
            int w = 0, h = 0;
            const auto want = Dumped(w, h);
            const auto before = Weston->ReadAll();
            if (want.empty()) return false;
            // The window's place: where its first non-desktop pixel lies, less that pixel's place in it.
            int wl = w, wt = -1;
            for (int i = 0; i < w * h; ++i)
                if (want[static_cast<std::size_t>(i)] != TWestonSession::Desktop) {
                    if (wt < 0) wt = i / w;
                    wl = std::min(wl, i % w);
                }
            const auto box = Shown(before);
            origin = {box.Left - wl, box.Top - wt};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = origin.X + x, sy = origin.Y + y;
                    if (sx < 0 || sy < 0 || sx >= TWestonSession::Width || sy >= TWestonSession::Height ||
                        TWestonSession::UnderParkedPointer(sx, sy))
                        continue;
                    if (before[static_cast<std::size_t>(sy * TWestonSession::Width + sx)] !=
                        want[static_cast<std::size_t>(y * w + x)]) {
                        difference = "pixel " + std::to_string(x) + "," + std::to_string(y);
                        return false;
                    }
                }
            return true;
        });
    }

    // Starts the demo on weston, the Wayland backend asked for by name.
    pid_t StartDemo() {
        setenv("KESTROVA_BACKEND", "wayland", 1);
        // Under the leak checker, what libdecor's frame plugin leaves behind is not the demo's.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        const std::string before = lsan != nullptr ? lsan : "";
        setenv("LSAN_OPTIONS", (before + (before.empty() ? "" : ":") + "suppressions=" +
                                KESTROVA_LIBDECOR_SUPPRESSIONS).c_str(), 1);
        const pid_t demo = Weston->X().StartProgram({KESTROVA_DEMO_PROGRAM, "--dump", Folder.File("layer.png")},
                                                    Folder.Path());
        unsetenv("KESTROVA_BACKEND");
        if (lsan != nullptr) {
            setenv("LSAN_OPTIONS", before.c_str(), 1);
        } else {
            unsetenv("LSAN_OPTIONS");
        }
        Weston->PointerAway();
        return demo;
    }
    // The plain form's content, found as the place of its background colour; empty until shown.
    Kestrova::Platform::TRect PlainContent() {
        constexpr std::uint32_t Face = 0xF0F0F0;
        Kestrova::Platform::TRect box;
        TWestonSession::WaitFor([&] {
            const auto pixels = Weston->ReadAll();
            int left = TWestonSession::Width, top = -1, right = -1, bottom = -1;
            for (int y = 0; y < TWestonSession::Height; ++y)
                for (int x = 0; x < TWestonSession::Width; ++x)
                    if (pixels[static_cast<std::size_t>(y * TWestonSession::Width + x)] == Face) {
                        if (top < 0) top = y;
                        left = std::min(left, x), right = std::max(right, x + 1), bottom = y + 1;
                    }
            box = top < 0 ? Kestrova::Platform::TRect{} : Kestrova::Platform::TRect{left, top, right, bottom};
            return box.Width() == 345 && box.Height() == 287;
        });
        return box;
    }

    TTempDir Folder;
    std::unique_ptr<TWestonSession> Weston;
};

}  // namespace

TEST_F(WaylandDemoTest, StartsFramedSkinsOnClickShowsTheTimeAndEndsByTheSkinnedCloseButton) {
    const pid_t demo = StartDemo();
    const Kestrova::Platform::TRect content = PlainContent();
    ASSERT_EQ(content.Width(), 345) << "the demo shows no framed window";
    // weston draws no frames: libdecor's frame lies around the content.
    Kestrova::Platform::TRect framed;
    EXPECT_TRUE(TWestonSession::WaitFor([&] {
        framed = Shown(Weston->ReadAll());
        return framed.Top < content.Top && framed.Width() > content.Width();
    })) << "no frame around the content";
    Weston->Save("demo-plain.png");

    // The ordinary button "Enable KestrovaLib" sits at 64, 208 and is 225 x 41.
    Weston->X().Xdotool({"mousemove", std::to_string(content.Left + 176), std::to_string(content.Top + 228),
                         "click", "1"});
    Weston->PointerAway();
    Kestrova::Platform::TPoint origin;
    std::string difference;
    const bool shown = ShowsDump(origin, difference);
    Weston->Save("demo-skinned.png");
    ASSERT_TRUE(shown) << "weston does not show what the program pushed: " << difference;
    int width = 0, height = 0;
    const auto early = Dumped(width, height);
    EXPECT_EQ(width, 345);
    EXPECT_EQ(Shown(Weston->ReadAll()).Width(), 345) << "the skinned window has no frame but its skin";

    // The skinned caption follows the clock.
    ASSERT_TRUE(TWestonSession::WaitFor([&] {
        int w = 0, h = 0;
        const auto now = Dumped(w, h);
        return !now.empty() && now != early;
    }, 3000));
    ASSERT_TRUE(ShowsDump(origin, difference)) << difference;

    // The skin's close button (28 x 20 at width - 34, 6) ends the program normally.
    Weston->X().Xdotool({"mousemove", std::to_string(origin.X + width - 20), std::to_string(origin.Y + 16),
                         "click", "1"});
    EXPECT_EQ(Weston->X().WaitProgram(demo, 10000), 0);
}

TEST_F(WaylandDemoTest, UsedFromTheKeyboardAloneAndClosedByAltF4) {
    const pid_t demo = StartDemo();
    ASSERT_EQ(PlainContent().Width(), 345) << "the demo shows no framed window";
    // Tab reaches "Enable KestrovaLib" first; Enter on it switches the skin on.
    ASSERT_EQ(Weston->X().Xdotool({"key", "--delay", "50", "Tab", "Return"}), 0);
    Kestrova::Platform::TPoint origin;
    std::string difference;
    ASSERT_TRUE(ShowsDump(origin, difference)) << "Enter did not switch the skin on: " << difference;
    int width = 0, height = 0;
    const auto before = Dumped(width, height);
    auto controls = [&](const std::vector<std::uint32_t>& pixels) {
        return std::vector<std::uint32_t>(pixels.begin() + 40 * width, pixels.end());
    };
    // Tab and Space change the skinned controls (focus cue, check box); the caption's clock changes
    // the picture too, so only the area below the caption is compared.
    ASSERT_EQ(Weston->X().Xdotool({"key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "space"}), 0);
    ASSERT_TRUE(TWestonSession::WaitFor([&] {
        int w = 0, h = 0;
        const auto now = Dumped(w, h);
        return w == width && h == height && controls(now) != controls(before);
    })) << "the keys changed nothing in the skinned controls";
    ASSERT_TRUE(ShowsDump(origin, difference)) << difference;
    ASSERT_EQ(Weston->X().Xdotool({"key", "alt+F4"}), 0);
    EXPECT_EQ(Weston->X().WaitProgram(demo, 10000), 0);
}
