// SPDX-License-Identifier: MIT
#include "kestrova/ui/msaa/MsaaBridge.h"

#include <new>

#include "kestrova/ui/msaa/MsaaAccessible.h"

namespace Kestrova::Platform {

std::unique_ptr<TMsaaBridge> TMsaaBridge::Start(TAccessibility& accessibility, TWindowSystem& windowSystem) {
    HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr) return nullptr;
    std::unique_ptr<TMsaaBridge> bridge(new TMsaaBridge(accessibility, windowSystem, wake));
    // Clients' calls must come through this thread's messages; in the multi-threaded apartment, which
    // the program may have joined first, they would come on COM's own threads.
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (FAILED(::CoGetApartmentType(&type, &qualifier)) || (type != APTTYPE_STA && type != APTTYPE_MAINSTA)) return nullptr;
    return bridge;
}

TMsaaBridge::TMsaaBridge(TAccessibility& accessibility, TWindowSystem& windowSystem, HANDLE wake)
    : FAccessibility(accessibility), FWindowSystem(windowSystem), FWake(wake) {
    // IDispatch is answered from the type library oleacc registers; without it only the vtable works.
    TComPtr<ITypeLib> library;
    if (SUCCEEDED(::LoadRegTypeLib(AccessibilityLibraryId, 1, 1, 0, library.Put())) ||
        SUCCEEDED(::LoadTypeLib(L"oleacc.dll", library.Put()))) {
        library->GetTypeInfoOfGuid(AccessibleIid, FTypeInfo.Put());
    }
    FWindowSystem.SetAccessibleObjectRequest([this](TWindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) {
        return ObjectRequest(window, wParam, lParam);
    });
}

TMsaaBridge::~TMsaaBridge() {
    FWindowSystem.SetAccessibleObjectRequest({});
    if (FListening) FAccessibility.RemoveListener(this);
    // Clients may hold objects longer than the bridge lives: they answer as stale from now on, and
    // the references other processes hold through COM are let go.
    const std::unordered_set<TMsaaAccessible*> live = std::move(FLive);
    FLive.clear();
    FObjects.clear();
    for (TMsaaAccessible* object : live) object->Disconnect();
    for (TMsaaAccessible* object : live) {
        // The last reference may go here; object is not touched afterwards.
        object->AddRef();
        ::CoDisconnectObject(object, 0);
        object->Release();
    }
    FTypeInfo.Reset();
    ::CloseHandle(FWake);
}

int TMsaaBridge::Descriptor() const {
    // A kernel handle keeps its value in 32 bits (the window system sign-extends it back).
    return static_cast<int>(reinterpret_cast<std::intptr_t>(FWake));
}

void TMsaaBridge::Serve() {
    std::vector<TPendingAction> pending;
    pending.swap(FPending);
    for (const TPendingAction& action : pending) {
        if (TAccessibleNode* node = FAccessibility.Find(action.Node)) node->DoAction(action.Action);
    }
}

void TMsaaBridge::QueueAction(TAccessibleNode& node, TAccessibleAction action) {
    FPending.push_back(TPendingAction{node.Id(), action});
    ::SetEvent(FWake);
}

HWND TMsaaBridge::NativeWindow(TAccessibleNode& node) const {
    TAccessibleNode* top = node.TopLevel();
    if (top == nullptr || top->Window() == NoWindow) return nullptr;
    return reinterpret_cast<HWND>(FWindowSystem.NativeHandle(top->Window()));
}

TScreenGrid TMsaaBridge::ScreenGridOf(TAccessibleNode& node) const {
    TAccessibleNode* top = node.TopLevel();
    HWND hwnd = NativeWindow(node);
    if (hwnd == nullptr) return TScreenGrid();
    const double scale = FWindowSystem.WindowScale(top->Window());
    // A form's bounds are its client area's, whose corner the system places on the device.
    POINT client{0, 0};
    if (scale == 1.0 || !::ClientToScreen(hwnd, &client)) return TScreenGrid();
    const TRect bounds = top->Bounds();
    return TScreenGrid(scale, TPoint{bounds.Left, bounds.Top}, TPoint{client.x, client.y});
}

