// TKestrovaCustomControl: the base of every skinned control. It never paints its own window at run
// time; its picture comes from RenderSurface and is composed into the layered window of the
// TKestrovaForm it is registered with. The base keeps that registration in step with KestrovaForm,
// pushes picture changes to the screen, holds a layer-only visibility flag and the text alignment,
// and paints a placeholder while the control is edited in a designer.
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
    explicit TKestrovaCustomControl(Platform::TComponent* owner);
    ~TKestrovaCustomControl() override;

    // Published properties. Writing KestrovaForm takes the control out of its previous form's list
    // and appends it to the new form's.
    TKestrovaForm* KestrovaForm() const override { return FKestrovaForm; }
    void SetKestrovaForm(TKestrovaForm* value) override;
    // Whether the control takes part in the form's layer. It never changes the control's own window:
    // a control that is not visible here still receives input. These hide the platform's Visible,
    // which Show, Hide and callers holding a TControl still read and write.
    bool Visible() const { return FLayerVisible; }
    void SetVisible(bool value);

    Platform::TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(Platform::TAlignment value);

    // A new surface of the control's size holding its picture, owned by the caller; null when the
    // control has nothing to show.
    std::unique_ptr<TDIBSection> RenderSurface() override;

    Platform::TControl& LinkedControl() override { return *this; }
    bool LayerVisible() const override { return FLayerVisible; }

    // Pushes a changed picture to the screen when the control is in an attached form's layer.
    void UpdateInForm();

    // A control left out of the layer takes no focus either.
    bool CanFocus() const override;
    // Visible and showing only while it takes part in the layer of an attached form.
    Platform::TAccessibleStates AccessibleStates() const override;
    // Whether the picture carries the focus cue: the control has the focus and its form shows cues.
    bool ShowsFocusCue() const;

    void ReadState(Platform::TReader& reader) override;

protected:
    void Paint() override;

    // The skin item of that name in the form's library, or null (no form, no library, no item).
    TKestrovaLibItem* SkinItem(std::string_view name) const;
    // The skin picture every slice and glyph is cut from, or null.
    const Platform::TPNGObject* SkinImage() const;
    // A new surface of the control's size holding the form's background under the control's
    // bounds; null when the control has no size, or no attached form to take a background from.
    std::unique_ptr<TDIBSection> NewBackgroundSurface() const;
    void Notification(Platform::TComponent* component, Platform::TOperation operation) override;
    // Focus changes redraw the picture only where a cue comes or goes.
    void WMSetFocus(Platform::TMessage& message) override;
    void WMKillFocus(Platform::TMessage& message) override;
    void WMUpdateUIState(Platform::TMessage& message) override;

private:
    TKestrovaForm* FKestrovaForm = nullptr;
    bool FLayerVisible = true;
    Platform::TAlignment FAlignment = Platform::taLeftJustify;
};

}  // namespace Kestrova
