// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TForm
/// TForm: the form class applications derive their forms from.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/ui/CustomForm.h>

namespace Kestrova::Platform {

class KESTROVA_API TForm : public TCustomForm {
public:
    /// A form owned by owner (usually the application: see TApplication::CreateForm).
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

}  // namespace Kestrova::Platform
