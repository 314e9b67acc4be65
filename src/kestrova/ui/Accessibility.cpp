// SPDX-License-Identifier: MIT
#include <kestrova/ui/Accessibility.h>

#include <algorithm>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/CustomForm.h>

namespace Kestrova::Platform {

// Keeps the registry of accessible nodes by id and passes their events on to listeners. Register
// gives a node its id, Find looks it up, and Unregister drops it and tells the listeners it is
// gone. Windows lists the root nodes of forms that have a handle. Nodes and listeners are held as
// plain pointers, and a null or repeated listener is not added.
void TAccessibility::AddListener(TAccessibleListener* listener) {
    if (listener != nullptr && std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) {
        FListeners.push_back(listener);
    }
}

void TAccessibility::RemoveListener(TAccessibleListener* listener) { std::erase(FListeners, listener); }

void TAccessibility::Notify(const TAccessibleEvent& event) {
    if (FListeners.empty() || event.Node == nullptr) return;
    // A listener may leave while it is told.
    const std::vector<TAccessibleListener*> listeners = FListeners;
    for (TAccessibleListener* listener : listeners) {
        // If the first listener removes the second, the second is still in the copy but no longer
        // in FListeners, so it is skipped. One added during the loop first hears the next event.
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) listener->AccessibleEvent(event);
    }
}

TAccessibleNode* TAccessibility::Find(std::uint32_t id) const {
    const auto it = FNodes.find(id);
    return it != FNodes.end() ? it->second : nullptr;
}

std::vector<TAccessibleNode*> TAccessibility::Windows() const {
    std::vector<TAccessibleNode*> windows;
    TScreen& screen = Application().Screen();
    for (int i = 0; i < screen.FormCount(); ++i) {
        TCustomForm* form = screen.Forms(i);
        // Forms without an allocated handle are left out, and their nodes are not asked for.
        if (form->HandleAllocated()) windows.push_back(&form->Accessible());
    }
    return windows;
}

std::uint32_t TAccessibility::Register(TAccessibleNode* node) {
    const std::uint32_t id = FNextId++;
    FNodes.emplace(id, node);
    return id;
}

void TAccessibility::Unregister(TAccessibleNode* node) {
    // A node whose id is not registered ends here, so a repeated call does not announce its
    // destruction twice.
    if (FNodes.erase(node->Id()) == 0) return;
    const std::vector<TAccessibleListener*> listeners = FListeners;
    for (TAccessibleListener* listener : listeners) listener->AccessibleNodeDestroyed(*node);
}

}  // namespace Kestrova::Platform
