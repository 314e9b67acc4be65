/*
 * Holds the forms as plain pointers, each at most once; removing one frees nothing and keeps the
 * others' order.
 */
#include "platform/Screen.h"

#include <algorithm>

namespace Kestrova::Platform {

void TScreen::AddForm(TCustomForm* form) {
    if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) { std::erase(FForms, form); }

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace Kestrova::Platform
