// SPDX-License-Identifier: MIT
// Forms of the platform and the skinned form on a real X server, driven with xdotool and read back
// with XGetImage, without a window manager and with openbox. The drags, the close button and the
// double click every backend shares are in X11BehaviourTest.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <kestrova/ui/Button.h>
#include <kestrova/ui/Form.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

#include "tests/demo-x11/X11DeskFixture.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

// Runs each test on a bare and on a managed desk and compares what the program holds, what it last
// pushed through Recorder and what the server returns as the window's pixels. The ordinary form is
// painted, clicked and closed in one test, with closing last because it ends the application. The
// skinned tests start from a shared SetUp that shows a form, attaches the skin and waits until the
// server shows the composite. Changes the server or another process has to finish are mostly
// polled with Until, so a check made too early does not fail.
std::vector<std::uint32_t> Crop(const std::vector<std::uint32_t>& pixels, int width, const TRect& r) {
    std::vector<std::uint32_t> result;
    // Right and Bottom are exclusive: Bounds(12, 3, 150, 20) gives rows 3 to 22 and columns 12 to
    // 161, 3000 pixels. Nothing is clipped, so r must lie inside the picture and width must be its
    // real row length.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) result.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
    return result;
}

}  // namespace

// ---- an ordinary form with a push button -------------------------------------------------------------

class X11OrdinaryFormTest : public X11DeskTest {};

TEST_P(X11OrdinaryFormTest, DecoratedPaintedClickableAndClosedByTheWindowManagerProtocol) {
    TForm* form = App->CreateForm<TForm>();
    form->SetBounds(120, 100, 300, 200);
    form->SetCaption("Plain form");
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(40, 50, 120, 30);
    button->SetCaption("Press me");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    ASSERT_TRUE(Until([&] { return Viewable(*form) && Recorder->Last(form->Handle()) != nullptr; }));

    EXPECT_EQ(Attributes(*form).depth, 24);
    EXPECT_FALSE(Undecorated(*form));
    // On the bare desk there is no window manager to put a frame around the window, so a frame is
    // expected only on the managed one.
    if (GetParam() == TDesk::Managed) {
        EXPECT_TRUE(Framed(*form));
    }
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(Probe(), Native(*form), &name));
    EXPECT_STREQ(name, "Plain form");
    XFree(name);

    // The server shows exactly the opaque picture the platform painted: background and button.
    auto shown = [&] {
        // Fetched anew at each poll, because a repaint in between replaces the recorded picture.
        // An empty result means equal, so the same lambda serves as the condition and as the
        // failure text.
        const TPushedPicture* pushed = Recorder->Last(form->Handle());
        if (pushed == nullptr) return std::string("nothing pushed");
        std::vector<std::uint32_t> want;
        // The recorder keeps alpha in the top byte, which a window of depth 24 does not have: a
        // pushed 0xFF336699 is compared as 0x336699.
        for (std::uint32_t p : pushed->Pixels) want.push_back(p & 0xFFFFFFu);
        return FirstDifference(WindowPixels(*form), want, pushed->Width);
    };
    EXPECT_TRUE(Until([&] { return shown().empty(); }, 3000)) << shown();
    const TPushedPicture* last = Recorder->Last(form->Handle());
    ASSERT_NE(last, nullptr);
    const TPushedPicture& picture = *last;
    EXPECT_EQ(picture.Width, form->Width());
    // The button covers x 40 to 159 and y 50 to 79, so (100, 65) is its centre and (10, 10) is
    // plain background. The click below goes to the same centre.
    EXPECT_NE(picture.At(10, 10), picture.At(100, 65)) << "the button is drawn over the background";

    PointAt(*form, 100, 65);
    Session->Xdotool({"click", "1"});
    EXPECT_TRUE(Until([&] { return clicks == 1; }));

    bool closeAsked = false;
    // The handler leaves the close action as it is, so the close goes on and ends the application.
    form->OnClose = [&](TObject*, TCloseAction&) { closeAsked = true; };
    SendDeleteWindow(*form);
    EXPECT_TRUE(Until([&] { return closeAsked && App->Terminated(); }));
}

