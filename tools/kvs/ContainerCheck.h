// Checks a container's header and checksum directly, since the library itself loads a damaged file
// silently as an empty one.
#pragma once

#include <cstdint>
#include <string>

namespace Kestrova::Kvs {

struct TContainerCheck {
    bool Ok = false;
    std::string Defect;                   // why it is not ok, naming the file
    std::uint64_t DirectoryEntries = 0;   // 16-byte steps from the directory to the names offset
};

TContainerCheck CheckContainer(const std::string& file);

}  // namespace Kestrova::Kvs
