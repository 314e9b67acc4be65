// SPDX-License-Identifier: MIT
// Attach, detach, composition and the control registry of the skinned form.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <kestrova/ui/Button.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;
using L = TTestSkinLayout;

// Each case uses a throwaway component with a complete skin and spoils just one condition, so that
// condition alone can stop Attach. The form must come out with its border and without the layered
// style, because the fixture's own component is attached to it afterwards.
TEST_F(SkinnedFormTest, AttachGuardsChangeNothing) {
    struct TCase {
        const char* Name;
        void (*Arrange)(TKestrovaForm&, TKestrovaLib&);
    };
    const TCase cases[] = {
        {"no library", [](TKestrovaForm& k, TKestrovaLib&) { k.SetKLibrary(nullptr); }},
        {"designing", [](TKestrovaForm& k, TKestrovaLib&) { k.SetDesigning(true); }},
    };
    BuildTestSkin(*Lib);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKestrovaForm* k = Form->Create<TKestrovaForm>();
        // The library is set before Arrange runs, so the first case takes away a library that was
        // there, and the second differs from a working setup by the designing flag alone.
        k->SetKLibrary(Lib);
        c.Arrange(*k, *Lib);
        k->Attach();
        EXPECT_FALSE(k->Attached());
        EXPECT_EQ(Form->BorderStyle(), bsSizeable);
        EXPECT_EQ(GetFormWindowLong(*Form, wlExStyle) & exLayered, 0);
        EXPECT_EQ(k->Composite(), nullptr);
        k->Free();
    }
    // Already attached: a second Attach keeps the first one's saved style and surfaces.
    Skinned->Attach();
    // The address is compared, not the content: a second Attach that rebuilt its surfaces could
    // draw the same picture and go unnoticed.
    const TDIBSection* composite = Skinned->Composite();
    Skinned->Attach();
    EXPECT_EQ(Skinned->Composite(), composite);
    // An attached form has the style bsNone. If the second Attach saved the style again it would
    // record bsNone, and Detach could no longer bring the sizeable border back.
    EXPECT_EQ(Skinned->SavedBorderStyle(), bsSizeable);
}

// With a library that is not opened the form is still taken over, borderless and layered, but no
// picture is pushed and the children stay where they are.
TEST_F(SkinnedFormTest, AttachWithUnopenedLibraryShowsNothingAndMovesNoChild) {
    BuildTestSkin(*Lib);
    // Closing the library leaves its items in place. The Detach at the end still reads the slice
    // sizes from them.
    Lib->SetOpened(false);
    TButton* child = Form->Create<TButton>();
    child->SetParent(Form);
    child->SetBounds(-5, 3, 40, 20);
    Skinned->Attach();
    EXPECT_TRUE(Skinned->Attached());
    EXPECT_EQ(Form->BorderStyle(), bsNone);
    EXPECT_NE(GetFormWindowLong(*Form, wlExStyle) & exLayered, 0);
    EXPECT_EQ(child->Left(), -5);
    EXPECT_EQ(Window().LayeredPresents, 0);
    // Detach moves the child back by the current metrics all the same.
    Skinned->Detach();
    EXPECT_EQ(child->Left(), -5 - L::Slice);
    EXPECT_EQ(child->Top(), 3 - L::Slice);
    EXPECT_EQ(Form->BorderStyle(), bsSizeable);
    EXPECT_EQ(GetFormWindowLong(*Form, wlExStyle) & exLayered, 0);
}

// Attach first raises a negative position to 0 and then adds the frame's left width and top
// height. Here left -5 becomes 0 + 6 = 6 and top 3 becomes 3 + 30 = 33. Detach subtracts the same
// amounts, so the child returns to 0 and not to -5.
TEST_F(SkinnedFormTest, AttachAndDetachMoveChildrenByTheActiveFrame) {
    TSkinBuilder(*Lib).Metric("window_src_wnd_active_left", "0,0,6,4").Metric("window_src_wnd_active_top", "0,0,4,30");
    // The skin is built by hand here, so the library has to be opened explicitly: an unopened one
    // would leave the child unmoved.
    Lib->SetOpened(true);
    TButton* child = Form->Create<TButton>();
    child->SetParent(Form);
    child->SetBounds(-5, 3, 40, 20);
    Skinned->Attach();
    EXPECT_EQ(child->BoundsRect(), Rect(6, 33, 46, 53));
    Skinned->Detach();
    EXPECT_EQ(child->BoundsRect(), Rect(0, 3, 40, 23));
    EXPECT_EQ(Form->Cursor(), crDefault);
}

