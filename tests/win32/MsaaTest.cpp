// SPDX-License-Identifier: MIT
// The MSAA bridge in the program's own process, on real Wine windows: nothing is listened to before
// a client asks; the client object and its children answer roles, states and child ids; actions run
// from the loop after the call; objects of destroyed nodes, and of a bridge that has gone, answer
// CO_E_OBJNOTCONNECTED without harm.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <kestrova/platform/win32/Win32WindowSystem.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Button.h>
#include <kestrova/ui/Form.h>
#include <kestrova/ui/Label.h>

#include "tests/win32/MsaaClient.h"

namespace {

using namespace Kestrova::Platform;

using KestrovaTest::Take;

VARIANT Child(LONG id) { return KestrovaTest::ChildId(id); }

class MsaaBridge : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server for Wine (DISPLAY)";
        App = std::make_unique<TApplication>(std::make_unique<TWin32WindowSystem>());
        Form = App->CreateForm<TForm>();
        Form->SetCaption("Mixer");
        Form->SetBounds(100, 100, 320, 200);
        Go = Form->Create<TButton>();
        Go->SetParent(Form);
        Go->SetCaption("&Go");
        Go->SetBounds(10, 10, 80, 30);
        Go->OnClick = [this](TObject*) { ++Clicks; };
        Off = Form->Create<TButton>();
        Off->SetParent(Form);
        Off->SetCaption("Off");
        Off->SetBounds(100, 10, 80, 30);
        Off->SetEnabled(false);
        Hidden = Form->Create<TButton>();
        Hidden->SetParent(Form);
        Hidden->SetCaption("Hidden");
        Hidden->SetBounds(190, 10, 80, 30);
        Hidden->Hide();
        Volume = Form->Create<TLabel>();
        Volume->SetParent(Form);
        Volume->SetCaption("Volume");
        Volume->SetBounds(10, 60, 80, 20);
        Form->Show();
        App->ProcessMessages();
    }
    void TearDown() override {
        if (Client != nullptr) Client->Release();
        App.reset();
    }

    HWND Window() { return reinterpret_cast<HWND>(App->WindowSystem().NativeHandle(Form->Handle())); }
    IAccessible* Ask() {
        IAccessible* a = nullptr;
        EXPECT_EQ(::AccessibleObjectFromWindow(Window(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(&a)),
                  S_OK);
        return a;
    }

    std::unique_ptr<TApplication> App;
    TForm* Form = nullptr;
    TButton* Go = nullptr;
    TButton* Off = nullptr;
    TButton* Hidden = nullptr;
    TLabel* Volume = nullptr;
    IAccessible* Client = nullptr;
    int Clicks = 0;
};

