// SPDX-License-Identifier: MIT
// Controls: message routing through WindowProc, property writers and their messages, parent fonts,
// bounds and alignment.
#include <gtest/gtest.h>

#include <kestrova/ui/WinControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

// Exercises controls mostly without an application loop: a probe control logs the messages that
// reach its handlers, and the tests compare that log with the calls they made. A property writer
// stores its value, sends a message through WindowProc, and the virtual handler then sees the new
// value, so replacing WindowProc lets a test watch or stop that path. The later tests cover what
// spreads along the parent chain: fonts, coordinates, alignment and focus. Probes are local
// objects without an owner, so most tests take them out of their parents before they end.
class ControlTest : public HeadlessTest {};

// A control that records which of its handlers ran and what it saw there.
class TProbe : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<std::string> Seen;

protected:
    // The inherited handler runs first, so the entry shows the state after the standard handling.
    // Text() already returns the new text here because the writer stores before it sends.
    void CMTextChanged(TMessage& m) override {
        TWinControl::CMTextChanged(m);
        Seen.push_back("text:" + Text());
    }
    void CMEnabledChanged(TMessage& m) override {
        TWinControl::CMEnabledChanged(m);
        Seen.push_back(Enabled() ? "enabled" : "disabled");
    }
    void WMSize(TMessage& m) override {
        TWinControl::WMSize(m);
        // The size travels in one number, width in the low 16 bits and height above them: 30x40
        // arrives as 0x0028001E.
        Seen.push_back("size:" + std::to_string(m.LParam & 0xFFFF) + "x" + std::to_string(m.LParam >> 16));
    }
};

TEST(MessagesTest, MousePointsPackAsSigned16BitHalves) {
    // Every coordinate is cut to 16 bits before the halves are joined. For (-50, 190), -50 becomes
    // 0xFFCE and 190 becomes 0x00BE, giving 0x00BEFFCE. Without the cut, the sign bits of a
    // negative x would spill into y, and (-1, 0) would give 0xFFFFFFFF.
    const std::pair<TPoint, std::uint32_t> cases[] = {
        {{0, 0}, 0x00000000u},   {{5, 7}, 0x00070005u},         {{-1, 0}, 0x0000FFFFu},
        {{0, -1}, 0xFFFF0000u},  {{-50, 190}, 0x00BEFFCEu},     {{32767, -32768}, 0x80007FFFu},
    };
    for (const auto& [point, bits] : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(PointToLParam(point)), bits);
        EXPECT_EQ(LParamToPoint(static_cast<std::int32_t>(bits)), point);
    }
}

TEST_F(ControlTest, PerformGoesThroughTheReplacedWindowProcAndBackAfterRestoring) {
    TProbe probe(nullptr);
    std::vector<std::uint32_t> hooked;
    // A copy of the original procedure. The hook holds it by reference, so it must live as long as
    // the hook is installed.
    const auto saved = probe.WindowProc;
    probe.WindowProc = [&](TMessage& m) {
        hooked.push_back(m.Msg);
        saved(m);  // the platform's handling first
        m.Result = 42;
    };
    // Perform returns the message's Result, and the hook writes 42 after the saved procedure has
    // run, so its value wins. No text was changed, hence the bare "text:" entry.
    EXPECT_EQ(probe.Perform(cmTextChanged, 0, 0), 42);
    probe.SetText("a");
    EXPECT_EQ(hooked, (std::vector<std::uint32_t>{cmTextChanged, cmTextChanged}));
    EXPECT_EQ(probe.Seen, (std::vector<std::string>{"text:", "text:a"}));

    probe.WindowProc = saved;
    // With the saved procedure back, Result stays 0 and the hook counts nothing more, while the
    // probe still logs the message.
    EXPECT_EQ(probe.Perform(cmTextChanged, 0, 0), 0);
    EXPECT_EQ(hooked.size(), 2u);
    EXPECT_EQ(probe.Seen.back(), "text:a");
}

TEST_F(ControlTest, HookThatSwallowsAMessageKeepsItFromTheHandlers) {
    TProbe probe(nullptr);
    const auto saved = probe.WindowProc;
    probe.WindowProc = [&](TMessage& m) {
        // Leaving out the call to saved is enough to stop a message, since the handlers are
        // reached only through it.
        if (m.Msg != cmEnabledChanged) saved(m);
    };
    probe.SetEnabled(false);
    EXPECT_FALSE(probe.Enabled());  // stored before the message is sent
    EXPECT_TRUE(probe.Seen.empty());
}

TEST_F(ControlTest, WritersCompareFirstAndSendTheirMessageAfterStoring) {
    TProbe probe(nullptr);
    probe.SetText("x");
    probe.SetText("x");
    // Caption and text are one value: this write is logged as "text:y" through Text().
    probe.SetCaption("y");
    // A new control is already enabled, so this compares equal and sends nothing.
    probe.SetEnabled(true);
    probe.SetEnabled(false);
    probe.SetEnabled(false);
    EXPECT_EQ(probe.Seen, (std::vector<std::string>{"text:x", "text:y", "disabled"}));
}

TEST_F(ControlTest, SetBoundsSendsTheSizeMessageBeforeReturningOnlyWhenTheSizeChanges) {
    TProbe probe(nullptr);
    probe.SetBounds(1, 2, 30, 40);
    ASSERT_EQ(probe.Seen, (std::vector<std::string>{"size:30x40"}));
    probe.SetBounds(5, 6, 30, 40);  // a move only
    probe.SetBounds(5, 6, 30, 40);
    EXPECT_EQ(probe.Seen.size(), 1u);
    // Rect takes right and bottom edges, so position (5, 6) with size 30x40 ends at (35, 46).
    EXPECT_EQ(probe.BoundsRect(), Rect(5, 6, 35, 46));
}

