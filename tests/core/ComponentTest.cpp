// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kestrova/core/Component.h>

using namespace Kestrova::Platform;

namespace {

// Records its destruction in a shared log and clears a reference when told a component went away.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::string name, std::vector<std::string>* log) : TComponent(owner), FLog(log) {
        SetName(std::move(name));
    }
    // Runs before the TComponent part is torn down, so Name() can still be read, and an owner logs
    // itself ahead of the components it owns.
    ~TProbe() override { FLog->push_back(Name()); }

    TComponent* Ref = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Only the address is compared; the component is being destroyed, so its members are left
        // alone.
        if (operation == opRemove && component == Ref) Ref = nullptr;
    }

private:
    // Not owned. The log must outlive every probe that writes to it, so each test declares it
    // before its probes.
    std::vector<std::string>* FLog;
};

}  // namespace

TEST(Component, OwnerDestroysOwnedComponentsLastCreatedFirst) {
    std::vector<std::string> log;
    {
        TProbe owner(nullptr, "owner", &log);
        // Create passes owner as the first constructor argument; the ones given here follow it.
        owner.Create<TProbe>("a", &log);
        owner.Create<TProbe>("b", &log);
        owner.Create<TProbe>("c", &log);
        EXPECT_EQ(owner.ComponentCount(), 3);
        EXPECT_EQ(owner.FindComponent("b")->Name(), "b");
    }
    // The inner scope has ended the owner by now, so the log is complete: first the owner's own
    // entry, then its components in reverse order of creation.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "c", "b", "a"}));
}

TEST(Component, DestroyedComponentLeavesOwnersList) {
    std::vector<std::string> log;
    TProbe owner(nullptr, "owner", &log);
    auto* a = owner.Create<TProbe>("a", &log);
    owner.Create<TProbe>("b", &log);
    // Destroying a also takes it off the owner's list, so b moves up to index 0 and the owner will
    // not destroy a again.
    a->Free();
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name(), "b");
}

TEST(Component, SiblingReferenceIsClearedWhenTheTargetIsDestroyed) {
    std::vector<std::string> log;
    TProbe owner(nullptr, "owner", &log);
    auto* holder = owner.Create<TProbe>("holder", &log);
    auto* target = owner.Create<TProbe>("target", &log);
    holder->Ref = target;
    // No FreeNotification call is needed here: a shared owner is enough for holder to hear of it.
    target->Free();
    EXPECT_EQ(holder->Ref, nullptr);
}

TEST(Component, FreeNotificationReachesAcrossOwners) {
    std::vector<std::string> log;
    TProbe ownerA(nullptr, "A", &log);
    auto* holder = ownerA.Create<TProbe>("holder", &log);
    {
        TProbe target(nullptr, "target", &log);
        holder->Ref = &target;
        // target has no owner in common with holder, so this registration is what brings the
        // removal notice to holder when the scope ends.
        target.FreeNotification(holder);
    }
    EXPECT_EQ(holder->Ref, nullptr);
}

TEST(Component, FreeNotificationIsDroppedWhenTheListenerGoesFirst) {
    std::vector<std::string> log;
    TProbe target(nullptr, "target", &log);
    {
        TProbe holder(nullptr, "holder", &log);
        holder.Ref = &target;
        // holder dies at the end of this scope while target lives until the test ends, so the
        // registration must go with holder.
        target.FreeNotification(&holder);
    }
    // Destroying target now must not call into the destroyed holder (ASan catches it if it does).
    SUCCEED();
}

TEST(Component, DesigningStatePropagatesToOwnedComponents) {
    std::vector<std::string> log;
    TProbe owner(nullptr, "owner", &log);
    auto* a = owner.Create<TProbe>("a", &log);
    owner.SetDesigning(true);
    EXPECT_TRUE(a->Designing());
    // Created after the switch, b takes the designing state from its owner at creation.
    auto* b = owner.Create<TProbe>("b", &log);
    EXPECT_TRUE(b->Designing());
    owner.SetDesigning(false);
    EXPECT_FALSE(a->Designing());
}
