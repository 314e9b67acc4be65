// SPDX-License-Identifier: MIT
// Keyboard input through the headless screen: key messages and their order, focus and tab order,
// push buttons on Space, Enter and Esc, mnemonics, Alt+F4 and the window menu, and the focus cue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kestrova/ui/Button.h>
#include <kestrova/core/FormReader.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/ui/PlatformClasses.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

class KeyboardTest : public HeadlessTest {
protected:
    void SetUp() override { Form = ShownForm(); }

    template <class T>
    T* Add(TWinControl* parent, int left, int top, const std::string& caption = {}) {
        auto* c = new T(Form);
        c->SetParent(parent);
        c->SetBounds(left, top, 60, 24);
        c->SetCaption(caption);
        return c;
    }

    // A key pressed and released, and the events handled.
    void Stroke(std::uint16_t key, std::uint8_t modifiers = 0) {
        Ws->KeyStroke(key, modifiers);
        App->ProcessMessages();
    }

    // The top-left pixel of the form's last picture under a control, as B, G, R.
    std::vector<std::uint8_t> PixelOf(const TControl& c, int x, int y) const {
        const THeadlessPicture& p = Ws->Window(Form->Handle())->Ordinary;
        const std::uint8_t* px = p.Pixel(c.Left() + x, c.Top() + y);
        return {px[0], px[1], px[2]};
    }

    TForm* Form = nullptr;
};

TEST_F(KeyboardTest, KeyMessagesCarryCodesFlagsAndTypedCodePoints) {
    auto* a = Add<TWinControl>(Form, 10, 10);
    a->SetFocus();
    std::vector<TMessage> log;
    auto previous = a->WindowProc;
    a->WindowProc = [&log, previous](TMessage& m) {
        if (m.Msg >= wmKeyDown && m.Msg <= wmSysChar) log.push_back(m);
        previous(m);
    };
    Ws->KeyDown('A', kmShift);
    Ws->KeyDown('A', kmShift, true);
    Ws->TypeText("\xC3\xA9\xE4\xB8\xAD");  // é, 中
    Ws->KeyUp('A', kmShift);
    Ws->KeyDown('X', kmAlt);
    Ws->TypeText("x", kmAlt);
    App->ProcessMessages();

    const std::uint32_t up = 1u | (1u << 30) | (1u << 31);
    const std::vector<std::vector<std::uint32_t>> expected = {
        {wmKeyDown, 'A', 1},
        {wmKeyDown, 'A', 1u | (1u << 30)},  // the auto-repeat: the key was already down
        {wmChar, 0xE9, 1},
        {wmChar, 0x4E2D, 1},
        {wmKeyUp, 'A', up},
        {wmSysKeyDown, 'X', 1u | (1u << 29)},
        {wmSysChar, 'x', 1},
    };
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].Msg, expected[i][0]) << i;
        EXPECT_EQ(log[i].WParam, expected[i][1]) << i;
        EXPECT_EQ(static_cast<std::uint32_t>(log[i].LParam), expected[i][2]) << i;
    }
}

