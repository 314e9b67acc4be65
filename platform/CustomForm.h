// TCustomForm: a top-level window holding controls and components; listed with the screen while it
// exists. (The control and window parts arrive with the platform's control layer.)
#pragma once

#include "platform/Component.h"

namespace Kestrova::Platform {

class TCustomForm : public TComponent {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
};

}  // namespace Kestrova::Platform