// State 0 is a usable button and 3 one that the form's settings rule out. Dialog and tool window
// styles keep only the close button, bsNone keeps none, and a missing icon takes out just its own
// button: without biSystemMenu the other two stay at 0.
TEST_F(SkinnedFormTest, ButtonStatesFollowBorderStyleAndIcons) {
    struct TCase {
        TFormBorderStyle Style;
        TBorderIcons Icons;
        std::uint8_t Close, Minimize, Maximize;
    };
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    const TCase cases[] = {
        {bsSizeable, all, 0, 0, 0},        {bsSingle, all, 0, 0, 0},
        {bsDialog, all, 0, 3, 3},          {bsToolWindow, all, 0, 3, 3},
        {bsSizeToolWin, all, 0, 3, 3},     {bsNone, all, 3, 3, 3},
        {bsSizeable, TBorderIcons{biMinimize, biMaximize}, 3, 0, 0},
        {bsSizeable, TBorderIcons{biSystemMenu, biMaximize}, 0, 3, 0},
    };
    BuildTestSkin(*Lib);
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        // Style and icons are set while the form is detached, because Attach replaces the style
        // with bsNone and works from the one it saved.
        Form->SetBorderStyle(c.Style);
        Form->SetBorderIcons(c.Icons);
        Skinned->Attach();
        EXPECT_EQ(Skinned->ButtonState(sbClose), c.Close);
        EXPECT_EQ(Skinned->ButtonState(sbMinimize), c.Minimize);
        EXPECT_EQ(Skinned->ButtonState(sbMaximize), c.Maximize);
        // The picture shows the state's slice at the button's position.
        EXPECT_EQ(PixelAt(*Skinned->Composite(), 300 - 20, 2), L::ButtonColor(0, c.Close));
        EXPECT_EQ(PixelAt(*Skinned->Composite(), 300 - 40, 2), L::ButtonColor(1, c.Minimize));
        Skinned->Detach();
        // Compared with the case's own style, so a Detach that put back a fixed default would fail
        // for all but the sizeable rows.
        EXPECT_EQ(Form->BorderStyle(), c.Style);
    }
}

// The form is 200 x 100 with slices of 10, so the corners are 10 x 10, the sides 80 high, the top
// and bottom 180 wide, and the middle fills the remaining 180 x 80.
TEST_F(SkinnedFormTest, FrameIsNinePiecesOfTheActivitySlices) {
    BuildTestSkin(*Lib);
    Form->SetBounds(100, 100, 200, 100);
    Skinned->Attach();
    // The order is the piece index that FrameColor takes: four corners, left and right side, top
    // and bottom edge, then the middle as piece 8.
    const TRect pieces[9] = {Rect(0, 0, 10, 10),    Rect(190, 0, 200, 10),  Rect(0, 90, 10, 100),
                             Rect(190, 90, 200, 100), Rect(0, 10, 10, 90),   Rect(190, 10, 200, 90),
                             Rect(10, 0, 190, 10),  Rect(10, 90, 190, 100), Rect(10, 10, 190, 90)};
    // Going active, inactive and active again covers the change in both directions, so slices left
    // over from the previous state would show.
    for (std::uint32_t active : {1u, 0u, 1u}) {
        Form->Perform(wmNCActivate, active, 0);
        ASSERT_EQ(Skinned->ActiveIndex(), active);
        for (int piece = 0; piece < 9; ++piece) {
            SCOPED_TRACE(piece);
            EXPECT_TRUE(Uniform(*Skinned->Background(), pieces[piece], L::FrameColor(piece, static_cast<int>(active))));
        }
        // What the window system got is the composite picture.
        EXPECT_EQ(Window().LayeredPicture.Width, 200);
        // The point lies in the middle piece. Byte 1 of a pixel is green, which tells the active
        // picture (200) from the inactive one (100).
        const std::uint8_t* shown = Window().LayeredPicture.Pixel(50, 50);
        EXPECT_EQ(shown[1], active != 0 ? 200 : 100);
    }
}

TEST_F(SkinnedFormTest, NonzeroActivationMeansActive) {
    AttachTestSkin();
    // The low byte of 0x100 is zero, so code that narrowed the parameter to a byte, or compared it
    // with 1, would take this for a deactivation.
    Form->Perform(wmNCActivate, 0x100, 0);
    EXPECT_EQ(Skinned->ActiveIndex(), 1);
    EXPECT_EQ(PixelAt(*Skinned->Background(), 50, 50), L::FrameColor(8, 1));
}

