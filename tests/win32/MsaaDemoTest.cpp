// SPDX-License-Identifier: MIT
// The demo read and driven through MSAA from another process, as a screen reader would: the
// client object of its window (AccessibleObjectFromWindow), the tree below it with names, roles and
// states, locations, hit testing and navigation; default actions skin the form, toggle a check box,
// maximize and restore, and the skinned close button ends the program with status 0. Every step
// waits for what it needs with a deadline.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kestrova/gfx/win32/ComPtr.h"
#include "tests/win32/DemoProcess.h"
#include "tests/win32/MsaaClient.h"

namespace {

using Kestrova::Platform::TComPtr;
using namespace KestrovaTest;

VARIANT Self() { return ChildId(CHILDID_SELF); }

std::wstring Name(IAccessible* a) {
    BSTR s = nullptr;
    a->get_accName(Self(), &s);
    return Take(s);
}

LONG IntProperty(IAccessible* a, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
    VARIANT v;
    ::VariantInit(&v);
    if (FAILED((a->*get)(Self(), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}

LONG Role(IAccessible* a) { return IntProperty(a, &IAccessible::get_accRole); }
LONG State(IAccessible* a) { return IntProperty(a, &IAccessible::get_accState); }

RECT Location(IAccessible* a) {
    long x = 0, y = 0, w = 0, h = 0;
    a->accLocation(&x, &y, &w, &h, Self());
    return RECT{x, y, x + w, y + h};
}

// A VARIANT that names an object (VT_DISPATCH) as its IAccessible; none for anything else.
TComPtr<IAccessible> FromVariant(VARIANT& v) {
    TComPtr<IAccessible> a;
    if (v.vt == VT_DISPATCH && v.pdispVal != nullptr) v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(a.Put()));
    ::VariantClear(&v);
    return a;
}

std::vector<TComPtr<IAccessible>> Children(IAccessible* a) {
    std::vector<TComPtr<IAccessible>> out;
    long count = 0;
    if (FAILED(a->get_accChildCount(&count))) return out;
    for (long i = 1; i <= count; ++i) {
        const VARIANT id = ChildId(i);
        TComPtr<IDispatch> child;
        TComPtr<IAccessible> node;
        if (SUCCEEDED(a->get_accChild(id, child.Put())) && child) child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(node.Put()));
        out.push_back(std::move(node));
    }
    return out;
}

TComPtr<IAccessible> ByName(IAccessible* parent, const std::wstring& name) {
    for (TComPtr<IAccessible>& child : Children(parent))
        if (child && Name(child.Get()) == name) return std::move(child);
    return {};
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// The tree as text, for failure messages.
std::string Describe(IAccessible* a) {
    std::string out;
    for (TComPtr<IAccessible>& child : Children(a)) {
        if (!child) {
            out += "  (no object)\n";
            continue;
        }
        out += "  " + Narrow(Name(child.Get())) + " role " + std::to_string(Role(child.Get())) + " state " +
               std::to_string(State(child.Get())) + "\n";
    }
    return out;
}

// The WinEvents the demo sends, as an out-of-context hook on this thread receives them.
struct TWinEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
};
std::vector<TWinEvent> GEvents;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    GEvents.push_back(TWinEvent{event, hwnd, object, child});
}

struct TCom {
    TCom() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~TCom() { ::CoUninitialize(); }
};

TEST(MsaaDemo, AClientReadsTheTreeTogglesACheckBoxAndClosesTheDemo) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "needs an X server for Wine (DISPLAY): scripts/test-windows.sh starts Xvfb";
    TCom com;
    const TDemoProcess demo;
    ASSERT_TRUE(demo.Started());
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent,
                                           demo.Id(), 0, WINEVENT_OUTOFCONTEXT);
    struct THook {
        HWINEVENTHOOK H;
        ~THook() {
            if (H != nullptr) ::UnhookWinEvent(H);
        }
    } hookGuard{hook};

    const HWND plain = demo.WaitForWindow();
    ASSERT_NE(plain, nullptr);

    // The window's client object is the library's once its loop runs: a client area named by the
    // caption, with the form's controls below it.
    TComPtr<IAccessible> form;
    ASSERT_TRUE(WaitFor([&] {
        form.Reset();
        if (FAILED(::AccessibleObjectFromWindow(plain, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                reinterpret_cast<void**>(form.Put()))) || !form)
            return false;
        long count = 0;
        return SUCCEEDED(form->get_accChildCount(&count)) && count == 13;
    })) << "no client object with the form's controls";
    EXPECT_EQ(Role(form.Get()), ROLE_SYSTEM_CLIENT);
    EXPECT_TRUE(WaitFor([&] {
        const std::wstring before = Title(plain);
        const std::wstring name = Name(form.Get());
        return !name.empty() && name == before && Title(plain) == before;
    })) << "the form's name is its caption";
    EXPECT_NE(State(form.Get()) & STATE_SYSTEM_FOCUSABLE, 0);

    TComPtr<IAccessible> enable = ByName(form.Get(), L"Enable KestrovaLib");
    ASSERT_TRUE(enable) << Describe(form.Get());
    EXPECT_EQ(Role(enable.Get()), ROLE_SYSTEM_PUSHBUTTON);
    BSTR text = nullptr;
    EXPECT_EQ(enable->get_accDefaultAction(Self(), &text), S_OK);
    EXPECT_EQ(Take(text), L"Press");

    // Its default action skins the form: the frame's system buttons come first among its children.
    ASSERT_EQ(enable->accDoDefaultAction(Self()), S_OK);
    std::vector<std::wstring> names;
    ASSERT_TRUE(WaitFor([&] {
        names.clear();
        for (TComPtr<IAccessible>& child : Children(form.Get())) names.push_back(child ? Name(child.Get()) : L"?");
        return names.size() >= 3 && names[0] == L"Close" && names[1] == L"Minimize" && names[2] == L"Maximize";
    })) << Describe(form.Get());
    const HWND skinned = demo.WaitForWindow([](HWND w) { return (::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; });
    ASSERT_NE(skinned, nullptr);

    // Every child, in order: role, whether it is unavailable, whether it is checked.
    struct TExpected {
        const wchar_t* Name;
        LONG Role;
        bool Unavailable;
        bool Checked;
    };
    const TExpected expected[] = {
        {L"Close", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {L"Minimize", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {L"Maximize", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {L"Disable KestrovaLib", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {nullptr, ROLE_SYSTEM_PROGRESSBAR, false, false},
        {L"Button1", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {L"Button2", ROLE_SYSTEM_PUSHBUTTON, false, false},
        {L"Button2", ROLE_SYSTEM_PUSHBUTTON, true, false},
        {L"CheckBox1", ROLE_SYSTEM_CHECKBUTTON, false, false},
        {L"CheckBox2", ROLE_SYSTEM_CHECKBUTTON, false, false},
        {L"CheckBox3", ROLE_SYSTEM_CHECKBUTTON, true, false},
        {L"CheckBox4", ROLE_SYSTEM_CHECKBUTTON, true, true},
        {L"RadioBox1", ROLE_SYSTEM_RADIOBUTTON, false, true},
        {L"RadioBox2", ROLE_SYSTEM_RADIOBUTTON, false, false},
        {L"RadioBox3", ROLE_SYSTEM_RADIOBUTTON, true, false},
        {L"RadioBox4", ROLE_SYSTEM_RADIOBUTTON, true, false},
    };
    std::vector<TComPtr<IAccessible>> children = Children(form.Get());
    ASSERT_EQ(children.size(), std::size(expected)) << Describe(form.Get());
    RECT frame{};
    ::GetWindowRect(skinned, &frame);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TExpected& e = expected[i];
        IAccessible* child = children[i].Get();
        ASSERT_NE(child, nullptr) << i;
        if (e.Name != nullptr) {
            EXPECT_EQ(Name(child), e.Name) << i;
        }
        EXPECT_EQ(Role(child), e.Role) << Narrow(Name(child));
        const LONG state = State(child);
        EXPECT_EQ((state & STATE_SYSTEM_UNAVAILABLE) != 0, e.Unavailable) << Narrow(Name(child));
        EXPECT_EQ((state & STATE_SYSTEM_CHECKED) != 0, e.Checked) << Narrow(Name(child));
        EXPECT_EQ(state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN), 0) << Narrow(Name(child));
        // Every child lies inside the window, in screen pixels.
        const RECT r = Location(child);
        EXPECT_TRUE(r.left >= frame.left && r.top >= frame.top && r.right <= frame.right && r.bottom <= frame.bottom &&
                    r.right > r.left && r.bottom > r.top)
            << Narrow(Name(child)) << " at " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
    // The close button: 28 x 20 at (width - 34, 6) of the default skin's frame.
    EXPECT_EQ(Location(children[0].Get()).left, frame.right - 34);
    EXPECT_EQ(Location(children[0].Get()).top, frame.top + 6);

    // The progress bar's value is its percentage, and the timer moves it.
    IAccessible* bar = children[4].Get();
    BSTR first = nullptr;
    ASSERT_EQ(bar->get_accValue(Self(), &first), S_OK);
    const std::wstring value = Take(first);
    EXPECT_EQ(value.back(), L'%');
    EXPECT_TRUE(WaitFor([&] {
        BSTR now = nullptr;
        bar->get_accValue(Self(), &now);
        return Take(now) != value;
    }));

    // Hit testing finds the control under a point; navigation walks the children.
    IAccessible* box = children[8].Get();
    const RECT boxRect = Location(box);
    VARIANT hit;
    ::VariantInit(&hit);
    ASSERT_EQ(form->accHitTest((boxRect.left + boxRect.right) / 2, (boxRect.top + boxRect.bottom) / 2, &hit), S_OK);
    TComPtr<IAccessible> hitBox = FromVariant(hit);
    ASSERT_TRUE(hitBox);
    EXPECT_EQ(Name(hitBox.Get()), L"CheckBox1");
    VARIANT next;
    ::VariantInit(&next);
    ASSERT_EQ(box->accNavigate(NAVDIR_NEXT, Self(), &next), S_OK);
    TComPtr<IAccessible> nextBox = FromVariant(next);
    ASSERT_TRUE(nextBox);
    EXPECT_EQ(Name(nextBox.Get()), L"CheckBox2");
    ASSERT_EQ(form->accNavigate(NAVDIR_FIRSTCHILD, Self(), &next), S_OK);
    TComPtr<IAccessible> firstChild = FromVariant(next);
    ASSERT_TRUE(firstChild);
    EXPECT_EQ(Name(firstChild.Get()), L"Close");

    // Toggling the check box through its default action checks it, and says so.
    text = nullptr;
    EXPECT_EQ(box->get_accDefaultAction(Self(), &text), S_OK);
    EXPECT_EQ(Take(text), L"Check");
    GEvents.clear();
    ASSERT_EQ(box->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitFor([&] { return (State(box) & STATE_SYSTEM_CHECKED) != 0; }));
    text = nullptr;
    EXPECT_EQ(box->get_accDefaultAction(Self(), &text), S_OK);
    EXPECT_EQ(Take(text), L"Uncheck");
    // The state change comes as a WinEvent whose child id the window's client object resolves.
    TComPtr<IAccessible> changed;
    EXPECT_TRUE(WaitFor([&] {
        for (const TWinEvent& e : GEvents) {
            if (e.Event != EVENT_OBJECT_STATECHANGE || e.Object != OBJID_CLIENT) continue;
            VARIANT child;
            changed.Reset();
            if (SUCCEEDED(::AccessibleObjectFromEvent(e.Window, static_cast<DWORD>(e.Object), static_cast<DWORD>(e.Child),
                                                      changed.Put(), &child)) &&
                changed && child.vt == VT_I4 && Name(changed.Get()) == L"CheckBox1")
                return true;
        }
        return false;
    })) << GEvents.size() << " events";

    // Maximized, the maximize button is named "Restore"; restored, "Maximize" again.
    IAccessible* maximize = children[2].Get();
    ASSERT_EQ(maximize->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitFor([&] { return Name(maximize) == L"Restore"; }));
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(skinned) != FALSE; }));
    ASSERT_EQ(maximize->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitFor([&] { return Name(maximize) == L"Maximize"; }));

    // A disabled control offers no action.
    EXPECT_EQ(children[10]->accDoDefaultAction(Self()), DISP_E_MEMBERNOTFOUND);

    // The close button ends the program normally.
    children.clear();
    hitBox.Reset();
    firstChild.Reset();
    nextBox.Reset();
    changed.Reset();
    TComPtr<IAccessible> close = ByName(form.Get(), L"Close");
    ASSERT_TRUE(close);
    ASSERT_EQ(close->accDoDefaultAction(Self()), S_OK);
    ASSERT_TRUE(WaitFor([&] { return ::WaitForSingleObject(demo.Handle(), 0) == WAIT_OBJECT_0; }));
    EXPECT_EQ(demo.ExitStatus(), 0u);
    // The objects the client still holds answer for nothing now, without harm.
    long count = 0;
    EXPECT_TRUE(FAILED(form->get_accChildCount(&count)));
}

}  // namespace
