// TAccessibility: the application's registry of accessibility nodes and the road their events take
// to whoever listens (the platform's bridge, or a test). With no listener, announcing an event is
// one test of an empty list: nothing is built, nothing is sent.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <kestrova/ui/Accessible.h>

namespace Kestrova::Platform {

enum class TAccessibleEventKind : std::uint8_t {
    Focus,              // Node took the keyboard focus
    StateChange,        // State of Node became On
    NameChange,         // Node's name changed
    DescriptionChange,  // Node's description changed
    ValueChange,        // Node's value changed
    Activate,           // the window Node became the active one
    Deactivate,
    ChildAdded,         // Child became Node's child at Index
    ChildRemoved,       // Child, at Index, left Node
    WindowShown,        // the top-level window Node was shown
    WindowHidden,
};

struct KESTROVA_API TAccessibleEvent {
    TAccessibleEventKind Kind = TAccessibleEventKind::Focus;
    TAccessibleNode* Node = nullptr;
    TAccessibleState State = asEnabled;
    bool On = false;
    TAccessibleNode* Child = nullptr;
    int Index = -1;
};

// Receives the tree's events; a bridge or a test registers one with TAccessibility.
class KESTROVA_API TAccessibleListener {
public:
    virtual void AccessibleEvent(const TAccessibleEvent& event) = 0;
    // The node is being destroyed: it may be read no more after this returns.
    virtual void AccessibleNodeDestroyed(TAccessibleNode& node) = 0;

protected:
    ~TAccessibleListener() = default;
};

// A platform's road to its assistive technologies, served from the application's loop: the loop
// waits on Descriptor (-1: none) with the window system's events and calls Serve on every round.
class KESTROVA_API TAccessibilityBridge {
public:
    virtual ~TAccessibilityBridge() = default;
    virtual int Descriptor() const = 0;
    // Answers what came, without waiting.
    virtual void Serve() = 0;
};

class KESTROVA_API TAccessibility {
public:
    TAccessibility() = default;
    TAccessibility(const TAccessibility&) = delete;
    TAccessibility& operator=(const TAccessibility&) = delete;

    // Whether anyone listens; callers test it before they build what an event needs.
    bool Listening() const { return !FListeners.empty(); }
    void AddListener(TAccessibleListener* listener);
    void RemoveListener(TAccessibleListener* listener);
    // Hands event to every listener (none: nothing happens).
    void Notify(const TAccessibleEvent& event);

    // The node with this id, or null (ids from outside are checked here, never trusted).
    TAccessibleNode* Find(std::uint32_t id) const;
    // The top-level windows an assistive technology sees: every form whose window exists.
    std::vector<TAccessibleNode*> Windows() const;

    // Kept by the nodes themselves.
    std::uint32_t Register(TAccessibleNode* node);
    void Unregister(TAccessibleNode* node);

private:
    std::vector<TAccessibleListener*> FListeners;
    std::unordered_map<std::uint32_t, TAccessibleNode*> FNodes;
    std::uint32_t FNextId = 1;
};

}  // namespace Kestrova::Platform
