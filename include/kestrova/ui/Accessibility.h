// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TAccessibility
/// TAccessibility: the application's registry of accessibility nodes and the road their events take
/// to whoever listens (the platform's bridge, or a test). With no listener, announcing an event is
/// one test of an empty list: nothing is built, nothing is sent.
///
/// The application owns the one registry (TApplication::Accessibility); it owns neither the nodes
/// nor the listeners it lists. Used from the application's thread only; it throws nothing of its
/// own beyond std::bad_alloc, and Notify passes on what a listener throws.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <kestrova/ui/Accessible.h>

namespace Kestrova::Platform {

/// What happened to a node, as a TAccessibleEvent tells it.
enum class TAccessibleEventKind : std::uint8_t {
    Focus,              ///< Node took the keyboard focus
    StateChange,        ///< State of Node became On
    NameChange,         ///< Node's name changed
    DescriptionChange,  ///< Node's description changed
    ValueChange,        ///< Node's value changed
    Activate,           ///< the window Node became the active one
    Deactivate,         ///< the window Node stopped being the active one
    ChildAdded,         ///< Child became Node's child at Index
    ChildRemoved,       ///< Child, at Index, left Node
    WindowShown,        ///< the top-level window Node was shown
    WindowHidden,       ///< the top-level window Node was hidden
};

/// One event of the accessibility tree, handed to every TAccessibleListener. The nodes it points to
/// are owned by their elements and valid only while the listener is being told.
struct KESTROVA_API TAccessibleEvent {
    TAccessibleEventKind Kind = TAccessibleEventKind::Focus;  ///< what happened
    TAccessibleNode* Node = nullptr;   ///< the node it happened to; an event without one is not sent
    TAccessibleState State = asEnabled;  ///< the state that changed (StateChange); asFocused for Focus, asActive for Activate and Deactivate
    bool On = false;                   ///< whether Node is now in State
    TAccessibleNode* Child = nullptr;  ///< the child added or removed (ChildAdded, ChildRemoved)
    int Index = -1;                    ///< Child's place among Node's children; -1 for other kinds
};

/// \class Kestrova::Platform::TAccessibleListener
/// Receives the tree's events; a bridge or a test registers one with TAccessibility::AddListener and
/// keeps ownership of it: it must be removed (RemoveListener) before it is destroyed. It is called on
/// the application's thread.
class KESTROVA_API TAccessibleListener {
public:
    /// Called for every event announced while the listener is registered.
    virtual void AccessibleEvent(const TAccessibleEvent& event) = 0;
    /// The node is being destroyed: it may be read no more after this returns.
    virtual void AccessibleNodeDestroyed(TAccessibleNode& node) = 0;

protected:
    ~TAccessibleListener() = default;
};

/// \class Kestrova::Platform::TAccessibilityBridge
/// A platform's road to its assistive technologies, served from the application's loop: the loop
/// waits on Descriptor (-1: none) with the window system's events and calls Serve on every round.
/// The application owns its bridge; both calls come from the application's thread.
class KESTROVA_API TAccessibilityBridge {
public:
    virtual ~TAccessibilityBridge() = default;
    /// The file descriptor the loop waits on for the bridge's messages; -1 when it has none. The
    /// bridge keeps ownership of it.
    virtual int Descriptor() const = 0;
    /// Answers what came, without waiting.
    virtual void Serve() = 0;
};

class KESTROVA_API TAccessibility {
public:
    TAccessibility() = default;
    TAccessibility(const TAccessibility&) = delete;
    TAccessibility& operator=(const TAccessibility&) = delete;

    /// Whether anyone listens; callers test it before they build what an event needs.
    bool Listening() const { return !FListeners.empty(); }
    /// Adds listener to those told of every event; null, or one added already, is ignored. The
    /// caller keeps ownership and must remove it before destroying it.
    void AddListener(TAccessibleListener* listener);
    /// Removes listener; one not added is ignored. A listener may remove itself while it is told.
    void RemoveListener(TAccessibleListener* listener);
    /// Hands event to every listener (none, or an event without a Node: nothing happens). A listener
    /// removed while an event is told is not told it; what a listener throws passes on to the caller.
    void Notify(const TAccessibleEvent& event);

    /// The node with this id, or null (ids from outside are checked here, never trusted).
    TAccessibleNode* Find(std::uint32_t id) const;
    /// The top-level windows an assistive technology sees: every form whose window exists, making
    /// their nodes if need be. The nodes are owned by their forms.
    std::vector<TAccessibleNode*> Windows() const;

    /// Kept by the nodes themselves: enters node (owned by its element, not by the registry) and
    /// returns its new id.
    std::uint32_t Register(TAccessibleNode* node);
    /// Kept by the nodes themselves: removes node and tells every listener that it is being
    /// destroyed (a node not entered is ignored).
    void Unregister(TAccessibleNode* node);

private:
    std::vector<TAccessibleListener*> FListeners;
    std::unordered_map<std::uint32_t, TAccessibleNode*> FNodes;
    std::uint32_t FNextId = 1;
};

}  // namespace Kestrova::Platform
