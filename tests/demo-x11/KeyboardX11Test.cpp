// SPDX-License-Identifier: MIT
// The keyboard on a real X server, driven with xdotool key strokes, without a window manager and
// with openbox: Tab and Shift+Tab, Space, Enter for the Default button, Alt mnemonics, typed text,
// the skinned demo form used from the keyboard, and Alt+F4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/controls/ControlClasses.h>
#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/ui/Button.h>
#include <kestrova/ui/Form.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

#include "tests/demo-x11/X11DeskFixture.h"

#include <X11/keysym.h>

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

class X11KeyboardTest : public X11DeskTest {
protected:
    // A shown form with three buttons, the last the Default one, active and ready for keys.
    TForm* FormWithButtons() {
        TForm* form = App->CreateForm<TForm>();
        form->SetBounds(100, 80, 320, 120);
        form->SetCaption("Keys");
        const char* captions[] = {"&One", "Two", "Th&ree"};
        for (int i = 0; i < 3; ++i) {
            auto* b = new TButton(form);
            b->SetParent(form);
            b->SetBounds(10 + 100 * i, 40, 90, 30);
            b->SetCaption(captions[i]);
            b->OnClick = [this](TObject* sender) { Clicks.push_back(static_cast<TButton*>(sender)->Caption()); };
            Buttons.push_back(b);
        }
        Buttons[2]->SetDefault(true);
        form->Show();
        EXPECT_TRUE(Until([&] { return form->Active() && Viewable(*form); }));
        return form;
    }
    // One xdotool key run, with messages handled while it goes on; the checks after it wait (with a
    // deadline) for what the keys should have done, since the last events may still be on their way.
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"key", "--delay", "20"};
        args.insert(args.end(), keys.begin(), keys.end());
        const pid_t pid = Session->XdotoolAsync(args);
        int status = -1;
        ASSERT_TRUE(Until([&] { return TXSession::XdotoolFinished(pid, status); }, 20000)) << "xdotool hangs";
        ASSERT_EQ(status, 0);
    }
    // Gives é a key of its own, as a layout with é would. Without one, xdotool lends é a spare key for
    // the stroke and takes it back right after, and the program, which reads a key's symbol only when
    // it handles the press, may find the key already taken back.
    void GiveEacuteAKey() {
        Display* d = Session->Probe();
        int first = 0, last = 0;
        XDisplayKeycodes(d, &first, &last);
        int perKey = 0;
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perKey);
        ASSERT_NE(map, nullptr);
        int spare = 0;
        for (int k = last; k >= first && spare == 0; --k) {
            const KeySym* syms = map + static_cast<std::ptrdiff_t>(k - first) * perKey;
            if (std::all_of(syms, syms + perKey, [](KeySym s) { return s == NoSymbol; })) spare = k;
        }
        XFree(map);
        ASSERT_NE(spare, 0) << "the server's keymap has no spare key";
        KeySym eacute[] = {XK_eacute, XK_Eacute};
        XChangeKeyboardMapping(d, spare, 2, eacute, 1);
        XSync(d, False);
    }
    // The form's pixels once two reads in a row agree.
    std::vector<std::uint32_t> SteadyPixels(TForm& form) {
        std::vector<std::uint32_t> last;
        const bool steady = Until([&] {
            std::vector<std::uint32_t> now = WindowPixels(form);
            const bool same = !now.empty() && now == last;
            last = std::move(now);
            return same;
        });
        EXPECT_TRUE(steady) << "the window's picture does not settle";
        return last;
    }

    std::vector<TButton*> Buttons;
    std::vector<std::string> Clicks;
};

