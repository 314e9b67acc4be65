// SPDX-License-Identifier: MIT
#include "kestrova/ui/msaa/MsaaAccessible.h"

#include <new>
#include <string>

#include <kestrova/ui/Accessible.h>

#include "kestrova/ui/msaa/MsaaBridge.h"

namespace Kestrova::Platform {

namespace {

// MSAA's role for each of the tree's roles. A form's node is its window's client area.
LONG MsaaRole(TAccessibleRole role) {
    // There is no default case, so a compiler that checks enum switches can point out a role added
    // later. arUnknown, and a value outside the list, end at the return below.
    switch (role) {
        case arWindow: return ROLE_SYSTEM_CLIENT;
        case arPanel: return ROLE_SYSTEM_PANE;
        case arPushButton: return ROLE_SYSTEM_PUSHBUTTON;
        case arCheckBox: return ROLE_SYSTEM_CHECKBUTTON;
        case arRadioButton: return ROLE_SYSTEM_RADIOBUTTON;
        case arProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
        case arLabel: return ROLE_SYSTEM_STATICTEXT;
        case arUnknown: break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// MSAA flags the exceptions, so enabled, visible and showing set bits by their absence, while the
// other states map straight across. An empty set gives UNAVAILABLE and INVISIBLE; a node that is
// enabled, visible, showing and focusable gives FOCUSABLE alone.
LONG MsaaState(const TAccessibleStates states) {
    LONG bits = 0;
    if (!states.Contains(asEnabled)) bits |= STATE_SYSTEM_UNAVAILABLE;
    // Invisible wins over offscreen: a hidden node is not showing either, yet gets only the first
    // bit.
    if (!states.Contains(asVisible)) bits |= STATE_SYSTEM_INVISIBLE;
    else if (!states.Contains(asShowing)) bits |= STATE_SYSTEM_OFFSCREEN;
    if (states.Contains(asFocusable)) bits |= STATE_SYSTEM_FOCUSABLE;
    if (states.Contains(asFocused)) bits |= STATE_SYSTEM_FOCUSED;
    if (states.Contains(asChecked)) bits |= STATE_SYSTEM_CHECKED;
    if (states.Contains(asPressed)) bits |= STATE_SYSTEM_PRESSED;
    if (states.Contains(asDefault)) bits |= STATE_SYSTEM_DEFAULT;
    if (states.Contains(asSizeable)) bits |= STATE_SYSTEM_SIZEABLE;
    return bits;
}

// An action as Windows' own controls name it for accDefaultAction.
std::string ActionText(TAccessibleAction action, const TAccessibleStates states) {
    switch (action) {
        case aaPress: return "Press";
        // The text tells what the action will do next, not the present state, so a checked box
        // answers "Uncheck".
        case aaToggle: return states.Contains(asChecked) ? "Uncheck" : "Check";
        case aaClose: return "Close";
        case aaMinimize: return "Minimize";
        case aaMaximize: return "Maximize";
        case aaRestore: return "Restore";
    }
    // Reached only by a value outside the list; PutString turns the empty text into S_FALSE.
    return {};
}

// A string for the client: S_FALSE and no string when there is none.
HRESULT PutString(const std::string& utf8, BSTR* out) {
    // Handled first because MultiByteToWideChar treats a zero length as an error. The S_FALSE
    // exits leave out untouched, so callers must have set it to null before.
    if (utf8.empty()) return S_FALSE;
    // This first call only measures. The byte length is given explicitly, so the count has no
    // terminator in it, and SysAllocStringLen adds its own: a two-byte "é" needs a length of 1.
    // The second call fills the BSTR, which the client then owns.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return S_FALSE;
    *out = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (*out == nullptr) return E_OUTOFMEMORY;
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), *out, length);
    return S_OK;
}

// Runs a call, turning what the tree throws into the COM error that says so.
template <class F>
HRESULT Guarded(F&& call) noexcept {
    // No C++ exception may cross the COM boundary into the client, and since the function is
    // noexcept, one that got past these handlers would end the program.
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// True when node lies below (or is) ancestor.
bool Within(const TAccessibleNode* node, const TAccessibleNode* ancestor) {
    // Climbs the parent links, so the cost is the depth of node, not the size of the tree. A null
    // node gives false.
    for (; node != nullptr; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

// The node below (or at) node that holds the keyboard focus, or null.
TAccessibleNode* FocusedWithin(TAccessibleNode& node) {
    // Children are asked before the node itself, so when a container and something inside it both
    // report focus, the deeper one is returned.
    for (int i = 0, n = node.ChildCount(); i < n; ++i) {
        if (TAccessibleNode* child = node.Child(i))
            if (TAccessibleNode* focused = FocusedWithin(*child)) return focused;
    }
    return node.States().Contains(asFocused) ? &node : nullptr;
}

}  // namespace

// ---- IUnknown and IDispatch -----------------------------------------------------------------------

HRESULT TMsaaAccessible::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    // All three interfaces lie on one inheritance line, so a single pointer serves them, and
    // asking for IUnknown gives the same address each time, as COM identity demands.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, AccessibleIid)) {
        *object = static_cast<IAccessible*>(this);
        // The pointer handed out carries its own reference, which the client must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// A plain increment, not an interlocked one: the count relies on the object staying in its
// single-threaded apartment.
ULONG TMsaaAccessible::AddRef() { return ++FReferences; }

ULONG TMsaaAccessible::Release() {
    // Kept in a local because the member no longer exists after the delete below.
    const ULONG left = --FReferences;
    if (left == 0) {
        // The bridge is told while the object is still whole. After Disconnect there is no bridge
        // left to tell, and the object simply deletes itself.
        if (FBridge != nullptr) FBridge->Forget(*this);
        delete this;
    }
    return left;
}

// A disconnected object still succeeds here, with a count of 0, unlike the other IDispatch
// methods, which answer CO_E_OBJNOTCONNECTED.
HRESULT TMsaaAccessible::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = FBridge != nullptr && FBridge->TypeInfo() != nullptr ? 1 : 0;
    return S_OK;
}

HRESULT TMsaaAccessible::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    // There is one type description at most, so 0 is the only valid index.
    if (index != 0 || FBridge->TypeInfo() == nullptr) return DISP_E_BADINDEX;
    *info = FBridge->TypeInfo();
    (*info)->AddRef();
    return S_OK;
}

HRESULT TMsaaAccessible::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    if (FBridge->TypeInfo() == nullptr) return E_NOTIMPL;
    return ::DispGetIDsOfNames(FBridge->TypeInfo(), names, count, ids);
}

HRESULT TMsaaAccessible::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argumentError) {
    if (FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    if (FBridge->TypeInfo() == nullptr) return E_NOTIMPL;
    // DispInvoke unpacks the arguments and calls back through this object's own vtable, so
    // late-bound clients end up in the same methods as direct ones. The pointer must be the
    // IAccessible one, since its vtable is what the type info describes.
    return ::DispInvoke(static_cast<IAccessible*>(this), FBridge->TypeInfo(), id, flags, params, result, exception,
                        argumentError);
}

// ---- the tree -------------------------------------------------------------------------------------

HRESULT TMsaaAccessible::Resolve(const VARIANT& child, TAccessibleNode*& node) const {
    // Cleared first, so that each error exit leaves the caller with null.
    node = nullptr;
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    LONG id = 0;
    // An empty variant leaves id at 0 and so means the object itself. Other types, such as VT_I2,
    // are refused rather than converted.
    if (child.vt == VT_I4) id = child.lVal;
    else if (child.vt == VT_INT) id = child.intVal;
    else if (child.vt != VT_EMPTY) return E_INVALIDARG;
    // The sign picks the lookup: 0 is this node, 3 is Child(2), and -7 is the node the bridge
    // knows under id 7. The smallest LONG is left out because negating it would overflow; node
    // then stays null and the id is refused.
    if (id == CHILDID_SELF) node = FNode;
    else if (id > 0) node = FNode->Child(static_cast<int>(id - 1));
    else if (id != LONG{-2147483647 - 1}) node = FBridge->Find(static_cast<std::uint32_t>(-id));
    // Find searches the whole bridge, so a negative id may name a node elsewhere in the tree; the
    // parent walk rejects it. Positive ids need no such check, being children already.
    if (node == nullptr || (id < 0 && !Within(node, FNode))) {
        node = nullptr;
        return E_INVALIDARG;
    }
    return S_OK;
}

template <class F>
HRESULT TMsaaAccessible::OnNode(const VARIANT& child, F&& call) const noexcept {
    // Resolve runs inside the guard too, so an exception from the lookup is also turned into an
    // error code. The call runs only with a non-null node; on failure the out parameters keep what
    // the method put there beforehand, which is why each method clears them first.
    return Guarded([&]() -> HRESULT {
        TAccessibleNode* node = nullptr;
        if (const HRESULT hr = Resolve(child, node); FAILED(hr)) return hr;
        return call(node);
    });
}

HRESULT TMsaaAccessible::Reference(TAccessibleNode* node, VARIANT* result) const {
    // A success code with the variant left as the caller initialised it, VT_EMPTY, is how "no such
    // node" is told. Callers must therefore run VariantInit first.
    if (node == nullptr) return S_FALSE;
    if (node == FNode) {
        result->vt = VT_I4;
        result->lVal = CHILDID_SELF;
        return S_OK;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = FBridge->ObjectFor(*node);
    return S_OK;
}

HRESULT TMsaaAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    // Without a child id there is no Resolve to catch a stale object, so the methods that work on
    // FNode directly test for it themselves.
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    return Guarded([&]() -> HRESULT {
        if (TAccessibleNode* node = FNode->Parent()) {
            *parent = FBridge->ObjectFor(*node);
            return S_OK;
        }
        // A form's client area lies in its window, which the system describes.
        HWND window = FBridge->NativeWindow(*FNode);
        if (window == nullptr) return S_FALSE;
        // OBJID_WINDOW asks for the system's object for the whole window, not its client area,
        // which would lead back to this node.
        return ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                            reinterpret_cast<void**>(parent));
    });
}

