// TAccessibleNode: one element of the accessibility tree that screen readers and automation tools
// see: a window, a control, or a part of a skinned frame. The tree is the library's own and knows
// no platform; the AT-SPI bridge (Linux) and the MSAA bridge (Windows) read it and translate its
// events. Nodes are made on first demand, so a program that no assistive technology reads builds none.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>
#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

// What an element is; the bridges map each to the platform's nearest role.
enum TAccessibleRole : std::uint8_t {
    arUnknown,      // a control that says nothing about itself
    arWindow,       // a top-level form with its frame
    arPanel,        // a container of controls
    arPushButton,   // ordinary and skinned buttons, and the frame's system buttons
    arCheckBox,
    arRadioButton,
    arProgressBar,
    arLabel,        // static text
};

enum TAccessibleState : std::uint8_t {
    asFocusable,  // can take the keyboard focus now
    asFocused,    // holds the keyboard focus of the active window
    asEnabled,
    asVisible,    // meant to be seen (the element and every parent are visible)
    asShowing,    // visible and shown on the screen (a skinned control only while its form is skinned)
    asCheckable,
    asChecked,
    asPressed,    // held down by the mouse or Space
    asActive,     // the window is the active one
    asMaximized,  // window states
    asMinimized,
    asSizeable,
    asDefault,    // the form's Default button
};
using TAccessibleStates = TSet<TAccessibleState>;

// What an assistive technology may ask an element to do.
enum TAccessibleAction : std::uint8_t { aaPress, aaToggle, aaClose, aaMinimize, aaMaximize, aaRestore };

// The action's name as the bridges publish it ("press", "toggle", "close", ...).
KESTROVA_API const char* AccessibleActionName(TAccessibleAction action);

// A range and a position in it, with the text shown for it (a progress bar's "36%").
struct KESTROVA_API TAccessibleValue {
    double Minimum = 0;
    double Maximum = 0;
    double Current = 0;
    std::string Text;
};

class KESTROVA_API TAccessibleNode {
public:
    virtual ~TAccessibleNode();
    TAccessibleNode(const TAccessibleNode&) = delete;
    TAccessibleNode& operator=(const TAccessibleNode&) = delete;

    // A number naming the node while it lives (positive; never reused within the application).
    std::uint32_t Id() const { return FId; }

    virtual TAccessibleRole Role() const = 0;
    virtual std::string Name() const = 0;
    virtual std::string Description() const { return {}; }
    virtual TAccessibleStates States() const = 0;
    // Where the element is, in screen coordinates as the program knows them (a window system that
    // places windows itself only knows the window-relative part: see TWindowSystemCapabilities).
    virtual TRect Bounds() const = 0;
    // The node holding this one; null for a top-level window, whose parent is the application.
    virtual TAccessibleNode* Parent() const = 0;
    virtual int ChildCount() const { return 0; }
    // Null for an index out of range.
    virtual TAccessibleNode* Child(int index) const;
    virtual std::vector<TAccessibleAction> Actions() const { return {}; }
    // Carries the action out as the user's click or key would; false when the element does not
    // offer it now.
    virtual bool DoAction(TAccessibleAction action);
    // False when the element has no value.
    virtual bool Value(TAccessibleValue& value) const;
    // Moves the keyboard focus here; false when the element cannot take it.
    virtual bool GrabFocus() { return false; }
    // The node labelling this one, or null.
    virtual TAccessibleNode* LabelledBy() const { return nullptr; }
    // A top-level window's handle in the window system; NoWindow for every other node.
    virtual TWindowHandle Window() const { return NoWindow; }

    // This node's place among its parent's children; -1 when it has no parent or is not listed.
    int IndexInParent() const;
    // The top-level window node this node lies in (itself for a window); null when it lies in none.
    TAccessibleNode* TopLevel();
    // The child whose bounds hold the screen point p, deepest first; this node when no child does,
    // null when p lies outside the node.
    TAccessibleNode* ChildAtPoint(TPoint p);

protected:
    // Enters the node in the current application's accessibility registry.
    TAccessibleNode();

private:
    std::uint32_t FId = 0;
};

}  // namespace Kestrova::Platform
