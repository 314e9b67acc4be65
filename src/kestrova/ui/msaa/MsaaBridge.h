// SPDX-License-Identifier: MIT
// TMsaaBridge: the library's accessibility tree for Windows' assistive technologies through MSAA.
// Every window answers WM_GETOBJECT for its client area (OBJID_CLIENT) with an IAccessible of its
// form's node, through the window system's accessibility-object request; the tree's events go out
// as WinEvents (NotifyWinEvent). UI Automation clients reach the same objects through the system's
// MSAA proxy.
//
// Nothing is built until a client asks: the bridge listens to the tree only from the first request
// on, and sends an event only while a WinEvent hook for it is installed. Actions a client asks for
// (accDoDefaultAction) are carried out from the application's loop after the call is answered, as a
// click would be: one may close the window or end the program.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <kestrova/gfx/win32/ComApartment.h>
#include <kestrova/gfx/win32/ComPtr.h>
#include <kestrova/platform/WindowSystem.h>
#include <kestrova/ui/Accessibility.h>

#include "kestrova/ui/ScreenGrid.h"

namespace Kestrova::Platform {

class TMsaaAccessible;

class TMsaaBridge final : public TAccessibilityBridge, public TAccessibleListener {
public:
    // Joins the thread to COM and installs the answer to WM_GETOBJECT in windowSystem; null when the
    // thread is not in a single-threaded apartment (it joined the multi-threaded one before).
    static std::unique_ptr<TMsaaBridge> Start(TAccessibility& accessibility, TWindowSystem& windowSystem);
    ~TMsaaBridge() override;
    TMsaaBridge(const TMsaaBridge&) = delete;
    TMsaaBridge& operator=(const TMsaaBridge&) = delete;

    // The event object the loop waits on: signalled when an action waits to be carried out.
    int Descriptor() const override;
    // Carries out the actions clients asked for.
    void Serve() override;

    void AccessibleEvent(const TAccessibleEvent& event) override;
    void AccessibleNodeDestroyed(TAccessibleNode& node) override;

    // For the objects: node's object, with a new reference for the caller (made if need be).
    TMsaaAccessible* ObjectFor(TAccessibleNode& node);
    // For the objects: object's last reference went.
    void Forget(TMsaaAccessible& object);
    // The node with this id, or null.
    TAccessibleNode* Find(std::uint32_t id) const { return FAccessibility.Find(id); }
    // Carries action out on node from the application's loop, once the current call is answered.
    void QueueAction(TAccessibleNode& node, TAccessibleAction action);
    // The native window of the window node lies in; null when it has none.
    HWND NativeWindow(TAccessibleNode& node) const;
    // Where the logical pixels of node's window lie among the screen's device pixels, which clients
    // measure in: its client area's corner, at the window's scale.
    TScreenGrid ScreenGridOf(TAccessibleNode& node) const;
    // IAccessible's type information from the system's type library; null when it is not there.
    ITypeInfo* TypeInfo() const { return FTypeInfo.Get(); }

private:
    TMsaaBridge(TAccessibility& accessibility, TWindowSystem& windowSystem, HANDLE wake);
    std::optional<std::intptr_t> ObjectRequest(TWindowHandle window, std::uintptr_t wParam, std::intptr_t lParam);

    struct TPendingAction {
        std::uint32_t Node;
        TAccessibleAction Action;
    };

    TComApartment FApartment;
    TAccessibility& FAccessibility;
    TWindowSystem& FWindowSystem;
    HANDLE FWake;
    bool FListening = false;
    // Each node's object while both live; every object not yet released, stale ones included.
    std::unordered_map<TAccessibleNode*, TMsaaAccessible*> FObjects;
    std::unordered_set<TMsaaAccessible*> FLive;
    TComPtr<ITypeInfo> FTypeInfo;
    std::vector<TPendingAction> FPending;
};

}  // namespace Kestrova::Platform
