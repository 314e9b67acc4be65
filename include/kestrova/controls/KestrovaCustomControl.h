// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaCustomControl
/// TKestrovaCustomControl: the base of every skinned control. It never paints its own window at run
/// time; its picture comes from RenderSurface and is composed into the layered window of the
/// TKestrovaForm it is registered with. The base keeps that registration in step with KestrovaForm,
/// pushes picture changes to the screen, holds a layer-only visibility flag and the text alignment,
/// and paints a placeholder while the control is edited in a designer.
///
/// Owned by its owner component (usually the form) like any control; registered with, not owned by,
/// its TKestrovaForm. Bounds are the form's logical pixels.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string_view>

#include <kestrova/ui/CustomControl.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/core/Types.h>
#include <kestrova/window/SkinnedControlLink.h>

namespace Kestrova {

class TKestrovaLibItem;

class KESTROVA_API TKestrovaCustomControl : public Platform::TCustomControl, public TSkinnedControlLink {
public:
    /// A control owned by owner, not yet registered with a skinned form.
    explicit TKestrovaCustomControl(Platform::TComponent* owner);
    ~TKestrovaCustomControl() override;

    /// Published properties. Writing KestrovaForm takes the control out of its previous form's list
    /// and appends it to the new form's.
    TKestrovaForm* KestrovaForm() const override { return FKestrovaForm; }
    void SetKestrovaForm(TKestrovaForm* value) override;
    /// Whether the control takes part in the form's layer. It never changes the control's own window:
    /// a control that is not visible here still receives input. These hide the platform's Visible,
    /// which Show, Hide and callers holding a TControl still read and write.
    bool Visible() const { return FLayerVisible; }
    /// Includes the control in the form's layer or leaves it out; a change redraws that part of the form.
    void SetVisible(bool value);

    /// The horizontal alignment of the control's text (default taLeftJustify).
    Platform::TAlignment Alignment() const { return FAlignment; }
    /// Sets the alignment and redraws.
    virtual void SetAlignment(Platform::TAlignment value);

    /// Published. False (the default): where the skin holds a font for the control's text (font_...
    /// items), the text is drawn in it, face, size, style and colour; Font is used where it holds
    /// none. True: the text is always drawn in Font, whatever the skin holds.
    bool UseOwnFont() const { return FUseOwnFont; }
    /// Sets UseOwnFont and redraws.
    void SetUseOwnFont(bool value);

    /// A new surface of the control's size holding its picture, owned by the caller; null when the
    /// control has nothing to show.
    std::unique_ptr<TDIBSection> RenderSurface() override;

    Platform::TControl& LinkedControl() override { return *this; }
    bool LayerVisible() const override { return FLayerVisible; }

    /// Pushes a changed picture to the screen when the control is in an attached form's layer.
    void UpdateInForm();

    /// A control left out of the layer takes no focus either.
    bool CanFocus() const override;
    /// Visible and showing only while it takes part in the layer of an attached form.
    Platform::TAccessibleStates AccessibleStates() const override;
    /// Whether the picture carries the focus cue: the control has the focus and its form shows cues.
    bool ShowsFocusCue() const;

    void ReadState(Platform::TReader& reader) override;

protected:
    void Paint() override;

    /// The skin item of that name in the form's library, or null (no form, no library, no item).
    TKestrovaLibItem* SkinItem(std::string_view name) const;
    /// The skin picture every slice and glyph is cut from, or null.
    const Platform::TPNGObject* SkinImage() const;
    /// A new surface of the control's size holding the form's background under the control's
    /// bounds, its canvas resolving system colours through the form's palette; null when the control
    /// has no size, or no attached form to take a background from.
    std::unique_ptr<TDIBSection> NewBackgroundSurface() const;
    /// The font the text is drawn in: the skin's font item name, else the skin's font item
    /// fallback (the normal state's), else Font; Font alone while UseOwnFont is set. The reference
    /// is valid until the skin or Font changes.
    const Platform::TFont& TextFont(std::string_view name, std::string_view fallback) const;
    void Notification(Platform::TComponent* component, Platform::TOperation operation) override;
    /// Focus changes redraw the picture only where a cue comes or goes.
    void WMSetFocus(Platform::TMessage& message) override;
    void WMKillFocus(Platform::TMessage& message) override;
    void WMUpdateUIState(Platform::TMessage& message) override;

private:
    TKestrovaForm* FKestrovaForm = nullptr;
    bool FLayerVisible = true;
    Platform::TAlignment FAlignment = Platform::taLeftJustify;
    bool FUseOwnFont = false;
};

}  // namespace Kestrova
