// SPDX-License-Identifier: MIT
// EWaylandError: what the Wayland backend raises when the compositor cannot be reached, lacks what
// the backend needs, or the connection breaks.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/platform/BackendError.h>

namespace Kestrova::Platform {

class KESTROVA_API EWaylandError : public EBackendError {
public:
    using EBackendError::EBackendError;
};

}  // namespace Kestrova::Platform
