// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::EBackendError
/// EBackendError: no window system could be started for the program. Raised when KESTROVA_BACKEND
/// names a backend this program lacks, when no display or compositor is named and no backend was asked
/// for, and (as EX11Error or EWaylandError, which derive from it) when a named display or compositor
/// cannot be reached. The message says what was tried and what to set.
#pragma once

#include <kestrova/core/Config.h>

#include <stdexcept>

namespace Kestrova::Platform {

class KESTROVA_API EBackendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Kestrova::Platform