TEST_F(KeyboardTest, EventsRunOnTheFocusedControlThenTheFormOrFormFirstWithKeyPreview) {
    auto* a = Add<TWinControl>(Form, 10, 10);
    a->SetFocus();
    std::vector<std::string> calls;
    std::string swallowAt;
    const auto watch = [&](TWinControl* c, const std::string& who) {
        c->OnKeyDown = [&, who](TObject*, std::uint16_t& key, TShiftState shift) {
            calls.push_back(who + " down " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
            if (swallowAt == who) key = 0;
        };
        c->OnKeyPress = [&, who](TObject*, char32_t& key) {
            calls.push_back(who + " press " + std::to_string(static_cast<int>(key)));
            if (swallowAt == who) key = 0;
        };
        c->OnKeyUp = [&, who](TObject*, std::uint16_t& key, TShiftState) {
            calls.push_back(who + " up " + std::to_string(key));
        };
    };
    watch(a, "a");
    watch(Form, "form");

    struct TCase {
        bool Preview;
        std::string Swallow;
        std::vector<std::string> Calls;
    };
    const TCase cases[] = {
        {false, "", {"a down 75 ctrl", "form down 75 ctrl", "a press 107", "form press 107", "a up 75", "form up 75"}},
        {true, "", {"form down 75 ctrl", "a down 75 ctrl", "form press 107", "a press 107", "form up 75", "a up 75"}},
        {false, "a", {"a down 75 ctrl", "a press 107", "a up 75", "form up 75"}},
        {true, "form", {"form down 75 ctrl", "form press 107", "form up 75", "a up 75"}},
    };
    for (const TCase& c : cases) {
        calls.clear();
        swallowAt = c.Swallow;
        Form->SetKeyPreview(c.Preview);
        Ws->KeyDown('K', kmCtrl);
        Ws->TypeText("k", kmCtrl);
        Ws->KeyUp('K', kmCtrl);
        App->ProcessMessages();
        EXPECT_EQ(calls, c.Calls) << "preview " << c.Preview << ", swallowed by '" << c.Swallow << "'";
    }

    // With no control focused the form hears each key once.
    Form->SetActiveControl(nullptr);
    calls.clear();
    swallowAt.clear();
    Ws->KeyStroke('Q');
    App->ProcessMessages();
    EXPECT_EQ(calls, (std::vector<std::string>{"form down 81", "form press 113", "form up 81"}));
}

TEST_F(KeyboardTest, TabWalksTheTabOrderSkippingWhatCannotTakeTheFocus) {
    auto* first = Add<TButton>(Form, 10, 10, "first");
    auto* panel = Add<TWinControl>(Form, 10, 40);  // no tab stop itself; its children are
    auto* inner = Add<TButton>(panel, 0, 0, "inner");
    auto* disabled = Add<TButton>(Form, 80, 10, "disabled");
    auto* hidden = Add<TButton>(Form, 150, 10, "hidden");
    auto* noStop = Add<TButton>(Form, 220, 10, "no stop");
    auto* last = Add<TButton>(Form, 10, 100, "last");
    disabled->SetEnabled(false);
    hidden->SetVisible(false);
    noStop->SetTabStop(false);
    // Numbered controls come first, by number; the unnumbered keep the order they were added in.
    last->SetTabOrder(0);
    panel->SetTabOrder(1);
    std::vector<TWinControl*> entered;
    for (TButton* b : {first, inner, last}) b->OnEnter = [&entered](TObject* s) { entered.push_back(static_cast<TWinControl*>(s)); };

    const struct {
        std::uint8_t Modifiers;
        TWinControl* Focus;
    } steps[] = {
        {0, last}, {0, inner}, {0, first}, {0, last},  // wraps around
        {kmShift, first}, {kmShift, inner}, {kmShift, last}, {kmShift, first},
    };
    for (const auto& step : steps) {
        Stroke(vkTab, step.Modifiers);
        EXPECT_EQ(Form->ActiveControl(), step.Focus) << (step.Focus != nullptr ? step.Focus->Caption() : "none");
    }
    EXPECT_EQ(entered, (std::vector<TWinControl*>{last, inner, first, last, first, inner, last, first}));

    // Ctrl+Tab is no traversal key; a form with no stop at all keeps its focus where it is.
    Stroke(vkTab, kmCtrl);
    EXPECT_EQ(Form->ActiveControl(), first);
    for (TButton* b : {first, inner, last}) b->SetEnabled(false);
    Stroke(vkTab);
    EXPECT_EQ(Form->ActiveControl(), first);
}

TEST_F(KeyboardTest, PressGivesTheFocusToTabStopsOnly) {
    auto* button = Add<TButton>(Form, 10, 10, "b");
    auto* plain = Add<TWinControl>(Form, 100, 10);
    Ws->Click(button->ClientToScreen({5, 5}));
    App->ProcessMessages();
    EXPECT_EQ(Form->ActiveControl(), button);
    Ws->Click(plain->ClientToScreen({5, 5}));
    App->ProcessMessages();
    EXPECT_EQ(Form->ActiveControl(), button) << "a control without TabStop takes no focus from a click";
}

TEST_F(KeyboardTest, ButtonIsPushedBySpaceAndClickedByEnterEscAndMnemonic) {
    auto* ok = Add<TButton>(Form, 10, 10, "&OK");
    auto* cancel = Add<TButton>(Form, 80, 10, "Cancel");
    auto* other = Add<TButton>(Form, 150, 10, "O&ther");
    auto* field = Add<TWinControl>(Form, 10, 50);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    std::vector<std::string> clicks;
    for (TButton* b : {ok, cancel, other}) b->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TButton*>(s)->Caption()); };

    // Space: the pushed face while held, the click on release.
    other->SetFocus();
    App->ProcessMessages();
    EXPECT_EQ(PixelOf(*other, 0, 0), (std::vector<std::uint8_t>{255, 255, 255})) << "raised: light top-left";
    Ws->KeyDown(vkSpace);
    App->ProcessMessages();
    EXPECT_EQ(PixelOf(*other, 0, 0), (std::vector<std::uint8_t>{0, 0, 0})) << "pushed: dark frame";
    EXPECT_TRUE(clicks.empty());
    Ws->KeyUp(vkSpace);
    App->ProcessMessages();
    EXPECT_EQ(clicks, std::vector<std::string>{"O&ther"});
    EXPECT_EQ(PixelOf(*other, 0, 0), (std::vector<std::uint8_t>{255, 255, 255}));

    struct TCase {
        const char* What;
        TWinControl* Focus;
        std::uint16_t Key;
        std::uint8_t Modifiers;
        std::vector<std::string> Clicks;
        TWinControl* FocusAfter;
    };
    const TCase cases[] = {
        {"Enter on a focused push button clicks it", other, vkReturn, 0, {"O&ther"}, other},
        {"Enter elsewhere clicks the Default button", field, vkReturn, 0, {"&OK"}, field},
        {"Esc clicks the Cancel button", field, vkEscape, 0, {"Cancel"}, field},
        {"Alt with a mnemonic focuses and clicks its button", field, 'T', kmAlt, {"O&ther"}, other},
        {"a mnemonic without Alt is an ordinary key", field, 'T', 0, {}, field},
        {"Space pushes nothing but a button", field, vkSpace, 0, {}, field},
    };
    for (const TCase& c : cases) {
        clicks.clear();
        c.Focus->SetFocus();
        Stroke(c.Key, c.Modifiers);
        EXPECT_EQ(clicks, c.Clicks) << c.What;
        EXPECT_EQ(Form->ActiveControl(), c.FocusAfter) << c.What;
    }

    // A disabled Default button is not clicked; Space released after the focus left clicks nothing.
    ok->SetEnabled(false);
    clicks.clear();
    field->SetFocus();
    Stroke(vkReturn);
    other->SetFocus();
    Ws->KeyDown(vkSpace);
    App->ProcessMessages();
    field->SetFocus();
    Ws->KeyUp(vkSpace);
    App->ProcessMessages();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KeyboardTest, AltF4ClosesAndAltSpaceAsksForTheWindowMenu) {
    TForm* second = App->CreateForm<TForm>();
    second->SetBounds(300, 50, 200, 100);
    second->Show();
    App->ProcessMessages();
    ASSERT_EQ(Ws->ActiveWindow(), second->Handle());

    Stroke(vkSpace, kmAlt);
    Stroke(vkF10, kmShift);
    ASSERT_EQ(Ws->WindowMenuRequests().size(), 2u);
    EXPECT_EQ(Ws->WindowMenuRequests()[0].first, second->Handle());
    EXPECT_EQ(Ws->WindowMenuRequests()[0].second, (TPoint{300, 50}));
    EXPECT_TRUE(second->Visible());

    bool asked = false;
    second->OnCloseQuery = [&asked](TObject*, bool&) { asked = true; };
    Stroke(vkF4, kmAlt);
    EXPECT_TRUE(asked) << "Alt+F4 closes as the window's close command does";
    EXPECT_FALSE(second->Visible());

    Ws->ActivateWindow(Form->Handle());
    App->ProcessMessages();
    Stroke(vkF4, kmAlt | kmCtrl);
    EXPECT_FALSE(App->Terminated()) << "Ctrl+Alt+F4 is not the close chord";
    Stroke(vkF4, kmAlt);
    EXPECT_TRUE(App->Terminated()) << "closing the main form ends the application";
}