// Only "2" centres and only "3" aligns right. Values outside that pair, and a missing item, fall
// back to the left.
TEST_F(SkinnedFormTest, CaptionAlignmentFollowsTheAlignItem) {
    struct TCase {
        const char* Align;  // nullptr: no item
        int Expected;       // 0 left, 1 centre, 2 right
    };
    const TCase cases[] = {{"2", 1}, {"3", 2}, {"1", 0}, {"0", 0}, {"4", 0}, {nullptr, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Align != nullptr ? c.Align : "missing");
        // Without the clearing, the align item of the case before would survive into the case that
        // has none.
        Lib->Items()->Clear();
        BuildTestSkin(*Lib);
        // A wide caption rectangle so that the three alignments land far apart.
        Lib->Items()->Find("window_pos_caption")->SetAsInt("10,0,200,10");
        if (c.Align != nullptr) TSkinBuilder(*Lib).Metric("window_pos_caption_align", c.Align);
        Form->SetCaption("iii");
        Skinned->Attach();
        // The text is located as the first and last column where the composite differs from the
        // background, which holds the frame without the caption.
        int first = -1;
        int last = -1;
        for (int x = 10; x < 210; ++x) {
            for (int y = 0; y < 10; ++y) {
                if (PixelAt(*Skinned->Composite(), x, y) != PixelAt(*Skinned->Background(), x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
        }
        // This has to stop the test when nothing was drawn, since first and last would both be -1
        // and the position check would report a misleading number.
        ASSERT_GE(first, 0) << "no caption text drawn";
        const int middle = (first + last) / 2;
        // The rectangle "10,0,200,10" is left, top, width, height, so it covers columns 10 to 209
        // with its middle at 110. The tolerance of 4 allows for blank columns beside the glyphs.
        const int expected[3] = {10, 110, 209};
        EXPECT_NEAR(c.Expected == 0 ? first : c.Expected == 1 ? middle : last, expected[c.Expected], 4);
        // The caption rectangle is opaque.
        EXPECT_EQ(PixelAt(*Skinned->Composite(), middle, 5) >> 24, 255u);
        Skinned->Detach();
    }
}

// Setting the caption has to redraw and push within the call, since no messages are processed in
// between, and exactly one push is expected.
TEST_F(SkinnedFormTest, CaptionChangeRedrawsTheCaptionAndPushes) {
    AttachTestSkin();
    const int presents = Window().LayeredPresents;
    // Counts the pixels of the caption rectangle, 100 x 10 at (10, 0), that differ from the
    // background. Zero means that no text is shown.
    auto textPixels = [&] {
        int n = 0;
        for (int x = 10; x < 110; ++x)
            for (int y = 0; y < 10; ++y) n += PixelAt(*Skinned->Composite(), x, y) != PixelAt(*Skinned->Background(), x, y);
        return n;
    };
    EXPECT_EQ(textPixels(), 0);
    Form->SetCaption("Hello");
    EXPECT_GT(textPixels(), 0);
    EXPECT_EQ(Window().LayeredPresents, presents + 1);
}

// A control is first moved so that its top left corner lies inside the frame, keeping its size,
// and then cut at the frame's right and bottom edges.
TEST_F(SkinnedFormTest, ControlsAreKeptInsideTheInnerFrame) {
    // Left 6, top 30, right 6, bottom 8, as the active frame slices give them.
    TSkinBuilder(*Lib)
        .Metric("window_src_wnd_active_left", "0,0,6,4")
        .Metric("window_src_wnd_active_top", "0,0,4,30")
        .Metric("window_src_wnd_active_right", "0,0,6,4")
        .Metric("window_src_wnd_active_bottom", "0,0,4,8");
    Lib->SetOpened(true);
    Form->SetBounds(100, 100, 200, 100);
    Skinned->Attach();
    // Only the active slices are defined in this skin, so the form is made active before the
    // controls are laid out by them.
    Form->Perform(wmNCActivate, 1, 0);
    struct TCase {
        TRect Bounds;
        TRect Drawn;
    };
    // On a 200 x 100 form the inner area is x 6 to 194 and y 30 to 92. The first control, 50 x 80
    // at (2, 40), moves to x 6 and is cut from bottom 120 to 92. The second, 20 high at y 10,
    // moves to y 30 and ends at 50.
    const TCase cases[] = {{Rect(2, 40, 52, 120), Rect(6, 40, 56, 92)}, {Rect(20, 10, 60, 30), Rect(20, 30, 60, 50)},
                             {Rect(250, 40, 290, 60), Rect(0, 0, 0, 0)}};  // beyond the right edge: cut away
    for (const TCase& c : cases) {
        TTestSkinnedControl* control = Form->Create<TTestSkinnedControl>();
        control->SetBounds(c.Bounds.Left, c.Bounds.Top, c.Bounds.Right - c.Bounds.Left, c.Bounds.Bottom - c.Bounds.Top);
        control->SetKestrovaForm(Skinned);
        Skinned->Redraw();
        const TDIBSection& s = *Skinned->Composite();
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const bool inside = PtInRect(c.Drawn, TPoint{x, y});
                // The control's picture holds the column in blue and the row in green, counted
                // from its own corner. A picture that was shifted, or cut on the wrong side,
                // therefore fails even where the covered area is right.
                const std::uint32_t picture = L::Bgra(static_cast<std::uint8_t>(x - c.Drawn.Left),
                                                      static_cast<std::uint8_t>(y - c.Drawn.Top), TTestSkinnedControl::Red, 255);
                // Fails in both directions: a pixel of the control outside the expected rectangle,
                // and a missing or wrong one inside it.
                if (inside != (PixelAt(s, x, y) == picture)) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    // One wrong rectangle can spoil thousands of the 20,000 pixels, so the test
                    // ends at the first.
                    return;
                }
            }
        }
        // Freeing the control also takes it off the component's list, so it is not drawn again in
        // the next case.
        control->Free();
    }
}

