// SPDX-License-Identifier: MIT
// The dusk skin's shadow on a composited X desktop (openbox and xcompmgr): the window manager reads
// where the visible frame lies, the shadow band sizes the window, a click on a transparent pixel
// reaches the window below, and maximized the visible frame touches the work area's edges.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

#include "tests/demo-x11/X11DeskFixture.h"

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

std::uint8_t AlphaAt(const TDIBSection& s, int x, int y) { return s.ScanLine(y)[x * 4 + 3]; }

// _GTK_FRAME_EXTENTS of window as left, right, top, bottom; empty when it has none.
std::vector<long> FrameExtents(Display* d, Window window) {
    std::vector<long> result;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_GTK_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        result.assign(values, values + items);
    }
    if (data != nullptr) XFree(data);
    return result;
}

class X11FrameTest : public ::testing::Test, protected TX11Desk {
protected:
    void SetUp() override {
        Open(TDesk::Managed);
        if (HasFatalFailure()) return;
        Session->StartCompositor();
    }
    void TearDown() override { Close(); }
};

TEST_F(X11FrameTest, ShadowBandSizesTransparentPixelsPassAndMaximizedTheFrameTouchesTheWorkArea) {
    // An ordinary window below, then the skinned one over it.
    TForm* below = App->CreateForm<TForm>();
    below->SetBounds(40, 40, 700, 520);
    below->Show();
    int belowDowns = 0;
    below->OnMouseDown = [&belowDowns](TObject*, TMouseButton, TShiftState, int, int) { ++belowDowns; };
    ASSERT_TRUE(Until([&] { return Viewable(*below); }));

    TForm* form = App->CreateForm<TForm>();
    form->SetBounds(150, 120, 320, 220);
    form->SetCaption("Dusk");
    auto* lib = new TKestrovaLib(form);
    auto* skinned = new TKestrovaForm(form);
    skinned->SetKLibrary(lib);
    form->Show();
    ASSERT_TRUE(Until([&] { return Viewable(*form); }));
    lib->LoadFromFile(KESTROVA_DUSK_SKIN);
    ASSERT_GT(lib->Items()->Count(), 0) << KESTROVA_DUSK_SKIN;
    skinned->Attach();
    ASSERT_TRUE(Until([&] { return Viewable(*form) && Attributes(*form).depth == 32; }));
    EXPECT_EQ(FrameExtents(Probe(), Native(*form)), (std::vector<long>{10, 10, 6, 14}));

    // A press in the right shadow band, where the shadow is faint but there, sizes the window.
    const TDIBSection& c = *skinned->Composite();
    const int y = c.Height() / 2;
    int x = c.Width() - 1;
    while (x > c.Width() - 10 && AlphaAt(c, x, y) == 0) --x;
    ASSERT_GT(AlphaAt(c, x, y), 0);
    ASSERT_LT(AlphaAt(c, x, y), 0x80) << "a pixel of the shadow, not of the body";
    const int width = form->Width();
    PointAt(*form, x, y);
    // The hand presses, then moves right until the server shows the window wider (the window
    // manager takes the pointer for the size some time after the press), and releases; meanwhile
    // this thread handles the press, which hands the size to the window manager.
    const Window native = Native(*form);
    const std::string display = Session->Name();
    const TPoint start{ServerBounds(*form).Left + x, ServerBounds(*form).Top + y};
    std::atomic<bool> done = false;
    bool grew = false;
    std::thread hand([&] {
        Display* own = XOpenDisplay(display.c_str());
        Session->Xdotool({"mousedown", "1"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        for (int step = 0; !grew && std::chrono::steady_clock::now() < deadline; ++step) {
            Session->Xdotool({"mousemove", std::to_string(start.X + 60 + step % 2), std::to_string(start.Y)});
            XWindowAttributes a{};
            XGetWindowAttributes(own, native, &a);
            grew = a.width >= width + 50;
        }
        Session->Xdotool({"mouseup", "1"});
        XCloseDisplay(own);
        done = true;
    });
    Until([&] { return done.load(); }, 20000);
    hand.join();
    EXPECT_TRUE(grew);
    EXPECT_TRUE(Until([&] { return form->Width() >= width + 50; })) << form->Width();
    EXPECT_EQ(belowDowns, 0);

    // A transparent pixel of the shadow's corner, over the window below: the click reaches it (last,
    // as the window manager raises the window it goes to).
    const TDIBSection& sized = *skinned->Composite();  // anew at the new size
    ASSERT_EQ(AlphaAt(sized, 0, sized.Height() - 1), 0) << "dusk's bottom left corner is transparent";
    const TRect shown = ServerBounds(*form);
    ASSERT_TRUE(PtInRect(ServerBounds(*below), TPoint{shown.Left, shown.Bottom - 1}));
    PointAt(*form, 0, sized.Height() - 1);
    Session->Xdotool({"click", "1"});
    EXPECT_TRUE(Until([&] { return belowDowns == 1; }));

    // Maximized, the visible frame lies on the work area and the shadow outside it.
    const TRect area = X11->WorkArea();
    const TRect want{area.Left - 10, area.Top - 6, area.Right + 10, area.Bottom + 14};
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(Until([&] { return ServerBounds(*form) == want && form->BoundsRect() == want; }))
        << ServerBounds(*form).Left << "," << ServerBounds(*form).Top << " " << ServerBounds(*form).Width() << "x"
        << ServerBounds(*form).Height();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_TRUE(Until([&] { return form->WindowState() == wsNormal && ServerBounds(*form).Width() < area.Width(); }));
}

}  // namespace
