// SPDX-License-Identifier: MIT
// The demo program itself on a real X server, without a window manager and with openbox: started
// in a folder holding skin.kvs, driven with xdotool, its windows read back with XGetImage and the
// skinned window compared with the pictures the program wrote through its --dump option.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include "tests/storage/TempDir.h"

#include "tests/demo-x11/X11DeskFixture.h"

using namespace KestrovaTest;
using Kestrova::Testing::TTempDir;

namespace {

class X11DemoTest : public ::testing::TestWithParam<TDesk> {
protected:
    void SetUp() override {
        if (!TXSession::ServerInstalled()) GTEST_FAIL() << TXSession::NotInstalledMessage;
        Session = std::make_unique<TXSession>();
        if (GetParam() == TDesk::Managed) Session->StartWindowManager();
        std::filesystem::copy_file(KESTROVA_DEFAULT_SKIN, Folder.File("skin.kvs"));
    }
    void TearDown() override { Session.reset(); }

    Display* Probe() const { return Session->Probe(); }

    std::string WindowName(Window w) {
        const Atom name = XInternAtom(Probe(), "_NET_WM_NAME", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(Probe(), w, name, 0, 256, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), items);
        if (data) XFree(data);
        return text;
    }
    // The demo's viewable top-level window (found by its caption), 0 while there is none.
    Window DemoWindow() {
        XSync(Probe(), False);
        std::function<Window(Window)> search = [&](Window parent) -> Window {
            Window root = 0, up = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(Probe(), parent, &root, &up, &children, &count)) return 0;
            Window found = 0;
            for (unsigned i = 0; i < count && found == 0; ++i) {
                const std::string name = WindowName(children[i]);
                XWindowAttributes a{};
                if ((name.rfind("Example 1 of Kestrova", 0) == 0 || name.rfind("Текущее время", 0) == 0) &&
                    XGetWindowAttributes(Probe(), children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                else
                    found = search(children[i]);
            }
            if (children) XFree(children);
            return found;
        };
        return search(DefaultRootWindow(Probe()));
    }
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Whether w holds the keyboard focus: keys typed now reach it.
    bool Focused(Window w) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(Probe(), &focus, &revert);
        return focus == w;
    }
    XWindowAttributes Attributes(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(Probe(), w, &a);
        return a;
    }
    Kestrova::Platform::TPoint Origin(Window w) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Probe(), w, DefaultRootWindow(Probe()), 0, 0, &x, &y, &child);
        return {x, y};
    }
    void Click(Window w, int x, int y) {
        const auto o = Origin(w);
        Session->Xdotool({"mousemove", std::to_string(o.X + x), std::to_string(o.Y + y), "click", "1"});
    }
    // Whether a window manager's frame with decorations surrounds w.
    bool Framed(Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(Probe(), w, &root, &parent, &children, &count);
        if (children) XFree(children);
        if (parent == root) return false;
        const XWindowAttributes frame = Attributes(parent), client = Attributes(w);
        return frame.width > client.width || frame.height > client.height;
    }
    // The last picture the program pushed, as 0xAARRGGBB values; empty when there is none yet.
    std::vector<std::uint32_t> Dumped(int& width) {
        std::vector<std::uint32_t> pixels;
        Kestrova::Platform::TPNGObject png;
        try {
            png.LoadFromFile(DumpFile());
        } catch (const std::exception&) {
            return pixels;
        }
        width = png.Width();
        for (int y = 0; y < png.Height(); ++y) {
            const std::uint8_t* p = png.ScanLine(y);
            for (int x = 0; x < png.Width(); ++x, p += 4)
                pixels.push_back(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                 std::uint32_t{p[3]} << 24);
        }
        return pixels;
    }
    // Waits for a moment between two pushes where the window and the last dump agree: the window
    // read before and after the dump is the same and equals it. Returns that picture, or empty.
    std::vector<std::uint32_t> StableShownEqualsDump(Window w, std::string& difference) {
        std::vector<std::uint32_t> shown;
        WaitFor([&] {
            const XWindowAttributes a = Attributes(w);
            const auto before = ReadPixels(Probe(), w, 0, 0, a.width, a.height);
            int width = 0;
            const auto dumped = Dumped(width);
            const auto after = ReadPixels(Probe(), w, 0, 0, a.width, a.height);
            if (before != after) return false;
            difference = width == a.width ? FirstDifference(before, dumped, a.width) : "dump of another width";
            if (!difference.empty()) return false;
            shown = before;
            return true;
        });
        return shown;
    }
    std::string DumpFile() const { return Folder.File("layer.png"); }

    TTempDir Folder;
    std::unique_ptr<TXSession> Session;
};