TEST_F(SkinnedFormTest, InvisibleOrPicturelessControlLeavesThePicture) {
    AttachTestSkin();
    TTestSkinnedControl* control = Form->Create<TTestSkinnedControl>();
    control->SetBounds(20, 20, 30, 30);
    control->SetKestrovaForm(Skinned);
    for (int variant = 0; variant < 2; ++variant) {
        // Round 0 has a picture but is not shown in the layer, round 1 is shown but has no
        // picture, so each condition is tested on its own.
        control->ShowInLayer = variant != 0;
        control->HasPicture = variant == 0;
        Skinned->Redraw();
        EXPECT_TRUE(Uniform(*Skinned->Composite(), Rect(20, 20, 50, 50), L::FrameColor(8, Skinned->ActiveIndex())));
    }
}

TEST_F(SkinnedFormTest, DetachedComponentDrawsAndPushesNothing) {
    BuildTestSkin(*Lib);
    // These calls come before the first Attach, when no surface exists yet, so each of them has to
    // return early.
    Skinned->Redraw();
    Skinned->UpdateLayer();
    Skinned->WMSize();
    Skinned->DrawSystemButtons(SystemButtonsAll);
    EXPECT_EQ(Skinned->Composite(), nullptr);
    EXPECT_EQ(Window().LayeredPresents, 0);
    // After a Detach too.
    Skinned->Attach();
    Skinned->Detach();
    // Counted after the Detach, because the Attach above pushes a picture of its own.
    const int presents = Window().LayeredPresents;
    Skinned->Redraw();
    Skinned->WMSize();
    EXPECT_EQ(Window().LayeredPresents, presents);
}

// The form is resized from inside a control's rendering, while a Redraw is still going through the
// controls. The outer Redraw must not carry on with surfaces of the old size or bring them back.
TEST_F(SkinnedFormTest, SizeChangeWhileControlsAreDrawnKeepsBothSurfacesAtTheNewSize) {
    AttachTestSkin();
    TTestSkinnedControl* control = Form->Create<TTestSkinnedControl>();
    control->SetBounds(20, 20, 30, 30);
    control->SetKestrovaForm(Skinned);
    bool resized = false;
    control->OnRender = [&] {
        if (resized) return;
        // Set before the resize, because the resize can render this control again and would
        // otherwise start another resize without end.
        resized = true;
        Form->SetBounds(100, 100, 250, 150);
    };
    Skinned->Redraw();
    ASSERT_TRUE(resized);
    EXPECT_EQ(Skinned->Background()->Width(), 250);
    EXPECT_EQ(Skinned->Composite()->Width(), 250);
    EXPECT_EQ(Skinned->Composite()->Height(), 150);
    control->OnRender = nullptr;
    // With the hook gone, a plain Redraw must fill the new area: the bottom right corner piece now
    // lies at (240, 140).
    Skinned->Redraw();
    EXPECT_EQ(Window().LayeredPicture.Width, 250);
    EXPECT_TRUE(Uniform(*Skinned->Composite(), Rect(240, 140, 250, 150), L::FrameColor(3, Skinned->ActiveIndex())));
}

