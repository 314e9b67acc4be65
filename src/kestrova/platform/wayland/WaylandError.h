// EWaylandError: what the Wayland backend raises when the compositor cannot be reached, lacks what
// the backend needs, or the connection breaks.
#pragma once

#include <kestrova/core/Config.h>

#include <stdexcept>

namespace Kestrova::Platform {

class KESTROVA_API EWaylandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Kestrova::Platform