std::vector<std::uint32_t> Crop(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right,
                                int bottom) {
    std::vector<std::uint32_t> result;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) result.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
    return result;
}

}  // namespace

TEST_P(X11DemoTest, StartsPlainSkinsOnClickShowsTheTimeAndEndsByTheSkinnedCloseButton) {
    Display* d = Probe();
    const Window root = DefaultRootWindow(d);
    XSetWindowBackground(d, root, 0x336699);
    XClearWindow(d, root);
    XSync(d, False);

    const pid_t demo = Session->StartProgram({KESTROVA_DEMO_PROGRAM, "--dump", DumpFile()}, Folder.Path());
    Window plain = 0;
    ASSERT_TRUE(WaitFor([&] { return (plain = DemoWindow()) != 0; })) << "the demo shows no window";
    EXPECT_EQ(Attributes(plain).depth, 24);
    EXPECT_EQ(Attributes(plain).width, 345);
    EXPECT_EQ(GetParam() == TDesk::Managed, Framed(plain)) << "decorated by the window manager when there is one";

    // The caption shows the time, and the time goes on.
    const std::regex time("Текущее время: [0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    std::string first;
    ASSERT_TRUE(WaitFor([&] { return std::regex_match(first = WindowName(plain), time); }, 3000)) << first;

    // The ordinary button "Enable KestrovaLib" sits at 64, 208 and is 225 x 41.
    Click(plain, 176, 228);
    Window skinned = 0;
    ASSERT_TRUE(WaitFor([&] {
        skinned = DemoWindow();
        return skinned != 0 && Attributes(skinned).depth == 32;
    })) << "the window did not become a 32-bit one";
    EXPECT_FALSE(Framed(skinned));
    const int width = Attributes(skinned).width;
    EXPECT_EQ(width, 345);

    std::string difference;
    const auto early = StableShownEqualsDump(skinned, difference);
    ASSERT_FALSE(early.empty()) << "the window does not show what the program pushed: " << difference;

    // A transparent corner shows the root behind it: no compositor blends, the window is shaped.
    ASSERT_EQ(early.front() >> 24, 0u) << "the skin's top-left corner is transparent";
    const auto o = Origin(skinned);
    EXPECT_EQ(ReadPixels(d, root, o.X, o.Y, 1, 1).at(0), 0x336699u);

    // The skinned caption follows the clock.
    const std::string shownName = WindowName(skinned);
    ASSERT_TRUE(WaitFor([&] { return WindowName(skinned) != shownName; }, 3000));
    EXPECT_TRUE(std::regex_match(WindowName(skinned), time));
    const auto later = StableShownEqualsDump(skinned, difference);
    ASSERT_FALSE(later.empty()) << difference;
    EXPECT_NE(Crop(later, width, 12, 3, width - 100, 26), Crop(early, width, 12, 3, width - 100, 26))
        << "the caption area shows a new time";

    // The skin's close button (28 x 20 at width - 34, 6) ends the program normally.
    Click(skinned, width - 20, 16);
    EXPECT_EQ(Session->WaitProgram(demo, 10000), 0);
}

TEST_P(X11DemoTest, LostServerUnderARunningSkinnedFormEndsTheProgramWithAFailure) {
    const pid_t demo = Session->StartProgram({KESTROVA_DEMO_PROGRAM}, Folder.Path());
    Window plain = 0;
    ASSERT_TRUE(WaitFor([&] { return (plain = DemoWindow()) != 0; })) << "the demo shows no window";
    Click(plain, 176, 228);
    ASSERT_TRUE(WaitFor([&] {
        const Window skinned = DemoWindow();
        return skinned != 0 && Attributes(skinned).depth == 32;
    })) << "the window did not become a 32-bit one";
    Session->StopServer();
    // Reported on its standard error; the status says it failed, and it does not hang.
    EXPECT_EQ(Session->WaitProgram(demo, 10000), 1);
}

TEST_P(X11DemoTest, UsedFromTheKeyboardAloneAndClosedByAltF4) {
    const pid_t demo = Session->StartProgram({KESTROVA_DEMO_PROGRAM, "--dump", DumpFile()}, Folder.Path());
    Window plain = 0;
    ASSERT_TRUE(WaitFor([&] { return (plain = DemoWindow()) != 0; })) << "the demo shows no window";
    // Keys go where the focus is: the program (or the manager) gives it to the window once it is
    // viewable, which may come after the window shows.
    ASSERT_TRUE(WaitFor([&] { return Focused(plain); })) << "the demo's window never took the focus";
    // Tab reaches "Enable KestrovaLib" first; Enter on it switches the skin on.
    ASSERT_EQ(Session->Xdotool({"key", "--delay", "50", "Tab", "Return"}), 0);
    Window skinned = 0;
    ASSERT_TRUE(WaitFor([&] {
        skinned = DemoWindow();
        return skinned != 0 && Attributes(skinned).depth == 32;
    })) << "Enter did not switch the skin on";

    // The focus stays with the skinned window: Tab and Space change its picture (focus cue, check box).
    std::string difference;
    const auto before = StableShownEqualsDump(skinned, difference);
    ASSERT_FALSE(before.empty()) << difference;
    const int width = Attributes(skinned).width;
    const int height = Attributes(skinned).height;
    // The skinned window is a new one: the focus comes to it once it is viewable.
    ASSERT_TRUE(WaitFor([&] { return Focused(skinned); })) << "the skinned window never took the focus";
    ASSERT_EQ(Session->Xdotool({"key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "space"}), 0);
    // The caption's clock changes the picture too; the controls' area below the caption is compared.
    ASSERT_TRUE(WaitFor([&] {
        const auto now = StableShownEqualsDump(skinned, difference);
        return !now.empty() && Crop(now, width, 0, 40, width, height) != Crop(before, width, 0, 40, width, height);
    })) << "the keys changed nothing in the skinned controls";

    // Alt+F4 closes it: the window manager's binding where one runs, the program's own without.
    ASSERT_EQ(Session->Xdotool({"key", "alt+F4"}), 0);
    EXPECT_EQ(Session->WaitProgram(demo, 10000), 0);
}

// The authoring loop: started on a skin folder with --watch, the demo shows the skin at once and
// shows a change to the folder's picture once it is written, without a restart.
// The reload does not depend on a window manager: it runs on the bare desk only.
class X11DemoWatchTest : public X11DemoTest {};

TEST_P(X11DemoWatchTest, WatchShowsTheSkinFolderAndItsChangesLive) {
    const std::string folder = Folder.File("skin");
    std::filesystem::copy(KESTROVA_SKIN_DIR, folder, std::filesystem::copy_options::recursive);
    const pid_t demo = Session->StartProgram({KESTROVA_DEMO_PROGRAM, "--skin", folder, "--watch", "--dump", DumpFile()}, Folder.Path());
    Window skinned = 0;
    ASSERT_TRUE(WaitFor([&] {
        skinned = DemoWindow();
        return skinned != 0 && Attributes(skinned).depth == 32;
    })) << "the watched skin was not shown at start";
    std::string difference;
    const auto before = StableShownEqualsDump(skinned, difference);
    ASSERT_FALSE(before.empty()) << difference;
    const int width = Attributes(skinned).width;
    const int height = Attributes(skinned).height;

    Kestrova::Platform::TPNGObject image;
    image.LoadFromFile(folder + "/src_image.png");
    for (std::int32_t y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.ScanLineForWrite(y);
        for (std::int32_t x = 0; x < image.Width(); ++x)
            for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<std::uint8_t>(255 - row[4 * x + c]);
    }
    image.SaveToFile(folder + "/new.png");
    std::filesystem::rename(folder + "/new.png", folder + "/src_image.png");
    // Below the caption (whose clock changes it anyway) the frame's colours turn around.
    ASSERT_TRUE(WaitFor([&] {
        const auto now = StableShownEqualsDump(skinned, difference);
        return !now.empty() && Crop(now, width, 0, 40, width, height) != Crop(before, width, 0, 40, width, height);
    })) << "the changed picture did not show";
    ::kill(demo, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Desks, X11DemoTest, testing::Values(TDesk::Bare, TDesk::Managed), DeskLabel);
INSTANTIATE_TEST_SUITE_P(Desks, X11DemoWatchTest, testing::Values(TDesk::Bare), DeskLabel);
