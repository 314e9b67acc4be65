// TScreen: the application's list of forms, in creation order.
#pragma once

#include <vector>

namespace Kestrova::Platform {

class TCustomForm;

class TScreen {
public:
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }

    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);

private:
    std::vector<TCustomForm*> FForms;
};

// The application's screen object.
TScreen& Screen();

}  // namespace Kestrova::Platform
