// TSkinnedFormLink: what the skin library needs of a skinned form component, so that a library that
// has loaded a new skin can ask every such form to redraw without depending on the window layer.
#pragma once

namespace Kestrova {

class TSkinnedFormLink {
public:
    // Recomposes and shows the form; harmless on a form that is not attached.
    virtual void Redraw() = 0;

protected:
    ~TSkinnedFormLink() = default;
};

}  // namespace Kestrova
