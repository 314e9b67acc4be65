// SPDX-License-Identifier: MIT
#include <kestrova/ui/Accessible.h>

#include <kestrova/ui/Accessibility.h>
#include <kestrova/ui/Application.h>

namespace Kestrova::Platform {

// Gives accessibility nodes their shared behaviour: a node enters the current application's
// registry when built, takes its id from that call, and leaves it when destroyed. The defaults
// describe a leaf without children, actions or a value. The tree searches rest on what a node
// reports through Parent, Child, ChildCount, Role, Bounds and States.
const char* AccessibleActionName(TAccessibleAction action) {
    switch (action) {
        case aaPress: return "press";
        case aaToggle: return "toggle";
        case aaClose: return "close";
        case aaMinimize: return "minimize";
        case aaMaximize: return "maximize";
        case aaRestore: return "restore";
    }
    return "";
}

TAccessibleNode::TAccessibleNode() : FId(Application().Accessibility().Register(this)) {}

TAccessibleNode::~TAccessibleNode() { Application().Accessibility().Unregister(this); }

TAccessibleNode* TAccessibleNode::Child(int) const { return nullptr; }

bool TAccessibleNode::DoAction(TAccessibleAction) { return false; }

bool TAccessibleNode::Value(TAccessibleValue&) const { return false; }

// The result is -1 both for a node without a parent and for one its parent does not list.
int TAccessibleNode::IndexInParent() const {
    const TAccessibleNode* parent = Parent();
    if (parent == nullptr) return -1;
    const int count = parent->ChildCount();
    for (int i = 0; i < count; ++i)
        if (parent->Child(i) == this) return i;
    return -1;
}

TAccessibleNode* TAccessibleNode::TopLevel() {
    TAccessibleNode* node = this;
    // A chain longer than any real tree is a loop: no window then.
    for (int depth = 0; node != nullptr && depth < 4096; ++depth) {
        TAccessibleNode* parent = node->Parent();
        if (parent == nullptr) return node->Role() == arWindow ? node : nullptr;
        node = parent;
    }
    return nullptr;
}

// The point goes down unchanged, so Bounds must use the same coordinates at all levels. A child's
// part outside its parent's bounds cannot be hit.
TAccessibleNode* TAccessibleNode::ChildAtPoint(TPoint p) {
    if (!PtInRect(Bounds(), p)) return nullptr;
    // Later children lie on top of earlier ones.
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TAccessibleNode* child = Child(i);
        if (child == nullptr || !child->States().Contains(asShowing)) continue;
        if (TAccessibleNode* hit = child->ChildAtPoint(p)) return hit;
    }
    return this;
}

}  // namespace Kestrova::Platform
