// SPDX-License-Identifier: MIT
// Forms on the headless screen: window creation on demand, re-creation for a new border style,
// extended style and layered pictures, activation, the caption-drag move loop, states and closing.
#include <gtest/gtest.h>

#include <kestrova/ui/Button.h>
#include <kestrova/ui/CustomControl.h>

#include <kestrova/ui/Timer.h>
#include <kestrova/ui/WinControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

// These tests drive real forms on a simulated window system and check both sides: what the form
// reports, and what the window system holds for its handle. Input and outside changes are fed
// through Ws and mostly take effect when App->ProcessMessages runs, while calls on the form are
// checked straight away. Where the order of messages matters, a recorder is attached after the
// form is shown, so the messages of its creation stay out of the log.
class FormTest : public HeadlessTest {};

TEST_F(FormTest, WindowIsCreatedOnDemandWithTheFormsSettings) {
    TForm* form = App->CreateForm<TForm>();
    form->SetBounds(10, 20, 200, 100);
    form->SetCaption("Hello");
    // Setting bounds and caption only stores them; the window must not appear until Handle() is
    // called below.
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_TRUE(Ws->Windows().empty());
    const TWindowHandle handle = form->Handle();
    const THeadlessWindow* w = Ws->Window(handle);
    ASSERT_NE(w, nullptr);
    // Rect takes edges, not a size: left 10 + width 200 = 210, top 20 + height 100 = 120.
    EXPECT_EQ(w->Bounds, Rect(10, 20, 210, 120));
    EXPECT_EQ(w->Title, "Hello");
    EXPECT_TRUE(w->Decorated);
    // Asking for the handle creates the window but does not show it.
    EXPECT_FALSE(w->Visible);
    form->SetCaption("Bye");
    EXPECT_EQ(Ws->Window(handle)->Title, "Bye");
}

TEST_F(FormTest, BorderStyleChangeRecreatesTheWindowThroughWindowProcWithDefaultExStyle) {
    TForm* form = ShownForm();
    const TWindowHandle old = form->Handle();
    // The current bits are read and OR-ed in, so the form's other extended styles survive.
    SetFormWindowLong(*form, wlExStyle, GetFormWindowLong(*form, wlExStyle) | exLayered);
    ASSERT_TRUE(Ws->Window(old)->Layered);

    TRecorder rec;
    rec.Watch(*form);
    form->SetBorderStyle(bsNone);
    // No messages are pumped between the style change and this check, so the request has to reach
    // the window procedure during SetBorderStyle itself.
    ASSERT_EQ(rec.Messages(form), std::vector<std::uint32_t>{cmRecreateWnd});
    const TWindowHandle now = form->Handle();
    EXPECT_NE(now, old);
    // The old handle no longer finds a window, so the form must be asked for its handle again
    // after a border change.
    EXPECT_EQ(Ws->Window(old), nullptr);
    const THeadlessWindow* w = Ws->Window(now);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Decorated);
    // The layered bit set above is dropped by the re-creation, while visibility and bounds carry
    // over. Code that needs a layered form has to set the bit again after changing the border.
    EXPECT_FALSE(w->Layered);
    EXPECT_TRUE(w->Visible);
    EXPECT_EQ(w->Bounds, form->BoundsRect());
    EXPECT_EQ(GetFormWindowLong(*form, wlExStyle) & exLayered, 0);

    form->SetBorderStyle(bsNone);  // unchanged: nothing happens
    // The count is still 1 because the log keeps the cmRecreateWnd from the first change.
    EXPECT_EQ(rec.Messages(form).size(), 1u);
}

TEST_F(FormTest, RecreationCanBeInterceptedByTheWindowProc) {
    TForm* form = ShownForm();
    const TWindowHandle old = form->Handle();
    const auto saved = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        // Swallowing this one message is enough to keep the old window; the rest go on to the
        // saved procedure.
        if (m.Msg != cmRecreateWnd) saved(m);
    };
    form->SetBorderStyle(bsDialog);
    EXPECT_EQ(form->Handle(), old);
    // The handler captures the local saved by reference, so it must be taken off before this body
    // returns.
    form->WindowProc = saved;
}