TEST_F(KeyboardTest, FocusCueShowsOnlyAfterKeyboardUse) {
    auto* a = Add<TButton>(Form, 10, 10, "a");
    auto* b = Add<TButton>(Form, 80, 10, "b");
    a->SetFocus();
    App->ProcessMessages();
    // The cue is a dotted frame 4 pixels inside the face; (4, 4) is one of its dots.
    const std::vector<std::uint8_t> face = PixelOf(*a, 4, 4);
    EXPECT_FALSE(Form->FocusCuesShown());
    Ws->Click(b->ClientToScreen({30, 20}));
    App->ProcessMessages();
    EXPECT_EQ(Form->ActiveControl(), b);
    EXPECT_EQ(PixelOf(*b, 4, 4), face) << "a click shows no cue";

    Stroke(vkTab);
    EXPECT_TRUE(Form->FocusCuesShown());
    EXPECT_EQ(PixelOf(*a, 4, 4), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(PixelOf(*b, 4, 4), face) << "only the focused control shows it";
}

TEST_F(KeyboardTest, TabOrderTabStopKeyPreviewDefaultAndCancelAreStored) {
    const TClassRegistry registry = PlatformClassRegistry();
    TFormReader(registry).ReadComponentRes(*Form, R"(object Form1: TForm
  KeyPreview = True
  object B1: TButton
    Caption = 'x'
    TabOrder = 2
    TabStop = False
    Default = True
    Cancel = True
  end
  object W1: TWinControl
    TabOrder = 1
    TabStop = True
  end
end
)");
    auto* b = dynamic_cast<TButton*>(Form->FindComponent("B1"));
    auto* w = dynamic_cast<TWinControl*>(Form->FindComponent("W1"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Form->KeyPreview());
    EXPECT_EQ(b->TabOrder(), 2);
    EXPECT_FALSE(b->TabStop());
    EXPECT_TRUE(b->Default());
    EXPECT_TRUE(b->Cancel());
    EXPECT_EQ(w->TabOrder(), 1);
    EXPECT_TRUE(w->TabStop());

    // A new button stores none of them: its values are the defaults.
    const TClassInfo* info = registry.FindClass("TButton");
    ASSERT_NE(info, nullptr);
    TButton fresh(nullptr);
    for (const char* name : {"TabOrder", "TabStop", "Default", "Cancel"}) {
        const TPropertyInfo* p = info->FindProperty(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(p->IsDefault(fresh)) << name;
    }
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