INSTANTIATE_TEST_SUITE_P(Desks, X11OrdinaryFormTest, testing::Values(TDesk::Bare, TDesk::Managed), DeskLabel);

// ---- the skinned form ------------------------------------------------------------------------------

class X11SkinnedFormTest : public X11DeskTest {
protected:
    void SetUp() override {
        X11DeskTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses App.
        if (IsSkipped()) return;
        Form = App->CreateForm<TForm>();
        Form->SetBounds(150, 120, 345, 287);
        Form->SetCaption("Skinned form");
        Lib = new TKestrovaLib(Form);
        Skinned = new TKestrovaForm(Form);
        Skinned->SetKLibrary(Lib);
        Form->Show();
        ASSERT_TRUE(Until([&] { return Viewable(*Form); }));
        Lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        ASSERT_GT(Lib->Items()->Count(), 0) << "the default skin did not load from " << KESTROVA_DEFAULT_SKIN;
        Skinned->Attach();
        ASSERT_TRUE(Skinned->Attached());
        // An X window keeps its depth for life, so going from 24 to 32 means a new native window.
        // It has to become viewable in its turn, and anything read from the old window no longer
        // counts.
        ASSERT_TRUE(Until([&] { return Viewable(*Form) && Attributes(*Form).depth == 32; }));
        ASSERT_TRUE(ShowsComposite());
        // A click on the empty middle makes the window the active one (without a window manager
        // nothing else would), so later pictures differ only by what each test does.
        PointAt(*Form, 170, 150);
        Session->Xdotool({"click", "1"});
        ASSERT_TRUE(Until([&] { return Form->Active(); }));
        ASSERT_TRUE(ShowsComposite());
    }

    // Waits until the window's pixels equal the composite surface; describes the last difference.
    ::testing::AssertionResult ShowsComposite(int timeoutMs = 3000) {
        std::string difference;
        const bool same = Until(
            [&] {
                // Asked for at each poll, since the surface can be made anew. A missing surface
                // counts as a difference and keeps the wait going until the deadline.
                const TDIBSection* c = Skinned->Composite();
                difference = c ? FirstDifference(WindowPixels(*Form), SurfacePixels(*c), c->Width()) : "no surface";
                return difference.empty();
            },
            timeoutMs);
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not show the composite surface: " << difference;
    }
    std::vector<std::uint32_t> Region(const TRect& r) {
        return Crop(WindowPixels(*Form), Attributes(*Form).width, r);
    }
    // The pointer's picture and hot spot where it is now.
    std::vector<unsigned long> CursorImage() {
        // The server keeps the order of requests only within one connection. Syncing the
        // platform's side first puts a cursor it has just set in place before the probe asks for
        // the picture.
        X11->Sync();
        XSync(Probe(), False);
        XFixesCursorImage* c = XFixesGetCursorImage(Probe());
        std::vector<unsigned long> pixels(c->pixels, c->pixels + c->width * c->height);
        // The width tells a 16x8 picture from an 8x16 one, both 128 pixels, and xhot tells apart
        // equal pictures with different hot spot columns.
        pixels.push_back(c->width);
        pixels.push_back(c->xhot);
        XFree(c);
        return pixels;
    }
    // The picture of an X font cursor, shown by a window of the test's own.
    std::vector<unsigned long> FontCursorImage(unsigned shape) {
        Display* d = Probe();
        XSetWindowAttributes attributes{};
        // Keeps the window manager from framing or moving the window, so it really covers 1100 to
        // 1149 by 900 to 949 and the pointer at (1120, 920) is inside it.
        attributes.override_redirect = True;
        const Window reference = XCreateWindow(d, DefaultRootWindow(d), 1100, 900, 50, 50, 0, CopyFromParent,
                                               InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        const Cursor font = XCreateFontCursor(d, shape);
        XDefineCursor(d, reference, font);
        XMapRaised(d, reference);
        XSync(d, False);
        Session->Xdotool({"mousemove", "1120", "920"});
        Until([&] {
            Window r = 0, child = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(d, DefaultRootWindow(d), &r, &child, &rx, &ry, &wx, &wy, &mask);
            return rx == 1120 && ry == 920;
        });
        // Has to come before the window is destroyed, as the pointer would then be over something
        // else and show another cursor. The pointer stays at (1120, 920), so callers must move it
        // back to the form.
        auto image = CursorImage();
        XDestroyWindow(d, reference);
        XFreeCursor(d, font);
        XSync(d, False);
        return image;
    }

    TForm* Form = nullptr;
    TKestrovaLib* Lib = nullptr;
    TKestrovaForm* Skinned = nullptr;
};

TEST_P(X11SkinnedFormTest, AttachedFormIsAnUndecoratedArgbWindowShowingTheComposite) {
    EXPECT_TRUE(Undecorated(*Form));
    EXPECT_FALSE(Framed(*Form));
    EXPECT_EQ(ServerBounds(*Form), Bounds(Form->Left(), Form->Top(), Form->Width(), Form->Height()));
    const TPushedPicture* last = Recorder->Last(Form->Handle());
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Layered);