std::optional<std::intptr_t> TMsaaBridge::ObjectRequest(TWindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) {
    // The object id is the low 32 bits of lParam, sign-extended or not.
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return std::nullopt;
    try {
        TAccessibleNode* form = nullptr;
        for (TAccessibleNode* node : FAccessibility.Windows())
            if (node->Window() == window) form = node;
        if (form == nullptr) return std::nullopt;
        // Someone reads the tree: from now on its events are translated.
        if (!FListening) {
            FAccessibility.AddListener(this);
            FListening = true;
        }
        TMsaaAccessible* object = ObjectFor(*form);
        const LRESULT result = ::LresultFromObject(AccessibleIid, static_cast<WPARAM>(wParam), object);
        object->Release();
        return static_cast<std::intptr_t>(result);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

TMsaaAccessible* TMsaaBridge::ObjectFor(TAccessibleNode& node) {
    if (auto it = FObjects.find(&node); it != FObjects.end()) {
        it->second->AddRef();
        return it->second;
    }
    // A COM object owns itself: its last Release deletes it.
    auto* object = new TMsaaAccessible(*this, node);
    try {
        FLive.insert(object);
        FObjects.emplace(&node, object);
    } catch (...) {
        FLive.erase(object);
        object->Disconnect();
        object->Release();
        throw;
    }
    return object;
}

void TMsaaBridge::Forget(TMsaaAccessible& object) {
    FLive.erase(&object);
    for (auto it = FObjects.begin(); it != FObjects.end(); ++it) {
        if (it->second == &object) {
            FObjects.erase(it);
            break;
        }
    }
}

void TMsaaBridge::AccessibleNodeDestroyed(TAccessibleNode& node) {
    auto it = FObjects.find(&node);
    if (it == FObjects.end()) return;
    it->second->DetachNode();
    FObjects.erase(it);
}

void TMsaaBridge::AccessibleEvent(const TAccessibleEvent& event) {
    TAccessibleNode* node = event.Node;
    HWND window = NativeWindow(*node);
    if (window == nullptr) return;
    // The window's own object is the client area's; any other node is named by its id negated, which
    // the client's accChild on that object resolves.
    const LONG self = node->Parent() == nullptr ? CHILDID_SELF : -static_cast<LONG>(node->Id());
    const auto send = [&](DWORD kind, LONG child) {
        if (::IsWinEventHookInstalled(kind)) ::NotifyWinEvent(kind, window, OBJID_CLIENT, child);
    };
    switch (event.Kind) {
        case TAccessibleEventKind::Focus: send(EVENT_OBJECT_FOCUS, self); break;
        case TAccessibleEventKind::StateChange:
            send(EVENT_OBJECT_STATECHANGE, self);
            if (event.State == asVisible) send(event.On ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, self);
            break;
        case TAccessibleEventKind::NameChange: send(EVENT_OBJECT_NAMECHANGE, self); break;
        case TAccessibleEventKind::DescriptionChange: send(EVENT_OBJECT_DESCRIPTIONCHANGE, self); break;
        case TAccessibleEventKind::ValueChange: send(EVENT_OBJECT_VALUECHANGE, self); break;
        case TAccessibleEventKind::ChildAdded:
        case TAccessibleEventKind::ChildRemoved: send(EVENT_OBJECT_REORDER, self); break;
        case TAccessibleEventKind::WindowShown: send(EVENT_OBJECT_SHOW, self); break;
        case TAccessibleEventKind::WindowHidden: send(EVENT_OBJECT_HIDE, self); break;
        case TAccessibleEventKind::Activate:
        case TAccessibleEventKind::Deactivate:
            // The system announces the foreground window itself; the focus event follows.
            break;
    }
}

}  // namespace Kestrova::Platform
