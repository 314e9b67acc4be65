// SPDX-License-Identifier: MIT
#include <kestrova/core/Component.h>

#include <algorithm>

#include <kestrova/core/Reader.h>

namespace Kestrova::Platform {

// Maintains the ownership tree of components and the links between components that refer to each
// other. An owner deletes what it owns, and a dying component takes itself out of its owner's
// list. Free-notification links are stored at both ends, so whichever end goes first can tell the
// other with opRemove. Insertions and removals go through Notification, which passes them down the
// tree of owned components.
TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set before anything is announced, so code reached from the calls below can see that this
    // component is going.
    FComponentState.Include(csDestroying);
    // Tell everyone holding a reference to this component that it is going away.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // The link is cut at both ends before the call, so the loop shrinks the list on each pass
        // and other keeps no pointer back to this component.
        FFreeNotifies.pop_back();
        std::erase(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components would otherwise match an empty name.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents) {
        if (c->FName == name) return c;
    }
    return nullptr;
}

void TComponent::SetName(const std::string& name) { FName = name; }

void TComponent::SetDesigning(bool value) {
    SetComponentStateFlag(csDesigning, value);
    for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::FreeNotification(TComponent* component) {
    if (component == nullptr || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
    }
    // Each side is tested by itself, so repeated calls add no duplicates.
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end()) {
        component->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (component == nullptr) return;
    std::erase(FFreeNotifies, component);
    std::erase(component->FFreeNotifies, this);
}

void TComponent::ReadState(TReader& reader) { reader.ReadData(*this); }

void TComponent::Loaded() { SetComponentStateFlag(csLoading, false); }

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
    // Iterate over a copy: a notified component may destroy or re-own others.
    const std::vector<TComponent*> owned = FComponents;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        // Only the pointer is compared, so a component destroyed by an earlier call is skipped
        // without being touched.
        if (std::find(FComponents.begin(), FComponents.end(), *it) != FComponents.end()) {
            (*it)->Notification(component, operation);
        }
    }
}

void TComponent::DestroyComponents() {
    // The list is read afresh on each pass, since one destructor may take out several components.
    // The newest goes first.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        // The component's destructor takes it out of this list.
        delete last;
    }
}

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on) {
    if (on) {
        FComponentState.Include(flag);
    } else {
        FComponentState.Exclude(flag);
    }
}

void TComponent::InsertComponent(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
    // The owner's designing flag is taken over before opInsert goes out, so receivers see the
    // final state.
    if (component->FComponentState.Contains(csDesigning) != Designing()) component->SetDesigning(Designing());
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Announced while the component is still listed and owned, so it receives the call as well.
    Notification(component, opRemove);
    std::erase(FComponents, component);
    component->FOwner = nullptr;
}

}  // namespace Kestrova::Platform
