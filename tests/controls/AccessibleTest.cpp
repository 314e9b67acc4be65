// SPDX-License-Identifier: MIT
// The accessibility tree on the headless screen, without any bus: the skinned form's node with its
// caption, the three system buttons and the skinned controls with their roles, names, states, bounds,
// actions and values; the events a listener is told (focus following Tab, check state, values,
// caption changes, parts coming and going); and nothing built while nobody listens.
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/ui/Accessibility.h>
#include <kestrova/ui/Label.h>

#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

// Drives a form and its controls through keys, actions and setters, then compares the
// accessibility nodes and the recorded events with what is expected. The listener copies events
// into TSeen records holding ids, which stay comparable after a node is gone. The fixture extends
// the skin with system buttons and registers the log for the whole test. Tests that count events
// clear the log just before the step they examine, so events from creating, attaching or focusing
// do not enter the count.
struct TSeen {
    TAccessibleEventKind Kind;
    std::uint32_t Node;
    TAccessibleState State;
    bool On;
    std::uint32_t Child;
    int Index;
};

class TEventLog final : public TAccessibleListener {
public:
    void AccessibleEvent(const TAccessibleEvent& e) override {
        // An event without a child is stored with child id 0, since there is no node to ask.
        Events.push_back(TSeen{e.Kind, e.Node->Id(), e.State, e.On, e.Child != nullptr ? e.Child->Id() : 0u, e.Index});
    }
    // Only the id is taken, because the node cannot be used once this call is over.
    void AccessibleNodeDestroyed(TAccessibleNode& node) override { Destroyed.push_back(node.Id()); }
    // Copies the matching records in the order they arrived, which tests rely on when they index
    // the result.
    std::vector<TSeen> Of(TAccessibleEventKind kind) const {
        std::vector<TSeen> out;
        for (const TSeen& s : Events)
            if (s.Kind == kind) out.push_back(s);
        return out;
    }
    std::vector<TSeen> Events;
    std::vector<std::uint32_t> Destroyed;
};

class Accessible : public ControlTest {
protected:
    void SetUp() override {
        // The base fixture has to run first: Form and App are used further down.
        ControlTest::SetUp();
        // The system buttons: 12 x 10 at the form's top right, one slice per state.
        const char* positions[] = {"window_pos_button_close", "window_pos_button_minimize", "window_pos_button_maximize"};
        const std::array<std::string_view, 4>* slices[] = {&CloseButtonNames, &MinimizeButtonNames, &MaximizeButtonNames};
        for (int k = 0; k < 3; ++k) {
            // The left edges are 270, 256 and 242, so the 12 pixel wide buttons stand 2 pixels
            // apart and the close button covers columns 270 to 281.
            AddRect(positions[k], 270 - 14 * k, 4, 12, 10);
            // All four states share one source rectangle, as these tests look at the nodes and not
            // at the buttons' pictures.
            for (int s = 0; s < 4; ++s) AddRect(std::string((*slices[k])[std::size_t(s)]), 0, 0, 12, 10);
        }
        Form->SetCaption("Clock 10:00");
        App->Accessibility().AddListener(&Log);
    }
    void TearDown() override {
        // Taken off before the base tears down and before the log dies with the fixture. One test
        // has already removed the log itself, so this call also runs for a listener that is no
        // longer registered.
        App->Accessibility().RemoveListener(&Log);
        ControlTest::TearDown();
    }
    // Works off the queue after the stroke, so its effects can be checked as soon as this returns.
    void Stroke(std::uint16_t key, std::uint8_t modifiers = 0) {
        Ws->KeyStroke(key, modifiers);
        App->ProcessMessages();
    }
    // Keeps the order of the children, so a comparison checks their order as well as their names.
    static std::vector<std::string> Names(TAccessibleNode& node) {
        std::vector<std::string> out;
        for (int i = 0; i < node.ChildCount(); ++i) out.push_back(node.Child(i)->Name());
        return out;
    }

    TEventLog Log;
};