TEST_F(ControlTest, FormSetBoundsMovesTheWindowBeforeTheSizeMessage) {
    TForm* form = ShownForm();
    TRect windowAtSize;
    TRect formAtSize;
    const auto saved = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        // The platform's handling goes first, and the two rectangles are then taken while
        // SetBounds is still running. Both must already show the new place, 50 + 400 = 450 and 60
        // + 250 = 310, so a size handler can rely on the window.
        saved(m);
        if (m.Msg == wmSize) {
            windowAtSize = Ws->Window(form->Handle())->Bounds;
            formAtSize = form->BoundsRect();
        }
    };
    form->SetBounds(50, 60, 400, 250);
    EXPECT_EQ(windowAtSize, Rect(50, 60, 450, 310));
    EXPECT_EQ(formAtSize, Rect(50, 60, 450, 310));
    EXPECT_EQ(form->ClientWidth(), 400);
}

TEST_F(ControlTest, ChildFollowsItsParentsFontUntilGivenItsOwn) {
    TProbe parent(nullptr);
    parent.Font().SetName("DejaVu Sans");
    TProbe child(nullptr);
    child.SetParent(&parent);
    EXPECT_EQ(child.Font().Name(), "DejaVu Sans");
    EXPECT_TRUE(child.ParentFont());
    parent.Font().SetSize(14);
    EXPECT_EQ(child.Font().Size(), 14);

    // Writing to the child's own font clears ParentFont, which cuts it off from later changes: the
    // parent's 20 does not arrive and 9 stays.
    child.Font().SetSize(9);
    EXPECT_FALSE(child.ParentFont());
    parent.Font().SetSize(20);
    EXPECT_EQ(child.Font().Size(), 9);

    // Turning the flag on again takes over the parent's current font at once, without waiting for
    // its next change.
    child.SetParentFont(true);
    EXPECT_EQ(child.Font().Size(), 20);
    child.SetParent(nullptr);
}

TEST_F(ControlTest, ScreenAndClientCoordinatesGoThroughEveryParent) {
    TForm* form = ShownForm();
    TProbe panel(nullptr);
    panel.SetParent(form);
    panel.SetBounds(10, 20, 100, 100);
    TProbe inner(nullptr);
    inner.SetParent(&panel);
    inner.SetBounds(3, 4, 10, 10);
    // Offsets add up along the chain, with the form at (100, 100): x is 100 + 10 + 3 + 1 = 114 and
    // y is 100 + 20 + 4 + 1 = 125. The other direction subtracts, 100 - 113 = -13 and 100 - 124 =
    // -24.
    EXPECT_EQ(inner.ClientToScreen({1, 1}), (TPoint{114, 125}));
    EXPECT_EQ(inner.ScreenToClient({100, 100}), (TPoint{-13, -24}));
    inner.SetParent(nullptr);
    panel.SetParent(nullptr);
}

TEST_F(ControlTest, ControlCannotBePlacedInsideItself) {
    TProbe outer(nullptr), inner(nullptr);
    inner.SetParent(&outer);
    // A loop in the parent chain would leave walks up the parents without an end, so both the
    // direct and the indirect one are refused. The refused calls change no links.
    EXPECT_THROW(outer.SetParent(&outer), EInvalidOperation);
    EXPECT_THROW(outer.SetParent(&inner), EInvalidOperation);
    EXPECT_EQ(outer.Parent(), nullptr);
    EXPECT_EQ(inner.Parent(), &outer);
    inner.SetParent(nullptr);
}

TEST_F(ControlTest, AlignedChildrenShareTheClientArea) {
    TProbe parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    TProbe top(nullptr), left(nullptr), client(nullptr);
    top.SetHeight(20);
    left.SetWidth(30);
    for (TProbe* c : {&top, &left, &client}) c->SetParent(&parent);
    // Order and kind decide the shares: top takes 20 rows over the full width, left takes 30
    // columns of what remains below, and client gets the rest, from (30, 20). Each keeps only the
    // dimension its alignment does not set.
    top.SetAlign(alTop);
    left.SetAlign(alLeft);
    client.SetAlign(alClient);
    EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(left.BoundsRect(), Rect(0, 20, 30, 100));
    EXPECT_EQ(client.BoundsRect(), Rect(30, 20, 200, 100));
    // Resizing the parent lays the children out again by itself; nothing calls them here.
    parent.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(client.BoundsRect(), Rect(30, 20, 300, 150));
    for (TProbe* c : {&top, &left, &client}) c->SetParent(nullptr);
}

TEST_F(ControlTest, FocusMovesWithEnterAndExit) {
    TForm* form = ShownForm();
    std::vector<std::string> log;
    TProbe a(nullptr), b(nullptr);
    for (TProbe* c : {&a, &b}) {
        c->SetParent(form);
        // The loop variable c is captured by value because it changes with each round, while a
        // outlives the handlers' use and can be held by reference.
        c->OnEnter = [&log, c, &a](TObject*) { log.push_back(c == &a ? "enter a" : "enter b"); };
        c->OnExit = [&log, c, &a](TObject*) { log.push_back(c == &a ? "exit a" : "exit b"); };
    }
    a.SetFocus();
    b.SetFocus();
    EXPECT_TRUE(b.Focused());
    EXPECT_FALSE(a.Focused());
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    // Taking the focused control out of the form also clears ActiveControl, so the form keeps no
    // pointer to a control that has left it.
    b.SetParent(nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    a.SetParent(nullptr);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