TEST_F(FormTest, BorderStyleBeforeTheWindowExistsSendsNothing) {
    TForm* form = App->CreateForm<TForm>();
    TRecorder rec;
    rec.Watch(*form);
    form->SetBorderStyle(bsNone);
    EXPECT_TRUE(rec.Messages(form).empty());
    // Handle() creates the window only now, with the border style stored earlier, which is why no
    // re-creation was needed.
    EXPECT_FALSE(Ws->Window(form->Handle())->Decorated);
}

TEST_F(FormTest, ControlsOfALayeredFormShowOverItsPicture) {
    TForm* form = ShownForm();
    auto* button = form->Create<TButton>();
    button->SetParent(form);
    button->SetBounds(10, 20, 40, 16);
    auto* silent = form->Create<TCustomControl>();  // paints nothing of its own
    silent->SetParent(form);
    silent->SetBounds(60, 20, 40, 16);
    SetFormWindowLong(*form, wlExStyle, exLayered);

    // A picture larger than the window, shown from (2, 3): clear except a translucent band.
    const int pw = 310, ph = 210;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pw) * ph * 4, 0);
    // Only the alpha byte (offset 3 of each 4-byte pixel) is set, in picture row 28. The picture
    // is shown from row 3, so the band lands in window row 25, which crosses both controls.
    for (int x = 0; x < pw; ++x) pixels[(static_cast<std::size_t>(3 + 25) * pw + x) * 4 + 3] = 64;
    // Kept for comparison, since drawing the button must not write into the caller's buffer.
    const std::vector<std::uint8_t> given = pixels;
    // From (2, 3) this needs 302 by 203 pixels, which fits in the 310 by 210 picture.
    const TSize size{300, 200};
    ASSERT_TRUE(UpdateLayeredWindow(*form, nullptr, &size, TPixelView{pixels.data(), pw, ph, pw * 4}, {2, 3},
                                    TBlendFunction{}));
    EXPECT_EQ(pixels, given) << "the caller's picture is left as it is";

    const THeadlessPicture& shown = Ws->Window(form->Handle())->LayeredPicture;
    ASSERT_EQ(shown.Width, 300);
    ASSERT_EQ(shown.Height, 200);
    struct TCase {
        int X, Y;
        std::uint8_t Alpha;
    };
    // The button covers x 10 to 49 and y 20 to 35, as right and bottom edges are exclusive: (49,
    // 35) is its last pixel and (50, 36) is already outside.
    const TCase cases[] = {
        {10, 20, 255}, {49, 35, 255}, {30, 25, 255},  // the button's face and edges: opaque
        {9, 20, 0},    {50, 36, 0},    {9, 25, 64},   // just outside it: the picture
        {70, 25, 64},  {80, 30, 0},                   // the silent control: the picture
        {200, 25, 64},
    };
    for (const TCase& c : cases) EXPECT_EQ(shown.Pixel(c.X, c.Y)[3], c.Alpha) << c.X << "," << c.Y;
}