TEST_F(Accessible, FormListsCaptionSystemButtonsAndControlsWithRolesStatesAndScreenBounds) {
    auto* ok = Make<TKestrovaButton>(10, 10, 60, 30);
    ok->SetCaption("&OK");
    auto* box = Make<TKestrovaCheckBox>(10, 60, 80, 20);
    box->SetCaption("Sound");
    box->SetChecked(true);
    auto* radio = Make<TKestrovaRadioBox>(10, 90, 80, 20);
    radio->SetCaption("Fast");
    auto* bar = Make<TKestrovaProgressBar>(10, 120, 100, 16);
    bar->SetMax(200);
    bar->SetPosition(72);
    // The bar has no caption: the label naming it names it.
    auto* label = Form->Create<TLabel>();
    label->SetParent(Form);
    label->SetBounds(120, 120, 80, 16);
    label->SetCaption("&Download");
    label->SetFocusControl(bar);
    KForm->Attach();
    App->ProcessMessages();

    TAccessibleNode& window = Form->Accessible();
    EXPECT_EQ(window.Role(), arWindow);
    EXPECT_EQ(window.Name(), "Clock 10:00");
    EXPECT_EQ(window.Parent(), nullptr);
    // System buttons come first, then the controls in the order they were made. The ampersand of
    // "&OK" is dropped. "Download" appears twice: once for the bar, which takes its name from the
    // label, and once for the label itself.
    EXPECT_EQ(Names(window), (std::vector<std::string>{"Close", "Minimize", "Maximize", "OK", "Sound", "Fast", "Download", "Download"}));
    EXPECT_TRUE(window.States().Contains(asActive));
    EXPECT_EQ(App->Accessibility().Windows(), std::vector<TAccessibleNode*>{&window});

    struct TCase {
        TAccessibleNode* Node;
        TAccessibleRole Role;
        bool Checked;
        std::vector<TAccessibleAction> Actions;
    };
    // The check box offers a toggle while the radio box offers a press, and the bar and the label
    // offer no action at all.
    const TCase cases[] = {
        {window.Child(0), arPushButton, false, {aaPress}},
        {window.Child(2), arPushButton, false, {aaPress}},
        {&ok->Accessible(), arPushButton, false, {aaPress}},
        {&box->Accessible(), arCheckBox, true, {aaToggle}},
        {&radio->Accessible(), arRadioButton, false, {aaPress}},
        {&bar->Accessible(), arProgressBar, false, {}},
        {&label->Accessible(), arLabel, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Node->Name());
        EXPECT_EQ(c.Node->Role(), c.Role);
        EXPECT_EQ(c.Node->Parent(), &window);
        EXPECT_EQ(c.Node->TopLevel(), &window);
        EXPECT_EQ(c.Node->Actions(), c.Actions);
        const TAccessibleStates states = c.Node->States();
        EXPECT_TRUE(states.Contains(asEnabled));
        EXPECT_TRUE(states.Contains(asVisible));
        EXPECT_TRUE(states.Contains(asShowing));
        EXPECT_EQ(states.Contains(asChecked), c.Checked);
        // The id leads back to the very same node, so an id kept from an event can be resolved
        // later.
        EXPECT_EQ(App->Accessibility().Find(c.Node->Id()), c.Node);
    }
    EXPECT_TRUE(ok->Accessible().States().Contains(asFocusable));
    // The system buttons can be pressed through their nodes but are no stops for the keyboard
    // focus.
    EXPECT_FALSE(window.Child(0)->States().Contains(asFocusable));
    EXPECT_EQ(bar->Accessible().LabelledBy(), &label->Accessible());

    // Screen coordinates: the form's client origin plus the control's place (moved by the frame).
    const TPoint origin = Form->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(ok->Accessible().Bounds(), (TRect{origin.X + ok->Left(), origin.Y + ok->Top(), origin.X + ok->Left() + 60,
                                                origin.Y + ok->Top() + 30}));
    // Follows from the skin rectangle 270, 4, 12, 10: right is 270 + 12 = 282 and bottom is 4 + 10
    // = 14, both exclusive.
    EXPECT_EQ(window.Child(0)->Bounds(), (TRect{origin.X + 270, origin.Y + 4, origin.X + 282, origin.Y + 14}));
    EXPECT_EQ(window.ChildAtPoint(TPoint{origin.X + 275, origin.Y + 8}), window.Child(0));
    EXPECT_EQ(window.ChildAtPoint(TPoint{origin.X + ok->Left() + 5, origin.Y + ok->Top() + 5}), &ok->Accessible());

    TAccessibleValue value;
    // Asserted, not just expected, because the fields below mean something only when the call has
    // filled them.
    ASSERT_TRUE(bar->Accessible().Value(value));
    EXPECT_EQ(value.Minimum, 0);
    EXPECT_EQ(value.Maximum, 200);
    EXPECT_EQ(value.Current, 72);
    // The text is the share of the range: 72 of 0 to 200 is 36 percent.
    EXPECT_EQ(value.Text, "36%");
    // A control without a range answers false instead of handing out an empty value.
    EXPECT_FALSE(ok->Accessible().Value(value));

    // A name and a description of the program's own come before the caption.
    ok->SetAccessibleName("Accept");
    ok->SetAccessibleDescription("Saves the settings");
    EXPECT_EQ(ok->Accessible().Name(), "Accept");
    EXPECT_EQ(ok->Accessible().Description(), "Saves the settings");
}