TEST_P(X11KeyboardTest, TabSpaceEnterMnemonicsAndTextReachTheFocusedControl) {
    TForm* form = FormWithButtons();
    std::vector<std::uint16_t> downs;
    std::u32string typed;
    for (TButton* b : Buttons) {
        b->OnKeyDown = [&downs](TObject*, std::uint16_t& key, TShiftState) { downs.push_back(key); };
        b->OnKeyPress = [&typed](TObject*, char32_t& key) { typed.push_back(key); };
    }
    Keys({"Tab"});
    EXPECT_TRUE(Until([&] { return form->ActiveControl() == Buttons[0]; }));
    Keys({"Tab", "Tab"});
    EXPECT_TRUE(Until([&] { return form->ActiveControl() == Buttons[2]; }));
    Keys({"shift+Tab"});
    EXPECT_TRUE(Until([&] { return form->ActiveControl() == Buttons[1]; }));

    Keys({"space"});
    EXPECT_TRUE(Until([&] { return Clicks == std::vector<std::string>{"Two"}; }));
    Keys({"Return"});
    EXPECT_TRUE(Until([&] { return Clicks == std::vector<std::string>{"Two", "Two"}; }))
        << "a focused push button takes Enter";
    Keys({"alt+r"});
    EXPECT_TRUE(Until([&] { return Clicks.size() == 3; }));
    EXPECT_EQ(form->ActiveControl(), Buttons[2]);
    EXPECT_EQ(Clicks.back(), "Th&ree");

    downs.clear();
    typed.clear();
    GiveEacuteAKey();
    Keys({"a", "shift+b", "eacute", "Left", "F5"});
    EXPECT_TRUE(Until([&] { return !downs.empty() && downs.back() == static_cast<std::uint16_t>(vkF1 + 4); }));
    // Letters name their keys whatever the shift; é comes as text.
    ASSERT_GE(downs.size(), 4u);
    EXPECT_EQ(downs[0], 'A');
    EXPECT_NE(std::find(downs.begin(), downs.end(), 'B'), downs.end());
    EXPECT_NE(std::find(downs.begin(), downs.end(), vkLeft), downs.end());
    EXPECT_EQ(downs.back(), static_cast<std::uint16_t>(vkF1 + 4));
    EXPECT_EQ(typed, U"aB\u00E9");
}

TEST_P(X11KeyboardTest, SkinnedControlsFromTheKeyboardWithTheFocusCue) {
    TForm* form = App->CreateForm<TForm>();
    form->SetBounds(100, 80, 345, 287);
    auto* lib = form->Create<TKestrovaLib>();
    auto* skin = form->Create<TKestrovaForm>();
    skin->SetKLibrary(lib);
    lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
    auto* button = form->Create<TKestrovaButton>();
    auto* box = form->Create<TKestrovaCheckBox>();
    for (TKestrovaButton* c : {button, static_cast<TKestrovaButton*>(box)}) {
        c->SetParent(form);
        c->SetKestrovaForm(skin);
    }
    button->SetBounds(20, 20, 100, 30);
    button->SetText("Go");
    box->SetBounds(20, 70, 120, 20);
    box->SetText("Check");
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    ASSERT_TRUE(Until([&] { return form->Active() && Viewable(*form); }));
    // Switching to the layered window keeps the keyboard focus on the form.
    skin->Attach();
    ASSERT_TRUE(skin->Attached());
    ASSERT_TRUE(Until([&] { return form->Active() && Viewable(*form); }));
    const std::vector<std::uint32_t> before = SteadyPixels(*form);

    Keys({"Tab"});
    EXPECT_TRUE(Until([&] { return form->ActiveControl() == button; }));
    EXPECT_TRUE(Until([&] { return WindowPixels(*form) != before; })) << "the focus cue shows after the key";
    Keys({"space"});
    EXPECT_TRUE(Until([&] { return clicks == 1; }));
    Keys({"Tab", "space"});
    EXPECT_TRUE(Until([&] { return box->Checked(); }));
}

TEST_P(X11KeyboardTest, AltF4ClosesTheFormAndNoWindowMenuIsOffered) {
    TForm* form = FormWithButtons();
    // Neither a bare server nor openbox offers the window menu to clients.
    EXPECT_FALSE(X11->ShowWindowMenu(form->Handle(), TPoint{100, 80}));
    Keys({"alt+F4"});
    EXPECT_TRUE(Until([&] { return App->Terminated(); })) << "closing the main form ends the application";
}

INSTANTIATE_TEST_SUITE_P(Desks, X11KeyboardTest, ::testing::Values(TDesk::Bare, TDesk::Managed), DeskLabel);

}  // namespace