HRESULT TMsaaAccessible::get_accChildCount(long* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    return Guarded([&]() -> HRESULT {
        *count = FNode->ChildCount();
        return S_OK;
    });
}

HRESULT TMsaaAccessible::get_accChild(VARIANT child, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Each child is given as a full object, and CHILDID_SELF yields the object for this node.
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        *object = FBridge->ObjectFor(*node);
        return S_OK;
    });
}

HRESULT TMsaaAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        return PutString(node->Name(), name);
    });
}

HRESULT TMsaaAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        TAccessibleValue v;
        // A node without a value gets an error, which keeps it distinct from one whose value has
        // no text and is written as a number below.
        if (!node->Value(v)) return DISP_E_MEMBERNOTFOUND;
        if (v.Text.empty()) {
            // The number as the element's own units give it, without trailing zeros.
            std::string text = std::to_string(v.Current);
            // std::to_string writes six decimals, so 0.25 goes from "0.250000" to "0.25". For 100,
            // "100.000000" becomes "100.": the point stops the erasing before the zeros of the
            // whole part, and the next line drops it.
            text.erase(text.find_last_not_of('0') + 1);
            if (!text.empty() && text.back() == '.') text.pop_back();
            v.Text = text;
        }
        return PutString(v.Text, value);
    });
}