TEST_F(Accessible, FocusFollowsTabAndActionsPressToggleAndAnnounceTheirChanges) {
    auto* ok = Make<TKestrovaButton>(10, 10, 60, 30);
    ok->SetCaption("OK");
    ok->SetTabOrder(0);
    auto* box = Make<TKestrovaCheckBox>(10, 60, 80, 20);
    box->SetCaption("Sound");
    box->SetTabOrder(1);
    auto* bar = Make<TKestrovaProgressBar>(10, 120, 100, 16);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    KForm->Attach();
    // Focus starts on the button with tab order 0. The first Tab then reaches the check box with
    // order 1, and the second wraps round to the button, as the bar is no stop.
    ok->SetFocus();
    App->ProcessMessages();
    // Drops the focus event of SetFocus itself, so that exactly the two Tab strokes are counted.
    Log.Events.clear();

    Stroke(vkTab);
    Stroke(vkTab);
    const std::vector<TSeen> focus = Log.Of(TAccessibleEventKind::Focus);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].Node, box->Accessible().Id());
    EXPECT_EQ(focus[1].Node, ok->Accessible().Id());
    EXPECT_TRUE(ok->Accessible().States().Contains(asFocused));
    EXPECT_FALSE(box->Accessible().States().Contains(asFocused));

    // "press" clicks; "toggle" flips the check box, its picture and its state, and says so.
    EXPECT_TRUE(ok->Accessible().DoAction(aaPress));
    EXPECT_EQ(clicks, 1);
    // An action the node does not list is refused with false.
    EXPECT_FALSE(ok->Accessible().DoAction(aaToggle));
    // The picture is taken on both sides of the toggle, and one pixel on the glyph at the left
    // edge is compared.
    const std::unique_ptr<TDIBSection> before = box->RenderSurface();
    Log.Events.clear();
    EXPECT_TRUE(box->Accessible().DoAction(aaToggle));
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Accessible().States().Contains(asChecked));
    const std::unique_ptr<TDIBSection> after = box->RenderSurface();
    EXPECT_NE(At(*before, 0, 10), At(*after, 0, 10));
    const std::vector<TSeen> checked = Log.Of(TAccessibleEventKind::StateChange);
    // Exactly one event: the toggle must not be announced a second time by the redraw or the click
    // that goes with it.
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].Node, box->Accessible().Id());
    EXPECT_EQ(checked[0].State, asChecked);
    EXPECT_TRUE(checked[0].On);

    // A disabled control offers nothing and does nothing.
    box->SetEnabled(false);
    EXPECT_TRUE(box->Accessible().Actions().empty());
    EXPECT_FALSE(box->Accessible().DoAction(aaToggle));
    EXPECT_TRUE(box->Checked());

    // Values and the caption (the window's name) announce their changes.
    Log.Events.clear();
    bar->SetPosition(40);
    // The same value again: the single event expected below shows that only a real change is
    // announced.
    bar->SetPosition(40);
    Form->SetCaption("Clock 10:01");
    const std::vector<TSeen> values = Log.Of(TAccessibleEventKind::ValueChange);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Node, bar->Accessible().Id());
    const std::vector<TSeen> names = Log.Of(TAccessibleEventKind::NameChange);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].Node, Form->Accessible().Id());
    EXPECT_EQ(Form->Accessible().Name(), "Clock 10:01");
}