    // A new caption is drawn into the caption area and shown.
    const TRect caption = Bounds(12, 3, 150, 20);
    // Read before the caption changes, as Region always takes the server's current pixels.
    const auto before = Region(caption);
    Form->SetCaption("Another caption, longer");
    EXPECT_TRUE(ShowsComposite());
    EXPECT_NE(Region(caption), before);

    // Detaching gives the ordinary decorated window back.
    Skinned->Detach();
    ASSERT_TRUE(Until([&] { return Viewable(*Form) && Attributes(*Form).depth == 24; }));
    EXPECT_FALSE(Undecorated(*Form));
}

TEST_P(X11SkinnedFormTest, TransparentCornerShowsTheRootWithoutACompositor) {
    const std::uint32_t corner = SurfacePixels(*Skinned->Composite()).front();
    ASSERT_EQ(corner >> 24, 0u) << "the default skin's top-left corner is transparent";
    Display* d = Probe();
    const Window root = DefaultRootWindow(d);
    XSetWindowBackground(d, root, 0x336699);
    // Setting the background alone leaves the pixels already on the root as they are; clearing
    // paints them with the new colour.
    XClearWindow(d, root);
    XSync(d, False);
    const TRect b = ServerBounds(*Form);
    EXPECT_TRUE(Until([&] { return ReadPixels(d, root, b.Left, b.Top, 1, 1).at(0) == 0x336699u; }, 3000));
    // The middle of the window is the skin, opaque.
    const std::uint32_t middle = SurfacePixels(*Skinned->Composite())[static_cast<std::size_t>(150 * b.Width() + 170)];
    ASSERT_EQ(middle >> 24, 255u);
    EXPECT_EQ(ReadPixels(d, root, b.Left + 170, b.Top + 150, 1, 1).at(0), middle & 0xFFFFFFu);
}

TEST_P(X11SkinnedFormTest, EdgesShowTheFontCursorsForSizing) {
    const TRect start = ServerBounds(*Form);
    struct TCase {
        TPoint At;  // in window coordinates
        TCursor Cursor;
        unsigned Shape;
    };
    // Measured from the right and bottom edges: a 345x287 window gives (340, 282), (343, 143) and
    // (172, 284).
    const TCase cases[] = {{{start.Width() - 5, start.Height() - 5}, crSizeNWSE, XC_bottom_right_corner},
                           {{start.Width() - 2, start.Height() / 2}, crSizeWE, XC_sb_h_double_arrow},
                           {{start.Width() / 2, start.Height() - 3}, crSizeNS, XC_sb_v_double_arrow}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.At.X << "," << c.At.Y);
        // Taken first because it moves the pointer off the form; PointAt then brings it to the
        // edge under test.
        const auto expected = FontCursorImage(c.Shape);
        PointAt(*Form, c.At.X, c.At.Y);
        ASSERT_TRUE(Until([&] { return Form->Cursor() == c.Cursor; }));
        EXPECT_EQ(CursorImage(), expected);
        // Going back to the middle resets the cursor, so the next case cannot pass on one left
        // over, and shows that the picture really changes with the place.
        PointAt(*Form, 170, 150);
        ASSERT_TRUE(Until([&] { return Form->Cursor() == crDefault; }));
        EXPECT_NE(CursorImage(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, X11SkinnedFormTest, testing::Values(TDesk::Bare, TDesk::Managed), DeskLabel);
