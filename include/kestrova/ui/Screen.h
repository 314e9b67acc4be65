// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TScreen
/// TScreen: the application's list of forms, in creation order, and the active form.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

namespace Kestrova::Platform {

class TCustomForm;

class KESTROVA_API TScreen {
public:
    /// The number of forms that exist.
    int FormCount() const { return static_cast<int>(FForms.size()); }
    /// The form at index, in creation order. Throws std::out_of_range for a bad index.
    TCustomForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }
    /// The active form, which gets the keys; nullptr when none is active.
    TCustomForm* ActiveForm() const { return FActiveForm; }

    /// Forms add themselves when created.
    void InsertForm(TCustomForm* form);
    /// Forms remove themselves when destroyed.
    void RemoveForm(TCustomForm* form);
    /// Set by the application as forms are activated.
    void SetActiveForm(TCustomForm* form) { FActiveForm = form; }

private:
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
};

/// The screen object of the current application.
KESTROVA_API TScreen& Screen();

}  // namespace Kestrova::Platform