TEST_F(FormTest, LayeredPictureReachesTheScreenOnlyForLayeredForms) {
    TForm* form = ShownForm();
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0;         // blue
        pixels[i + 1] = 0;     // green
        pixels[i + 2] = 128;   // red, premultiplied
        pixels[i + 3] = 128;   // alpha
    }
    const TPixelView picture{pixels.data(), 4, 4, 16};
    const TPoint at{20, 30};
    const TSize size{4, 4};
    // Refused because the form does not have exLayered yet.
    EXPECT_FALSE(UpdateLayeredWindow(*form, &at, &size, picture, {0, 0}, TBlendFunction{}));

    SetFormWindowLong(*form, wlExStyle, exLayered);
    // One pixel wider than the 4 by 4 picture, so the source would run past its right edge.
    const TSize tooBig{5, 4};
    EXPECT_FALSE(UpdateLayeredWindow(*form, &at, &tooBig, picture, {0, 0}, TBlendFunction{}));
    ASSERT_TRUE(UpdateLayeredWindow(*form, &at, &size, picture, {0, 0}, TBlendFunction{}));
    const THeadlessWindow* w = Ws->Window(form->Handle());
    EXPECT_EQ(w->Bounds, Rect(20, 30, 24, 34));
    // The position and size given with the picture move the form as well as its window, so the two
    // stay in step.
    EXPECT_EQ(form->BoundsRect(), Rect(20, 30, 24, 34));
    // The two refused calls must not have counted as presents.
    EXPECT_EQ(w->LayeredPresents, 1);

    // Half-transparent red over the desktop colour, premultiplied: 128 + d * 127 / 255.
    Ws->DesktopColor = 0x000000;
    App->ProcessMessages();
    const THeadlessPicture screen = Ws->Snapshot();
    const std::uint8_t* px = screen.Pixel(21, 31);
    // With a black desktop d is 0, so red is 128 + 0 * 127 / 255 = 128. Multiplying by alpha a
    // second time would give about 64.
    EXPECT_EQ(px[2], 128);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(FormTest, ActivationChangesArriveAsNcActivate) {
    TForm* first = ShownForm();
    TRecorder rec;
    rec.Watch(*first);
    TForm* second = App->CreateForm<TForm>();
    rec.Watch(*second);
    second->Show();
    App->ProcessMessages();
    Ws->ActivateWindow(first->Handle());
    App->ProcessMessages();
    std::vector<std::pair<TControl*, std::uint32_t>> seen;
    for (const TRecorded& r : rec.Log) {
        if (r.Msg == wmNCActivate) seen.emplace_back(r.Control, r.WParam);
    }
    // The form losing activation is told (0) before the one gaining it (1), in both switches. The
    // first form's own activation is missing because it was shown before the recorder was
    // attached.
    const std::vector<std::pair<TControl*, std::uint32_t>> expected{
        {first, 0}, {second, 1}, {second, 0}, {first, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(App->Screen().ActiveForm(), first);
}

TEST_F(FormTest, CaptionDragRunsTheMoveLoopInsideThePressHandler) {
    TForm* form = ShownForm();  // (100, 100)
    TRecorder rec;
    rec.Watch(*form);
    TRect boundsAfterPerform;
    const auto saved = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        saved(m);
        if (m.Msg == wmLButtonDown) {
            // Capture is let go before the move command, while the press is still being handled.
            ReleaseCapture();
            form->Perform(wmSysCommand, scMove + htCaption, 0);
            // Read as soon as Perform returns: the final bounds here show that the whole drag ran
            // inside that call.
            boundsAfterPerform = form->BoundsRect();
        }
    };
    Ws->PressButton({150, 110});
    Ws->MovePointer({160, 115});
    Ws->MovePointer({180, 140});
    Ws->ReleaseButton({180, 140});
    Ws->MovePointer({181, 140});  // after the loop: an ordinary move again
    App->ProcessMessages();
    // The pointer goes from the press at (150, 110) to (180, 140), so the form shifts by (30, 30)
    // from (100, 100) and keeps its 300 by 200 size.
    EXPECT_EQ(boundsAfterPerform, Rect(130, 130, 430, 330));
    EXPECT_EQ(Ws->Window(form->Handle())->Bounds, Rect(130, 130, 430, 330));
    // The loop consumed the moves and the release; the form is not left thinking the button is held.
    EXPECT_EQ(rec.Messages(form, true),
              (std::vector<std::uint32_t>{cmMouseEnter, wmLButtonDown, wmSysCommand, wmMouseMove}));
    EXPECT_FALSE(rec.Log.back().LButtonDown);
    EXPECT_EQ(rec.Log.back().WParam, 0u);
}

TEST_F(FormTest, TimersKeepFiringDuringTheMoveLoop) {
    TForm* form = ShownForm();
    auto* timer = new TTimer(form);
    timer->SetInterval(100);
    std::vector<std::uint64_t> ticks;
    timer->OnTimer = [&](TObject*) { ticks.push_back(Ws->TickCount()); };
    const std::uint64_t start = Ws->TickCount();
    // The inputs carry future times, and the simulated clock moves on to them as the loop waits.
    Ws->Queue(PointerInput(THeadlessInputKind::Move, start + 150, {170, 120}));
    Ws->Queue(PointerInput(THeadlessInputKind::Move, start + 250, {180, 120}));
    Ws->Queue(PointerInput(THeadlessInputKind::Release, start + 260, {180, 120}));
    form->Perform(wmSysCommand, scMove + htCaption, 0);
    // The tick due at start + 100 is seen when the clock reaches start + 150, and the next at
    // start + 250. The release 10 ms later ends the loop before another is due.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{start + 150, start + 250}));
    EXPECT_EQ(Ws->TickCount(), start + 260);
}

TEST_F(FormTest, MaximizeAndRestoreResizeWithSizeMessages) {
    TForm* form = ShownForm();
    TRecorder rec;
    rec.Watch(*form);
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->BoundsRect(), Ws->WorkArea());
    EXPECT_EQ(Ws->Window(form->Handle())->State, wsMaximized);
    form->SetWindowState(wsNormal);
    // The bounds from before maximizing come back, so they must be remembered while the form fills
    // the work area.
    EXPECT_EQ(form->BoundsRect(), Rect(100, 100, 400, 300));
    std::vector<std::uint32_t> kinds;
    // Collected before the form is minimized below, so that step cannot add to the list.
    for (const TRecorded& r : rec.Log) {
        if (r.Msg == wmSize) kinds.push_back(r.WParam);
    }
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{skMaximized, skRestored}));
    form->SetWindowState(wsMinimized);
    // Minimizing leaves the form's own bounds at their normal values.
    EXPECT_EQ(form->BoundsRect(), Rect(100, 100, 400, 300));
}