// The list holds a control once, however often it is added, and keeps the order of registration
// unless a position is given.
TEST_F(SkinnedFormTest, RegistryListsEachControlOnceInOrder) {
    TKestrovaForm* other = Form->Create<TKestrovaForm>();
    TTestSkinnedControl* a = Form->Create<TTestSkinnedControl>();
    TTestSkinnedControl* b = Form->Create<TTestSkinnedControl>();
    TTestSkinnedControl* c = Form->Create<TTestSkinnedControl>();
    Skinned->AddSkinnedControl(a);
    Skinned->AddSkinnedControl(b);
    Skinned->AddSkinnedControl(a);
    ASSERT_EQ(Skinned->SkinnedControlCount(), 2);
    // Setting the form registers c at the end. It is removed again so that the insertion below
    // places it at 0, giving c, a, b.
    c->SetKestrovaForm(Skinned);
    Skinned->RemoveSkinnedControl(c);
    Skinned->InsertSkinnedControl(0, c);  // already its form: inserted at the position
    EXPECT_EQ(Skinned->SkinnedControls(0), c);
    EXPECT_EQ(Skinned->SkinnedControls(1), a);
    EXPECT_EQ(Skinned->SkinnedControls(2), b);
    // Registering with another form leaves the first one's list.
    other->AddSkinnedControl(a);
    EXPECT_EQ(a->KestrovaForm(), other);
    EXPECT_EQ(Skinned->SkinnedControlCount(), 2);
    EXPECT_EQ(other->SkinnedControlCount(), 1);
    // A destroyed control leaves the list.
    b->Free();
    // The list was c and b after a moved to the other component, so c alone remains.
    EXPECT_EQ(Skinned->SkinnedControlCount(), 1);
}

// The controls are created by the form, yet they go when their component is freed. Each one counts
// its destruction through the shared counter.
TEST_F(SkinnedFormTest, DestroyingTheComponentDestroysItsControls) {
    AttachTestSkin();
    int destroyed = 0;
    for (int i = 0; i < 2; ++i) {
        TTestSkinnedControl* control = Form->Create<TTestSkinnedControl>();
        control->Destroyed = &destroyed;
        control->SetKestrovaForm(Skinned);
    }
    Skinned->Free();
    EXPECT_EQ(destroyed, 2);
    // The component was freed while attached, so its destruction has to undo the Attach too.
    EXPECT_EQ(Form->BorderStyle(), bsSizeable);
}

// The child is placed after the attach and so was never shifted. Without a library there are no
// slice sizes to subtract, so Detach leaves it at 20 but still restores the border.
TEST_F(SkinnedFormTest, LibraryDestroyedFirstLeavesADetachThatMovesNothing) {
    AttachTestSkin();
    TButton* child = Form->Create<TButton>();
    child->SetParent(Form);
    child->SetBounds(20, 20, 10, 10);
    Lib->Free();
    EXPECT_EQ(Skinned->KLibrary(), nullptr);
    Skinned->Detach();
    EXPECT_EQ(child->Left(), 20);
    EXPECT_EQ(Form->BorderStyle(), bsSizeable);
}

TEST_F(SkinnedFormTest, LoadedSkinReplacesTheFrame) {
    AttachTestSkin();
    // A new picture for the same items, as a newly loaded skin brings.
    auto image = TestSkinImage();
    for (int y = 0; y < image->Height(); ++y) {
        // Only byte 2 of each pixel, red, is overwritten. Shape, alpha and the other colours stay
        // the same, so red alone shows which picture was used.
        std::uint8_t* row = image->ScanLineForWrite(y);
        for (int x = 0; x < image->Width(); ++x) row[x * 4 + 2] = 99;
    }
    Lib->Items()->Find("src_image")->SetAsImage(image.get());
    // The form is already attached, so its background has to be rebuilt by this call, without a
    // new Attach.
    Lib->RefreshForms();
    EXPECT_EQ(PixelAt(*Skinned->Background(), 50, 50) >> 16 & 0xFF, 99u);
}

TEST_F(SkinnedFormTest, AnotherLibraryOnAnAttachedFormShowsItsSkinAtOnce) {
    TButton* child = Form->Create<TButton>();
    child->SetParent(Form);
    child->SetBounds(20, 20, 10, 10);
    AttachTestSkin();
    const int skinnedLeft = child->Left();
    // Makes sure the attach really moved the child; otherwise the later comparisons of its
    // position would hold without proving anything.
    ASSERT_GT(skinnedLeft, 20);
    // The same skin tinted: a library of its own, as a program switching skins holds.
    auto* other = Form->Create<TKestrovaLib>();
    BuildTestSkin(*other, 255, 99);
    // The switch has to take back the old skin's offset and apply the new one's. Both skins have
    // equal slices, so the child must end where it was.
    Skinned->SetKLibrary(other);
    ASSERT_TRUE(Skinned->Attached());
    // Kept from the switch itself, to be compared below with what a full Detach and Attach shows
    // for the same library.
    const std::uint32_t switched = PixelAt(*Skinned->Background(), 50, 50);
    EXPECT_EQ(child->Left(), skinnedLeft) << "the children moved twice (or not back) on the switch";
    // What a fresh attach with that library shows.
    Skinned->Detach();
    EXPECT_EQ(child->Left(), 20);
    Skinned->Attach();
    EXPECT_EQ(child->Left(), skinnedLeft);
    EXPECT_EQ(PixelAt(*Skinned->Background(), 50, 50), switched);
    Skinned->SetKLibrary(Lib);
    EXPECT_NE(PixelAt(*Skinned->Background(), 50, 50), switched) << "the first skin did not come back";
    // No library: the form gets its own frame back.
    Skinned->SetKLibrary(nullptr);
    EXPECT_EQ(child->Left(), 20);
    EXPECT_EQ(Form->BorderStyle(), bsSizeable);
}

