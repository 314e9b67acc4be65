// Checks a container's header and checksum directly, since the library itself loads a damaged file
// silently as an empty one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include <kestrova/storage/KestrovaFS.h>

namespace Kestrova::Kvs {

struct TContainerCheck {
    bool Ok = false;
    std::string Defect;                   // why it is not ok, naming the file
    std::uint64_t DirectoryEntries = 0;   // 16-byte steps from the directory to the names offset
};

TContainerCheck CheckContainer(const std::string& file);

// Names on err every directory entry the reader left out, with the reason; true when there was one.
bool ReportSkipped(const TKestrovaFS& fs, std::ostream& err);

}  // namespace Kestrova::Kvs
