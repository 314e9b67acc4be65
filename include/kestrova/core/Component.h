// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TComponent
/// TComponent: the unit of ownership and naming. An owner destroys the components it owns, last
/// created first; a component destroyed on its own leaves its owner's list; components that refer to
/// each other across owners ask for free notification so that a dangling reference can be cleared.
#pragma once

#include <kestrova/core/Config.h>

#include <string>
#include <vector>

#include <kestrova/core/Persistent.h>
#include <kestrova/core/Set.h>

namespace Kestrova::Platform {

class TReader;

/// A component's state: being loaded, read, written, destroyed, or edited in a designer.
enum TComponentStateFlag : std::uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
/// The set of a component's state flags.
using TComponentState = TSet<TComponentStateFlag>;

/// What Notification reports: a component inserted into or removed from the owner tree.
enum TOperation : std::uint8_t { opInsert, opRemove };

class KESTROVA_API TComponent : public TPersistent {
public:
    /// Creates a component that owner (may be nullptr) owns and destroys; the destructor destroys what
    /// this component owns, last created first, and tells those that asked for free notification.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    /// Destroys a component (owned or not); it leaves its owner's list on the way.
    void Free() { delete this; }

    /// The component that owns and destroys this one; nullptr when it has none.
    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    /// The number of components this one owns.
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    /// The owned component at index, in creation order. Throws std::out_of_range for a bad index.
    TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
    /// The owned component named name (exact match); nullptr when none is, or name is empty.
    TComponent* FindComponent(const std::string& name) const;

    /// The component's name, unique among its owner's components by convention; empty when unnamed.
    const std::string& Name() const { return FName; }
    /// Sets the name; not checked for uniqueness.
    virtual void SetName(const std::string& name);

    /// The component's state flags.
    TComponentState ComponentState() const { return FComponentState; }
    /// True while the component is edited in a designer.
    bool Designing() const { return FComponentState.Contains(csDesigning); }
    /// Marks this component and everything it owns as being edited in a designer (or not).
    void SetDesigning(bool value);

    /// Asks to be told (through Notification with opRemove) when component is destroyed, and tells
    /// component the same about this one.
    void FreeNotification(TComponent* component);
    /// Undoes FreeNotification in both directions.
    void RemoveFreeNotification(TComponent* component);

    /// Reads this component's stored properties from a form description. Overrides run the
    /// inherited reading first and then do their own reading-finished step.
    virtual void ReadState(TReader& reader);
    /// Runs once the whole description is read and every reference is resolved.
    virtual void Loaded();

    /// Creates a component of class T that this component owns.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        return new T(this, static_cast<Args&&>(args)...);
    }

protected:
    /// Told when a component is inserted into or removed from the owner tree, and when a component
    /// that asked for free notification is destroyed. The base forwards removals to owned components.
    virtual void Notification(TComponent* component, TOperation operation);

    /// Destroys every owned component, last created first. Classes whose owned components may
    /// still call back into them (forms) run this at the start of their own destructor.
    void DestroyComponents();
    /// Turns one of the component's state flags on or off.
    void SetComponentStateFlag(TComponentStateFlag flag, bool on);

private:
    friend class TReader;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* FOwner = nullptr;
    std::string FName;
    TComponentState FComponentState;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

}  // namespace Kestrova::Platform