TEST_F(MsaaBridge, ListensOnlyOnceAClientAsksAndAnswersRolesStatesAndChildIds) {
    EXPECT_FALSE(App->Accessibility().Listening());
    Client = Ask();
    ASSERT_NE(Client, nullptr);
    EXPECT_TRUE(App->Accessibility().Listening());

    BSTR name = nullptr;
    EXPECT_EQ(Client->get_accName(Child(CHILDID_SELF), &name), S_OK);
    EXPECT_EQ(Take(name), L"Mixer");
    long count = 0;
    EXPECT_EQ(Client->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    struct TCase {
        LONG Id;
        const wchar_t* Name;
        LONG Role;
        LONG StateSet;
        LONG StateClear;
    };
    const TCase cases[] = {
        {1, L"Go", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE},
        {2, L"Off", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE},
        {3, L"Hidden", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_UNAVAILABLE},
        {4, L"Volume", ROLE_SYSTEM_STATICTEXT, 0, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE},
        // A node below the client object named by its id negated, as WinEvents name it.
        {-static_cast<LONG>(Go->Accessible().Id()), L"Go", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, 0},
    };
    for (const TCase& c : cases) {
        name = nullptr;
        EXPECT_EQ(Client->get_accName(Child(c.Id), &name), S_OK) << c.Id;
        EXPECT_EQ(Take(name), c.Name);
        VARIANT v;
        ASSERT_EQ(Client->get_accRole(Child(c.Id), &v), S_OK);
        EXPECT_EQ(v.lVal, c.Role) << c.Id;
        ASSERT_EQ(Client->get_accState(Child(c.Id), &v), S_OK);
        EXPECT_EQ(v.lVal & c.StateSet, c.StateSet) << c.Id;
        EXPECT_EQ(v.lVal & c.StateClear, 0) << c.Id;
    }
    // Ids that name nothing below the object.
    for (LONG id : {5L, -2147483647L - 1, -static_cast<LONG>(Form->Accessible().Id()) - 1000}) {
        name = nullptr;
        EXPECT_EQ(Client->get_accName(Child(id), &name), E_INVALIDARG) << id;
        EXPECT_EQ(name, nullptr);
    }
    VARIANT text;
    ::VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    name = nullptr;
    EXPECT_EQ(Client->get_accName(text, &name), E_INVALIDARG);

    // The button's location is its place on the screen, in the screen's pixels: at 192 DPI its
    // logical 10,10 80x30 covers twice as many device pixels from the window's corner.
    const int dpi = static_cast<int>(::GetDpiForWindow(Window()));
    if (const char* want = std::getenv("KESTROVA_TEST_DPI"); want != nullptr) {
        ASSERT_EQ(dpi, std::atoi(want)) << "the prefix did not take the DPI asked for";
    }
    ASSERT_EQ(dpi % USER_DEFAULT_SCREEN_DPI, 0);
    const int s = dpi / USER_DEFAULT_SCREEN_DPI;
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(Client->accLocation(&x, &y, &w, &h, Child(1)), S_OK);
    POINT origin{0, 0};
    ::ClientToScreen(Window(), &origin);
    EXPECT_EQ(x, origin.x + 10 * s);
    EXPECT_EQ(y, origin.y + 10 * s);
    EXPECT_EQ(w, 80 * s);
    EXPECT_EQ(h, 30 * s);
    VARIANT hit;
    // The button's last device pixel hits it, the one after does not.
    ASSERT_EQ(Client->accHitTest(origin.x + 90 * s, origin.y + 25 * s, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4) << "a point just right of the button is the window's own";
    ::VariantClear(&hit);
    ASSERT_EQ(Client->accHitTest(origin.x + 90 * s - 1, origin.y + 40 * s - 1, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    IAccessible* go = nullptr;
    ASSERT_EQ(hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&go)), S_OK);
    ::VariantClear(&hit);
    name = nullptr;
    go->get_accName(Child(CHILDID_SELF), &name);
    EXPECT_EQ(Take(name), L"Go");
    go->Release();
}

TEST_F(MsaaBridge, DefaultActionRunsFromTheLoopAfterTheCall) {
    Client = Ask();
    ASSERT_NE(Client, nullptr);
    EXPECT_EQ(Client->accDoDefaultAction(Child(1)), S_OK);
    EXPECT_EQ(Clicks, 0) << "the click waits for the loop";
    App->ProcessMessages();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Client->accDoDefaultAction(Child(2)), DISP_E_MEMBERNOTFOUND) << "a disabled button";
    EXPECT_EQ(Client->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND) << "the window has none";
    // The node goes before the loop comes round: the action is dropped.
    EXPECT_EQ(Client->accDoDefaultAction(Child(1)), S_OK);
    Go->Free();
    App->ProcessMessages();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(MsaaBridge, ObjectsOfDestroyedNodesAndOfAGoneBridgeAnswerNotConnected) {
    Client = Ask();
    ASSERT_NE(Client, nullptr);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(Client->get_accChild(Child(1), &dispatch), S_OK);
    IAccessible* go = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&go)), S_OK);
    dispatch->Release();

    Go->Free();
    BSTR name = nullptr;
    EXPECT_EQ(go->get_accName(Child(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(name, nullptr);
    long count = -1;
    EXPECT_EQ(go->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(go->accDoDefaultAction(Child(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
    IDispatch* parent = nullptr;
    EXPECT_EQ(go->get_accParent(&parent), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(Client->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    // A new object for the same place is a new node's; the stale one stays stale.
    ASSERT_EQ(Client->get_accChild(Child(1), &dispatch), S_OK);
    ASSERT_NE(dispatch, nullptr);
    name = nullptr;
    IAccessible* off = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&off)), S_OK);
    dispatch->Release();
    off->get_accName(Child(CHILDID_SELF), &name);
    EXPECT_EQ(Take(name), L"Off");

    // The application, its bridge and its forms go while the client holds objects.
    App.reset();
    EXPECT_EQ(Client->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(off->get_accName(Child(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
    VARIANT focus;
    EXPECT_EQ(Client->get_accFocus(&focus), CO_E_OBJNOTCONNECTED);
    off->Release();
    go->Release();
}

}  // namespace