TEST_F(Accessible, SystemButtonsMaximizeRestoreAndCloseAndLeaveWithTheSkin) {
    KForm->Attach();
    TAccessibleNode& window = Form->Accessible();
    // Child 2 is the maximize button, after close and minimize. The pointer is used again after
    // maximizing, so the node has to survive the change.
    TAccessibleNode* maximize = window.Child(2);
    ASSERT_NE(maximize, nullptr);
    EXPECT_EQ(window.Actions(), (std::vector<TAccessibleAction>{aaClose, aaMinimize, aaMaximize}));

    Log.Events.clear();
    EXPECT_TRUE(maximize->DoAction(aaPress));
    App->ProcessMessages();
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_TRUE(window.States().Contains(asMaximized));
    // The node is renamed in place, not replaced, so a client holding it sees the button's new
    // meaning.
    EXPECT_EQ(maximize->Name(), "Restore");
    bool announced = false;
    // Maximizing may report other state changes too, so the loop looks for the one wanted and does
    // not count them.
    for (const TSeen& s : Log.Of(TAccessibleEventKind::StateChange)) announced = announced || (s.State == asMaximized && s.On);
    EXPECT_TRUE(announced);
    EXPECT_TRUE(window.DoAction(aaRestore));
    EXPECT_EQ(Form->WindowState(), wsNormal);

    // Detaching takes the three parts out of the window's children, last first.
    const std::uint32_t closeId = window.Child(0)->Id();
    Log.Events.clear();
    KForm->Detach();
    const std::vector<TSeen> removed = Log.Of(TAccessibleEventKind::ChildRemoved);
    ASSERT_EQ(removed.size(), 3u);
    // With removal from the end the indexes run 2, 1, 0, so the close button is the third record
    // and leaves from index 0.
    EXPECT_EQ(removed[2].Child, closeId);
    EXPECT_EQ(removed[2].Index, 0);
    EXPECT_EQ(window.ChildCount(), 0);
    KForm->Attach();
    // Attaching again has to bring back exactly three parts, neither doubled nor lost.
    ASSERT_EQ(window.ChildCount(), 3);

    // The close button closes the form as a click does.
    bool closed = false;
    // The handler leaves the close action alone and only notes that it was called.
    Form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    EXPECT_TRUE(window.Child(0)->DoAction(aaPress));
    App->ProcessMessages();
    EXPECT_TRUE(closed);
}

TEST_F(Accessible, ControlsLeavingAreAnnouncedAndNothingIsBuiltWhileNobodyListens) {
    auto* ok = Make<TKestrovaButton>(10, 10, 60, 30);
    KForm->Attach();
    // The id has to be fetched while the control lives; after the delete it is all that is left to
    // look up.
    const std::uint32_t id = ok->Accessible().Id();
    delete ok;
    EXPECT_EQ(App->Accessibility().Find(id), nullptr);
    EXPECT_NE(std::find(Log.Destroyed.begin(), Log.Destroyed.end(), id), Log.Destroyed.end());

    // The log is the only listener this test registers, so Listening turns false with its removal.
    App->Accessibility().RemoveListener(&Log);
    EXPECT_FALSE(App->Accessibility().Listening());
    auto* quiet = Make<TKestrovaCheckBox>(10, 60, 80, 20);
    quiet->SetTabOrder(0);
    quiet->SetFocus();
    quiet->SetChecked(true);
    quiet->SetCaption("Quiet");
    Form->SetCaption("Clock 10:02");
    // AccessibleIfMade asks without creating. Accessible returns a reference and would build the
    // node whose absence is being checked.
    EXPECT_EQ(quiet->AccessibleIfMade(), nullptr);
}

}  // namespace
}  // namespace Kestrova::Testing
