/// \class Kestrova::Platform::TScreen
/// TScreen: the application's list of forms, in creation order, and the active form.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

namespace Kestrova::Platform {

class TCustomForm;

class KESTROVA_API TScreen {
public:
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }
    TCustomForm* ActiveForm() const { return FActiveForm; }

    void InsertForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form) { FActiveForm = form; }

private:
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
};

/// The screen object of the current application.
KESTROVA_API TScreen& Screen();

}  // namespace Kestrova::Platform
