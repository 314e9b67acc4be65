// SPDX-License-Identifier: MIT
#include <kestrova/ui/Screen.h>

#include <algorithm>

#include <kestrova/ui/Application.h>

namespace Kestrova::Platform {

// Keeps the list of forms, each at most once, and forgets the active form when it is removed, so
// FActiveForm does not outlive its entry.
void TScreen::InsertForm(TCustomForm* form) {
    if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    std::erase(FForms, form);
    if (FActiveForm == form) FActiveForm = nullptr;
}

TScreen& Screen() { return Application().Screen(); }

}  // namespace Kestrova::Platform