HRESULT TMsaaAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) return E_POINTER;
    *description = nullptr;
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        return PutString(node->Description(), description);
    });
}

HRESULT TMsaaAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_POINTER;
    ::VariantInit(role);
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        role->vt = VT_I4;
        role->lVal = MsaaRole(node->Role());
        return S_OK;
    });
}

HRESULT TMsaaAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_POINTER;
    ::VariantInit(state);
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        state->vt = VT_I4;
        state->lVal = MsaaState(node->States());
        return S_OK;
    });
}

// Goes through OnNode although there is no text to give, so that a stale object or a bad child id
// still gets its own error instead of S_FALSE. The help topic and shortcut methods do the same.
HRESULT TMsaaAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (help == nullptr) return E_POINTER;
    *help = nullptr;
    // Nothing to tell, of any node below this one.
    return OnNode(child, [](TAccessibleNode*) { return S_FALSE; });
}

HRESULT TMsaaAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    if (file == nullptr || topic == nullptr) return E_POINTER;
    *file = nullptr;
    *topic = -1;
    // Nothing to tell, of any node below this one.
    return OnNode(child, [](TAccessibleNode*) { return S_FALSE; });
}

HRESULT TMsaaAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    // Nothing to tell, of any node below this one.
    return OnNode(child, [](TAccessibleNode*) { return S_FALSE; });
}

HRESULT TMsaaAccessible::get_accFocus(VARIANT* focus) {
    if (focus == nullptr) return E_POINTER;
    ::VariantInit(focus);
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    // The search covers this node and what lies below it. Focus elsewhere gives S_FALSE and an
    // empty variant; focus on this very node gives CHILDID_SELF.
    return Guarded([&]() -> HRESULT { return Reference(FocusedWithin(*FNode), focus); });
}

