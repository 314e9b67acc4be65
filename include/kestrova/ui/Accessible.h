// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TAccessibleNode
/// TAccessibleNode: one element of the accessibility tree that screen readers and automation tools
/// see: a window, a control, or a part of a skinned frame. The tree is the library's own and knows
/// no platform; the AT-SPI bridge (Linux) and the MSAA bridge (Windows) read it and translate its
/// events. Nodes are made on first demand, so a program that no assistive technology reads builds none.
///
/// A node is owned by what it stands for (a control's node by the control, a frame button's by the
/// skinned frame) and destroyed with it; it enters the application's TAccessibility registry when it
/// is made and leaves it, telling every listener, when it is destroyed. Bounds are logical pixels in
/// screen coordinates. Used from the application's thread only; reading a node throws nothing of its
/// own, DoAction and GrabFocus may throw what the click or key they stand for throws.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>
#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

/// What an element is; the bridges map each to the platform's nearest role.
enum TAccessibleRole : std::uint8_t {
    arUnknown,      ///< a control that says nothing about itself
    arWindow,       ///< a top-level form with its frame
    arPanel,        ///< a container of controls
    arPushButton,   ///< ordinary and skinned buttons, and the frame's system buttons
    arCheckBox,     ///< a check box
    arRadioButton,  ///< a radio button
    arProgressBar,  ///< a progress bar (its value is its position)
    arLabel,        ///< static text
};

/// One state of an element, as the bridges publish it.
enum TAccessibleState : std::uint8_t {
    asFocusable,  ///< can take the keyboard focus now
    asFocused,    ///< holds the keyboard focus of the active window
    asEnabled,    ///< the element and every parent are enabled
    asVisible,    ///< meant to be seen (the element and every parent are visible)
    asShowing,    ///< visible and shown on the screen (a skinned control only while its form is skinned)
    asCheckable,  ///< can be checked (check boxes and radio buttons)
    asChecked,    ///< checked
    asPressed,    ///< held down by the mouse or Space
    asActive,     ///< the window is the active one
    asMaximized,  ///< window state: maximized
    asMinimized,  ///< window state: minimized
    asSizeable,   ///< window state: the user may size the window
    asDefault,    ///< the form's Default button
};
/// The states an element is in now (TAccessibleNode::States).
using TAccessibleStates = TSet<TAccessibleState>;

/// What an assistive technology may ask an element to do: press a button, toggle a check box,
/// close, minimize, maximize or restore a window.
enum TAccessibleAction : std::uint8_t { aaPress, aaToggle, aaClose, aaMinimize, aaMaximize, aaRestore };

/// The action's name as the bridges publish it ("press", "toggle", "close", "minimize", "maximize",
/// "restore"); an empty string for a value outside the enumeration. The text is static and never
/// freed; callable from any thread, throws nothing.
KESTROVA_API const char* AccessibleActionName(TAccessibleAction action);

/// A range and a position in it, with the text shown for it (a progress bar's "36%"), in the
/// element's own units (a progress bar's Min, Max and Position). Filled in by TAccessibleNode::Value.
struct KESTROVA_API TAccessibleValue {
    double Minimum = 0;   ///< the lowest value the element can have
    double Maximum = 0;   ///< the highest value the element can have
    double Current = 0;   ///< the value now, between Minimum and Maximum
    std::string Text;     ///< the value as the element shows it; empty when it shows none
};

class KESTROVA_API TAccessibleNode {
public:
    virtual ~TAccessibleNode();
    TAccessibleNode(const TAccessibleNode&) = delete;
    TAccessibleNode& operator=(const TAccessibleNode&) = delete;

    /// A number naming the node while it lives (positive; never reused within the application).
    std::uint32_t Id() const { return FId; }

    /// What the element is.
    virtual TAccessibleRole Role() const = 0;
    /// The name assistive technologies read for the element (a control's AccessibleNameShown).
    virtual std::string Name() const = 0;
    /// A longer description of the element; empty when it has none (the base).
    virtual std::string Description() const { return {}; }
    /// The states the element is in now.
    virtual TAccessibleStates States() const = 0;
    /// Where the element is, in logical pixels in screen coordinates as the program knows them (a
    /// window system that places windows itself only knows the window-relative part: see
    /// TWindowSystemCapabilities); an empty rectangle for an element placed nowhere.
    virtual TRect Bounds() const = 0;
    /// The node holding this one; null for a top-level window, whose parent is the application.
    /// The node returned is owned by its element, not by the caller.
    virtual TAccessibleNode* Parent() const = 0;
    /// How many children the node has (the base: none).
    virtual int ChildCount() const { return 0; }
    /// The child at index, from 0 to ChildCount() - 1, owned by its element; null for an index out
    /// of range (the base: always null). A control's node may make its children's nodes here.
    virtual TAccessibleNode* Child(int index) const;
    /// The actions the element offers now (the base: none).
    virtual std::vector<TAccessibleAction> Actions() const { return {}; }
    /// Carries the action out as the user's click or key would; false when the element does not
    /// offer it now (the base: always false). Throws what the click or key's handlers throw.
    virtual bool DoAction(TAccessibleAction action);
    /// Fills value in; false, leaving it as it was, when the element has no value (the base).
    virtual bool Value(TAccessibleValue& value) const;
    /// Moves the keyboard focus here (a window: brings it to the front); false when the element
    /// cannot take it (the base: always false).
    virtual bool GrabFocus() { return false; }
    /// The node labelling this one (a control's AccessibleLabel), or null (the base).
    virtual TAccessibleNode* LabelledBy() const { return nullptr; }
    /// A top-level window's handle in the window system; NoWindow for every other node, and for a
    /// window not yet created.
    virtual TWindowHandle Window() const { return NoWindow; }

    /// This node's place among its parent's children; -1 when it has no parent or is not listed.
    int IndexInParent() const;
    /// The top-level window node this node lies in (itself for a window); null when it lies in none.
    TAccessibleNode* TopLevel();
    /// The child whose bounds hold the screen point p (logical pixels), deepest first, among the
    /// showing children, later children before earlier ones; this node when no child does, null
    /// when p lies outside the node.
    TAccessibleNode* ChildAtPoint(TPoint p);

protected:
    /// Enters the node in the current application's accessibility registry, which gives it its Id.
    TAccessibleNode();

private:
    std::uint32_t FId = 0;
};

}  // namespace Kestrova::Platform
