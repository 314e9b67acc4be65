// SPDX-License-Identifier: MIT
#include <kestrova/controls/ControlClasses.h>

#include <string>

#include <kestrova/ui/PlatformClasses.h>

namespace Kestrova {

using namespace Platform;

// Describes the skinned controls to a class registry: the names, accessors and defaults their
// properties and events are published under. RegisterControlClasses registers the common base
// first and then the button, check box, radio box and progress bar, so each of these follows the
// parent it names. The order of the builder calls matters, as it is the order in which members are
// stored. CommonEvents adds a shared run of events in the middle of the button's and the bar's
// lists, and ProgressBarOrientationIdents supplies the orientation names.
const std::vector<TIdent<TKestrovaProgressBarOrientation>>& ProgressBarOrientationIdents() {
    // Built once on the first call, so callers can hold on to the reference.
    static const std::vector<TIdent<TKestrovaProgressBarOrientation>> idents = {{"pbHorizontal", pbHorizontal},
                                                                                {"pbVertical", pbVertical}};
    return idents;
}

namespace {

// The events every skinned control publishes besides its own, in stored order.
template <class T>
void CommonEvents(TClassBuilder<T>& builder) {
    // T is deduced from the builder passed in, so the same run serves classes with different
    // parents. A change here reorders or extends both the button and the bar.
    builder.Event("OnClick", &TControl::OnClick)
        .Event("OnContextPopup", &TControl::OnContextPopup)
        .Event("OnDragDrop", &TControl::OnDragDrop)
        .Event("OnDragOver", &TControl::OnDragOver)
        .Event("OnEndDock", &TControl::OnEndDock)
        .Event("OnEndDrag", &TControl::OnEndDrag)
        .Event("OnEnter", &TWinControl::OnEnter)
        .Event("OnExit", &TWinControl::OnExit);
}

}  // namespace

void RegisterControlClasses(TClassRegistry& registry) {
    // Registered before the other classes because the button and the bar name it as their parent.
    // The last argument of each Property call is the default, which should agree with the value a
    // new control starts with.
    registry.RegisterComponentClass<TKestrovaCustomControl, TCustomControl>("TKestrovaCustomControl")
        .Reference("KestrovaForm", &TKestrovaCustomControl::KestrovaForm, &TKestrovaCustomControl::SetKestrovaForm)
        .Property("Align", &TControl::Align, &TControl::SetAlign, AlignIdents(), alNone)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
        // The layer flag, not the platform control's own visibility.
        .Property("Visible", &TKestrovaCustomControl::Visible, &TKestrovaCustomControl::SetVisible, true)
        .Property("UseOwnFont", &TKestrovaCustomControl::UseOwnFont, &TKestrovaCustomControl::SetUseOwnFont, false);

    // The builder is kept in a variable because the chain has to stop for CommonEvents and then go
    // on.
    auto button = registry.RegisterComponentClass<TKestrovaButton, TKestrovaCustomControl>("TKestrovaButton");
    button.Property("Align", &TControl::Align, &TControl::SetAlign, AlignIdents(), alNone)
        .Property("Text", &TControl::Text, &TControl::SetText, std::string())
        .Object("Font", &TControl::Font)
        .Property("Alignment", &TKestrovaCustomControl::Alignment, &TKestrovaCustomControl::SetAlignment,
                  AlignmentIdents(), taLeftJustify)
        .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)
        .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true)
        .Property("Default", &TKestrovaButton::Default, &TKestrovaButton::SetDefault, false)
        .Property("Cancel", &TKestrovaButton::Cancel, &TKestrovaButton::SetCancel, false);
    // Called between Cancel and the key events to give the shared events their place in the stored
    // order.
    CommonEvents(button);
    button.Event("OnKeyDown", &TWinControl::OnKeyDown)
        .Event("OnKeyPress", &TWinControl::OnKeyPress)
        .Event("OnKeyUp", &TWinControl::OnKeyUp)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseMove", &TControl::OnMouseMove)
        .Event("OnMouseUp", &TControl::OnMouseUp)
        .Event("OnStartDock", &TControl::OnStartDock)
        .Event("OnStartDrag", &TControl::OnStartDrag);

    // Only Checked is added here; text, font, tab and event entries are registered on the parent,
    // the button.
    registry.RegisterComponentClass<TKestrovaCheckBox, TKestrovaButton>("TKestrovaCheckBox")
        .Property("Checked", &TKestrovaCheckBox::Checked, &TKestrovaCheckBox::SetChecked, false);
    // The radio box's Checked is its own flag; registered again, it keeps the check box's place.
    registry.RegisterComponentClass<TKestrovaRadioBox, TKestrovaCheckBox>("TKestrovaRadioBox")
        .Property("Checked", &TKestrovaRadioBox::Checked, &TKestrovaRadioBox::SetChecked, false);

    // The bar descends from the custom control and not from the button, so it lists Text, Font,
    // Alignment and the mouse events itself. The order matters for a stored Max of 500 and
    // Position of 300: read before Max, that Position would meet the default limit of 100.
    auto bar = registry.RegisterComponentClass<TKestrovaProgressBar, TKestrovaCustomControl>("TKestrovaProgressBar");
    // Range first, so that a stored Position is checked against the stored range, and OnProgress
    // last, so that loading raises no OnProgress.
    bar.Property("Max", &TKestrovaProgressBar::Max, &TKestrovaProgressBar::SetMax, 100)
        .Property("Min", &TKestrovaProgressBar::Min, &TKestrovaProgressBar::SetMin, 0)
        .Property("Position", &TKestrovaProgressBar::Position, &TKestrovaProgressBar::SetPosition, 0)
        // No default: the orientation is always stored.
        .Property("Orientation", &TKestrovaProgressBar::Orientation, &TKestrovaProgressBar::SetOrientation,
                  ProgressBarOrientationIdents(), static_cast<TKestrovaProgressBarOrientation>(0xFF))
        .Event("OnProgress", &TKestrovaProgressBar::OnProgress)
        .Property("Text", &TControl::Text, &TControl::SetText, std::string())
        .Object("Font", &TControl::Font)
        .Property("Alignment", &TKestrovaCustomControl::Alignment, &TKestrovaCustomControl::SetAlignment,
                  AlignmentIdents(), taLeftJustify)
        .Property("Align", &TControl::Align, &TControl::SetAlign, AlignIdents(), alNone);
    CommonEvents(bar);
    // Mouse and drag events follow the shared ones as on the button, but the bar publishes no key
    // events.
    bar.Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseMove", &TControl::OnMouseMove)
        .Event("OnMouseUp", &TControl::OnMouseUp)
        .Event("OnStartDock", &TControl::OnStartDock)
        .Event("OnStartDrag", &TControl::OnStartDrag);
}

}  // namespace Kestrova