TEST_F(FormTest, ChangesFromOutsideReachTheForm) {
    TForm* form = ShownForm();
    TRecorder rec;
    rec.Watch(*form);
    Ws->UserSetBounds(form->Handle(), Rect(10, 20, 210, 170));
    App->ProcessMessages();
    EXPECT_EQ(form->BoundsRect(), Rect(10, 20, 210, 170));
    App->Minimize();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(Ws->Window(form->Handle())->State, wsMinimized);
    Ws->UserSetState(form->Handle(), wsNormal);
    App->ProcessMessages();
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->BoundsRect(), Rect(10, 20, 210, 170));
    std::vector<std::int32_t> sizes;
    for (const TRecorded& r : rec.Log) {
        // Packs width and height into one number for comparison: 200 by 150 becomes 200150.
        if (r.Msg == wmSize) sizes.push_back(r.Point.X * 1000 + r.Point.Y);
    }
    // A single entry means that minimizing and coming back sent no further wmSize, as the size did
    // not change.
    EXPECT_EQ(sizes, std::vector<std::int32_t>{200 * 1000 + 150});
}

TEST_F(FormTest, CursorOfTheFormReachesTheWindow) {
    TForm* form = ShownForm();
    form->SetCursor(crSizeWE);
    EXPECT_EQ(Ws->Window(form->Handle())->Cursor, crSizeWE);
}

TEST_F(FormTest, ClosingASecondaryFormHidesItAndTheMainFormEndsTheApplication) {
    // Must be created before the other form: the first form created becomes the main one, and
    // closing that ends the application.
    TForm* main = ShownForm();
    TForm* other = App->CreateForm<TForm>();
    other->Show();
    Ws->RequestClose(other->Handle());
    App->ProcessMessages();
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(App->Terminated());
    Ws->RequestClose(main->Handle());
    App->ProcessMessages();
    EXPECT_TRUE(App->Terminated());
}

TEST_F(FormTest, CloseQueryCanRefuse) {
    TForm* main = ShownForm();
    // Clearing canClose stops the close, which for the main form would otherwise end the
    // application.
    main->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    main->Close();
    EXPECT_FALSE(App->Terminated());
}

TEST_F(FormTest, ScreenListsFormsWhileTheyExist) {
    TForm* a = App->CreateForm<TForm>();
    TForm* b = App->CreateForm<TForm>();
    ASSERT_EQ(Screen().FormCount(), 2);
    // Forms are indexed from 0 in order of creation.
    EXPECT_EQ(Screen().Forms(1), b);
    EXPECT_EQ(App->MainForm(), a);
    a->Free();
    EXPECT_EQ(Screen().FormCount(), 1);
    // The remaining form is not promoted: once the main form is freed, MainForm() is null and
    // callers must allow for that.
    EXPECT_EQ(App->MainForm(), nullptr);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
