// SPDX-License-Identifier: MIT
// A control of the program's own that screen readers see: an on/off switch that says it is a check
// box, whether it is checked, and offers "toggle"; run headless, it toggles itself through its
// accessibility node as an assistive technology would and checks what the node then says.
#include <iostream>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/CustomControl.h>
#include <kestrova/ui/Form.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

// [recipe]
// The Accessible... methods say what the control is; NotifyAccessible announces a change (and does
// nothing while no assistive technology listens). The name comes from the caption, from
// SetAccessibleName, or from a TLabel whose FocusControl the control is.
class TSwitch : public TCustomControl {
public:
    explicit TSwitch(TComponent* owner) : TCustomControl(owner) {
        SetTabStop(true);
        OnClick = [this](TObject*) { SetOn(!FOn); };
    }
    bool On() const { return FOn; }
    void SetOn(bool value) {
        if (value == FOn) return;
        FOn = value;
        Invalidate();
        NotifyAccessible(TAccessibleEventKind::StateChange, asChecked, value);
    }

    TAccessibleRole AccessibleRole() const override { return arCheckBox; }
    TAccessibleStates AccessibleStates() const override {
        TAccessibleStates states = TCustomControl::AccessibleStates();
        states.Include(asCheckable);
        if (FOn) states.Include(asChecked);
        return states;
    }
    std::vector<TAccessibleAction> AccessibleActions() const override { return {aaToggle}; }
    bool DoAccessibleAction(TAccessibleAction action) override {
        if (action != aaToggle || !Enabled()) return false;
        Click();  // as the user's click: OnClick toggles
        return true;
    }

protected:
    void Paint() override {
        Canvas().Brush().SetColor(FOn ? 0x00A000 : 0x808080);
        Canvas().FillRect(ClientRect());
    }

private:
    bool FOn = false;
};
// [recipe end]

int main() try {
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Switches");
    form->SetBounds(200, 150, 240, 120);
    auto* wifi = form->Create<TSwitch>();
    wifi->SetParent(form);
    wifi->SetBounds(16, 16, 48, 24);
    wifi->SetAccessibleName("Wi-Fi");
    form->Show();
    application.ProcessMessages();

    TAccessibleNode& node = wifi->Accessible();
    const bool toggled = node.DoAction(aaToggle);
    const bool ok = toggled && wifi->On() && node.States().Contains(asChecked) && node.Name() == "Wi-Fi" &&
                    node.Role() == arCheckBox && node.Parent() == &form->Accessible();
    std::cout << node.Name() << ": " << (wifi->On() ? "on" : "off") << '\n';
    return ok ? 0 : 1;
} catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
}
