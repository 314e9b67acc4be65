#include "tools/kvs/ContainerCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

#include <kestrova/storage/CRC.h>
#include <kestrova/storage/KestrovaFS.h>
#include "tools/kvs/SkinSource.h"

namespace Kestrova::Kvs {

TContainerCheck CheckContainer(const std::string& file) {
    TContainerCheck check;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        check.Defect = file + ": not a regular file";
        return check;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        check.Defect = file + ": cannot open: " + std::strerror(errno);
        return check;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    std::uint8_t header[KestrovaFSHeaderSize];
    if (size < sizeof header || !in.read(reinterpret_cast<char*>(header), sizeof header)) {
        check.Defect = file + ": shorter than the 34-byte header";
        return check;
    }
    auto le32 = [&header](int at) {
        return static_cast<std::uint32_t>(header[at]) | (static_cast<std::uint32_t>(header[at + 1]) << 8) |
               (static_cast<std::uint32_t>(header[at + 2]) << 16) | (static_cast<std::uint32_t>(header[at + 3]) << 24);
    };
    const std::uint32_t directory = le32(18);
    const std::uint32_t names = le32(22);
    const std::uint32_t stored = le32(30);
    std::uint32_t r = 0;
    if (directory < size) {
        in.seekg(directory);
        std::vector<char> block(1 << 16);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            CrcUpdate(r, block.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    if (r != stored) {
        check.Defect = file + ": checksum mismatch: the header says " + Hex32(stored) + ", the content gives " + Hex32(r);
        return check;
    }
    check.DirectoryEntries = names > directory ? (std::uint64_t{names} - directory + 15) / 16 : 0;
    check.Ok = true;
    return check;
}

bool ReportSkipped(const TKestrovaFS& fs, std::ostream& err) {
    for (const TKestrovaFSSkip& skip : fs.Skipped()) {
        err << fs.FileName() << ": directory entry " << skip.Entry << " skipped: " << skip.Reason << "\n";
    }
    if (fs.SkippedCount() > fs.Skipped().size()) {
        err << fs.FileName() << ": " << fs.SkippedCount() - fs.Skipped().size() << " more directory entries skipped\n";
    }
    return fs.SkippedCount() > 0;
}

}  // namespace Kestrova::Kvs
