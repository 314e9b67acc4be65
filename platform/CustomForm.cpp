#include "platform/CustomForm.h"

#include "platform/Screen.h"

namespace Kestrova::Platform {

TCustomForm::TCustomForm(TComponent* owner) : TComponent(owner) { Screen().AddForm(this); }

TCustomForm::~TCustomForm() {
    // Owned components may still call back into the form while they are destroyed.
    DestroyComponents();
    Screen().RemoveForm(this);
}

}  // namespace Kestrova::Platform