// The library is complete, so the owner, a button instead of a form, is the only reason left for
// Attach to do nothing.
TEST_F(SkinnedFormTest, OwnerThatIsNoFormIsNeverAttached) {
    BuildTestSkin(*Lib);
    TButton* button = Form->Create<TButton>();
    TKestrovaForm* k = button->Create<TKestrovaForm>();
    k->SetKLibrary(Lib);
    k->Attach();
    EXPECT_FALSE(k->Attached());
}

TEST_F(SkinnedFormTest, MissingImageOrFontDrawsWhatItCan) {
    BuildTestSkin(*Lib);
    // Changing the type makes the item unusable as a picture while it stays in the list under its
    // name.
    Lib->Items()->Find("src_image")->SetDataType(ltColor);
    Form->SetCaption("Text");
    Skinned->Attach();
    // No picture: the frame stays blank, the caption still shows in the form's font, opaque.
    EXPECT_EQ(PixelAt(*Skinned->Background(), 50, 50), 0u);
    int opaque = 0;
    // Row 5 crosses the caption rectangle, which is 100 columns wide from x 10. All of them must
    // have alpha 255, including those between the letters, although the background below is blank.
    for (int x = 10; x < 110; ++x) opaque += PixelAt(*Skinned->Composite(), x, 5) >> 24 == 255;
    EXPECT_EQ(opaque, 100);
}

// An error raised while a message is handled ends up in the application's list of messages instead
// of leaving ProcessMessages, and the next activation draws normally again.
TEST_F(SkinnedFormTest, FailingMetricReachesErrorReportingAndLeavesTheFormUsable) {
    BuildTestSkin(*Lib);
    Skinned->Attach();
    TKestrovaLibItem* caption = Lib->Items()->Find("window_pos_caption");
    // The value is an expression, and its width 100/0 fails only when it is evaluated, so setting
    // it succeeds and the next redraw raises the error.
    caption->SetAsInt("10,0,100/0,10");
    Ws->DeactivateWindow(Form->Handle());
    App->ProcessMessages();
    ASSERT_FALSE(App->ExceptionMessages().empty());
    caption->SetAsInt("10,0,100,10");
    const int presents = Window().LayeredPresents;
    Ws->ActivateWindow(Form->Handle());
    App->ProcessMessages();
    EXPECT_GT(Window().LayeredPresents, presents);
    EXPECT_EQ(Skinned->ActiveIndex(), 1);
}

// The broken left width is needed to move the children, so Attach throws partway. It must leave
// the component detached, so that a second Attach starts from the form's own state.
TEST_F(SkinnedFormTest, FailingChildOffsetLeavesTheFormUnhooked) {
    BuildTestSkin(*Lib);
    Lib->Items()->Find("window_src_wnd_active_left")->SetAsInt("0,0,1/0,10");
    EXPECT_ANY_THROW(Skinned->Attach());
    EXPECT_FALSE(Skinned->Attached());
    Lib->Items()->Find("window_src_wnd_active_left")->SetAsInt("0,0,10,10");
    Skinned->Attach();
    ASSERT_TRUE(Skinned->Attached());
    // Had the failed attempt left the form borderless, the second Attach would have saved bsNone
    // here.
    EXPECT_EQ(Skinned->SavedBorderStyle(), bsSizeable);
    // The hook is installed once: a message passes through it without recursion.
    Form->Perform(wmNCActivate, 1, 0);
    EXPECT_EQ(Skinned->ActiveIndex(), 1);
}

// The checks follow SetBounds directly, without processing messages, so surfaces, layer and pushed
// picture must all have the new size when it returns.
TEST_F(SkinnedFormTest, SizeChangeRebuildsBothSurfaces) {
    AttachTestSkin();
    Form->SetBounds(100, 100, 160, 90);
    EXPECT_EQ(Skinned->Background()->Width(), 160);
    EXPECT_EQ(Skinned->Composite()->Height(), 90);
    EXPECT_EQ(Skinned->LayerSize(), (TSize{160, 90}));
    EXPECT_EQ(Window().LayeredPicture.Width, 160);
    EXPECT_TRUE(Uniform(*Skinned->Background(), Rect(150, 80, 160, 90), L::FrameColor(3, Skinned->ActiveIndex())));
}

