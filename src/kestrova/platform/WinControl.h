// TWinControl: a control that holds child controls, can take the input focus and is told its size
// with WM_SIZE. Children are not host windows: the platform routes input to them and paints them.
#pragma once

#include <kestrova/platform/Config.h>

#include <vector>

#include <kestrova/platform/Control.h>

#include <kestrova/platform/SystemMacrosBegin.h>

namespace Kestrova::Platform {

class KESTROVA_API TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

    // The deepest showing child under p (client coordinates), or null. Disabled controls are found
    // only with allowDisabled.
    TControl* ControlAtPos(TPoint p, bool allowDisabled) const;

    bool Focused() const;
    bool CanFocus() const;
    // Makes this control the focused one of its form.
    virtual void SetFocus();

    // Position in the keyboard order among the parent's children, and whether the control takes
    // part in it. Stored for form descriptions; the window systems deliver no keyboard input yet.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int value) { FTabOrder = value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // Places the children that have an Align other than alNone inside the client area.
    void AlignControls();

protected:
    void BoundsChanged(bool sized) override;
    // The WParam of the WM_SIZE a size change sends.
    virtual std::uint32_t SizeKind() const { return SIZE_RESTORED; }
    void WMSize(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;

    virtual void DoEnter();
    virtual void DoExit();

private:
    friend class TControl;
    friend class TCustomForm;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> FControls;
    bool FAligning = false;
    int FTabOrder = -1;
    bool FTabStop = false;
};

}  // namespace Kestrova::Platform

#include <kestrova/platform/SystemMacrosEnd.h>