HRESULT TMsaaAccessible::get_accSelection(VARIANT* selection) {
    if (selection == nullptr) return E_POINTER;
    ::VariantInit(selection);
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    // Selection is not offered at all, but a stale object is reported first, as elsewhere.
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TMsaaAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        // A window's client area has no default action: closing it is the close button's.
        const std::vector<TAccessibleAction> actions = node->Actions();
        // The emptiness test must come before front(), which is undefined on an empty vector. The
        // first action counts as the default one, and accDoDefaultAction has to pick the same, or
        // clients would announce one thing and run another.
        if (node->Role() == arWindow || actions.empty()) return DISP_E_MEMBERNOTFOUND;
        return PutString(ActionText(actions.front(), node->States()), action);
    });
}

HRESULT TMsaaAccessible::accSelect(long flags, VARIANT child) {
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        // Compared for equality, not as a bit test: taking focus combined with a selection flag is
        // refused as a whole.
        if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
        // A refused focus is S_FALSE, still a success code, so clients must look at the exact
        // value.
        return node->GrabFocus() ? S_OK : S_FALSE;
    });
}

HRESULT TMsaaAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        // The bounds are converted as a rectangle first and the size taken afterwards, so width
        // and height are in screen units too: edges at 100 and 180 give a width of 80.
        const TRect r = FBridge->ScreenGridOf(*node).ToScreen(node->Bounds());
        *left = r.Left;
        *top = r.Top;
        *width = r.Right - r.Left;
        *height = r.Bottom - r.Top;
        return S_OK;
    });
}

HRESULT TMsaaAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (end == nullptr) return E_POINTER;
    ::VariantInit(end);
    return OnNode(start, [&](TAccessibleNode* node) -> HRESULT {
        TAccessibleNode* target = nullptr;
        switch (direction) {
            // Indexes are passed on unchecked; the last child of a childless node asks for
            // Child(-1). A null target becomes S_FALSE in Reference.
            case NAVDIR_FIRSTCHILD: target = node->Child(0); break;
            case NAVDIR_LASTCHILD: target = node->Child(node->ChildCount() - 1); break;
            case NAVDIR_NEXT:
            case NAVDIR_PREVIOUS: {
                // A form's own siblings are the system's to give.
                TAccessibleNode* parent = node->Parent();
                if (parent == nullptr) return S_FALSE;
                // Goes by tree order, not by position on screen: from index 2, next is Child(3)
                // and previous is Child(1). Starting at CHILDID_SELF this leaves the object's own
                // subtree, which Resolve would not allow for a child id.
                target = parent->Child(node->IndexInParent() + (direction == NAVDIR_NEXT ? 1 : -1));
                break;
            }
            case NAVDIR_UP:
            case NAVDIR_DOWN:
            case NAVDIR_LEFT:
            // The spatial directions are known but not offered, so they are told apart from a
            // direction that MSAA does not define.
            case NAVDIR_RIGHT: return E_NOTIMPL;
            default: return E_INVALIDARG;
        }
        return Reference(target, end);
    });
}

HRESULT TMsaaAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    ::VariantInit(child);
    if (FNode == nullptr || FBridge == nullptr) return CO_E_OBJNOTCONNECTED;
    // The reverse of accLocation: the screen point is brought into the tree's coordinates before
    // the search. A miss gives S_FALSE, and a hit on this node itself gives CHILDID_SELF.
    return Guarded([&]() -> HRESULT { return Reference(FNode->ChildAtPoint(FBridge->ScreenGridOf(*FNode).FromScreen(TPoint{x, y})), child); });
}

HRESULT TMsaaAccessible::accDoDefaultAction(VARIANT child) {
    return OnNode(child, [&](TAccessibleNode* node) -> HRESULT {
        const std::vector<TAccessibleAction> actions = node->Actions();
        // A disabled node is refused here, although get_accDefaultAction still names its action.
        if (node->Role() == arWindow || actions.empty() || !node->States().Contains(asEnabled)) return DISP_E_MEMBERNOTFOUND;
        // Carried out once this call is answered: the action may end the program.
        FBridge->QueueAction(*node, actions.front());
        // Success means that the action is queued, not that it has run; a client reading the state
        // straight away may still see the old one.
        return S_OK;
    });
}

// Names are read-only for clients. The child id is not looked at, so a bad one gets the same
// answer as a good one.
HRESULT TMsaaAccessible::put_accName(VARIANT, BSTR) {
    return FNode == nullptr || FBridge == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
}

// Read-only as well, even for a node whose value get_accValue can read.
HRESULT TMsaaAccessible::put_accValue(VARIANT, BSTR) {
    return FNode == nullptr || FBridge == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
}

}  // namespace Kestrova::Platform