// The frame's pieces are blended, so any recomposition that starts from the previous picture
// shows with semi-transparent pieces: after every step of a sequence of activation changes, skin
// loads, hovers, pushes and resizes, the composite must be byte for byte the one a fresh attach at
// that size and state composes.
TEST_F(SkinnedFormTest, CompositeAfterAnyEventSequenceEqualsAFreshAttach) {
    // Alpha 128 makes leftovers visible: with opaque pieces a redraw over the old picture would
    // hide it completely.
    BuildTestSkin(*Lib, 128);
    Skinned->Attach();
    ASSERT_TRUE(Skinned->Attached());
    TPoint pointer{150, 100};
    // Holds the point of a press for as long as the mouse button is down, so that the fresh attach
    // can be given the same press.
    std::optional<TPoint> pressedAt;
    const auto centre = [&](TSystemButton kind) {
        const TRect r = Skinned->GetButtonRect(kind);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    const auto moveTo = [&](TPoint p) {
        pointer = p;
        Mouse(wmMouseMove, p);
    };
    const auto reload = [&](std::uint8_t alpha, std::uint8_t tint) {
        // The items are replaced as a whole, and RefreshForms then has to recompose the form that
        // is already attached.
        Lib->Items()->Clear();
        BuildTestSkin(*Lib, alpha, tint);
        Lib->RefreshForms();
    };
    const auto bytes = [](const TDIBSection& s) {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.ScanLine(y), s.ScanLine(y) + s.Width() * 4);
        return out;
    };
    struct TStep {
        const char* Name;
        std::function<void()> Run;
    };
    // The steps build on each other: each starts from the picture, pointer and press that the one
    // before left, so reordering them changes what is tested.
    const TStep steps[] = {
        {"activate", [&] { Form->Perform(wmNCActivate, 1, 0); }},
        {"hover close", [&] { moveTo(centre(sbClose)); }},
        {"deactivate", [&] { Form->Perform(wmNCActivate, 0, 0); }},
        {"push minimize",
         [&] {
             moveTo(centre(sbMinimize));
             pressedAt = pointer;
             Mouse(wmLButtonDown, pointer);
         }},
        {"activate while pushed", [&] { Form->Perform(wmNCActivate, 1, 0); }},
        {"release outside",
         [&] {
             moveTo(TPoint{150, 100});
             Mouse(wmLButtonUp, pointer);
             pressedAt.reset();
         }},
        {"grow", [&] { Form->SetBounds(100, 100, 320, 230); }},
        {"ten toggles",
         [&] {
             // The last value of k is 9 and 9 % 2 is 1, so the form ends active.
             for (int k = 0; k < 10; ++k) Form->Perform(wmNCActivate, k % 2, 0);
         }},
        {"load a transparent skin", [&] { reload(0, 0); }},
        {"hover maximize", [&] { moveTo(centre(sbMaximize)); }},
        {"load a tinted skin", [&] { reload(96, 40); }},
        {"deactivate again", [&] { Form->Perform(wmNCActivate, 0, 0); }},
        {"shrink",
         [&] {
             // The pointer was over a button of the 320 wide form, which lies outside the 180 wide
             // one. It is moved to a point that both sizes contain.
             moveTo(TPoint{60, 60});
             Form->SetBounds(100, 100, 180, 120);
         }},
        {"load the first skin", [&] { reload(128, 0); }},
        {"activate again", [&] { Form->Perform(wmNCActivate, 1, 0); }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Run();
        const std::vector<std::uint8_t> after = bytes(*Skinned->Composite());
        // Read before the Detach, because the states are to be rebuilt from the pointer and the
        // press alone.
        const std::uint8_t states[3] = {Skinned->ButtonState(sbClose), Skinned->ButtonState(sbMinimize),
                                        Skinned->ButtonState(sbMaximize)};
        // A fresh attach at the same size and activity, brought to the same button states.
        Skinned->Detach();
        Skinned->Attach();
        // The press is replayed at its own point first, and only then does the pointer go to its
        // present place, the same order as in the steps.
        if (pressedAt) {
            Mouse(wmMouseMove, *pressedAt);
            Mouse(wmLButtonDown, *pressedAt);
        }
        Mouse(wmMouseMove, pointer);
        // Different button states would give different pictures for a good reason, so they must
        // agree before the bytes are compared.
        ASSERT_EQ(Skinned->ButtonState(sbClose), states[0]);
        ASSERT_EQ(Skinned->ButtonState(sbMinimize), states[1]);
        ASSERT_EQ(Skinned->ButtonState(sbMaximize), states[2]);
        const std::vector<std::uint8_t> fresh = bytes(*Skinned->Composite());
        ASSERT_EQ(after.size(), fresh.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != fresh[i];
        EXPECT_EQ(differing, 0u);
        // What the window system shows is the composite too.
        EXPECT_EQ(Window().LayeredPicture.Width, Skinned->Composite()->Width());
    }
    // The semi-transparent frame over a blank surface: colour times alpha, alpha of the piece.
    const std::uint32_t corner = PixelAt(*Skinned->Composite(), 0, Skinned->Composite()->Height() - 1);
    // The last step activated the form, hence activity 1, and piece 2 is the bottom left corner
    // from which the pixel was taken.
    const std::uint32_t source = L::FrameColor(2, 1);
    EXPECT_EQ(corner >> 24, 128u);
    // Colours are stored multiplied by alpha, with 255 added before the shift so that full values
    // survive: 255 becomes (255 * 128 + 255) >> 8 = 128, and 200 becomes 100.
    EXPECT_EQ(corner & 0xFF, ((source & 0xFF) * 128 + 255) >> 8);
}

// After a size change the surfaces and the layer agree on the size, also when the redraw fails
// (a metric that divides by zero) or when no surface of that size can be had:
// partial updates then push a picture of the layer's size, or nothing.
TEST_F(SkinnedFormTest, FailedRedrawAfterASizeChangeKeepsPictureAndLayerTheSameSize) {
    BuildTestSkin(*Lib);
    Skinned->Attach();
    TKestrovaLibItem* caption = Lib->Items()->Find("window_pos_caption");
    // Broken only after the Attach, so that a valid picture of the old size exists when the resize
    // fails.
    caption->SetAsInt("10,0,100/0,10");
    const auto resize = [&](int width, int height) {
        bool failed = false;
        // A failure can show in two ways: as an exception leaving SetBounds, or as a new entry in
        // the application's messages. The count taken before tells new entries from old ones.
        const std::size_t reported = App->ExceptionMessages().size();
        try {
            Form->SetBounds(100, 100, width, height);
            App->ProcessMessages();
        } catch (const std::exception&) {
            failed = true;
        }
        return failed || App->ExceptionMessages().size() > reported;
    };
    ASSERT_TRUE(resize(260, 150));
    EXPECT_EQ(Skinned->LayerSize(), (TSize{260, 150}));
    EXPECT_EQ(Skinned->Composite()->Width(), 260);
    EXPECT_EQ(Skinned->Composite()->Height(), 150);
    EXPECT_EQ(Skinned->Background()->Width(), 260);
    // Repairing the metric does not redraw anything, so the surfaces still hold what the failed
    // redraw left when the mouse moves.
    caption->SetAsInt("10,0,100,10");
    const TRect close = Skinned->GetButtonRect(sbClose);
    // One pixel inside the button's corner is enough for a hover, which redraws the button only
    // and not the whole frame.
    Mouse(wmMouseMove, TPoint{close.Left + 1, close.Top + 1});
    ASSERT_EQ(Skinned->ButtonState(sbClose), bsHoverState);
    EXPECT_EQ(Window().LayeredPicture.Width, 260);
    EXPECT_EQ(Window().LayeredPicture.Height, 150);
    // Drawn over the blank picture the failure left: the button's colour, the blank alpha.
    EXPECT_EQ(PixelAt(*Skinned->Composite(), close.Left + 1, close.Top + 1), L::ButtonColor(0, bsHoverState) & 0xFFFFFFu);

    // Wider than any surface: both surfaces are left empty and nothing is pushed.
    const int presents = Window().LayeredPresents;
    // The result is not checked, since only the state afterwards matters here: empty surfaces,
    // whether or not an error was reported.
    resize(TDIBSection::MaxSide + 1, 150);
    EXPECT_EQ(Skinned->Composite()->Width(), 0);
    EXPECT_EQ(Skinned->Background()->Width(), 0);
    // A mouse move is the kind of event that can lead to a partial update, which must not push
    // anything from an empty surface.
    Mouse(wmMouseMove, TPoint{5, 5});
    EXPECT_EQ(Window().LayeredPresents, presents);
    // Back to a size a surface can have, the picture returns.
    resize(200, 120);
    EXPECT_EQ(Window().LayeredPicture.Width, 200);
    EXPECT_TRUE(Uniform(*Skinned->Composite(), Rect(190, 110, 200, 120), L::FrameColor(3, Skinned->ActiveIndex())));
}

}  // namespace
}  // namespace Kestrova::Testing
