// SPDX-License-Identifier: MIT
// Reports what the container reader left out, since the library itself passes over damaged
// entries silently.
#pragma once

#include <ostream>

#include <kestrova/storage/KestrovaFS.h>

namespace Kestrova::Kvs {

// Names on err every directory entry the reader left out, with the reason; true when there was one.
bool ReportSkipped(const TKestrovaFS& fs, std::ostream& err);

}  // namespace Kestrova::Kvs
