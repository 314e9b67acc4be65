#include <kestrova/storage/SkinLoad.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/CRC.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova {

namespace {

TSkinLoadResult Failure(TSkinLoadStatus status, const std::string& fileName, const std::string& defect) {
    return TSkinLoadResult{status, fileName + ": " + defect};
}

const char* KindName(TKestrovaLibType kind) {
    switch (kind) {
        case ltImage: return "an image";
        case ltColor: return "a value";
        case ltInt: return "a text";
        case ltFont: return "a font";
    }
    return "an unknown kind";
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Reads the header and checks the checksum as the reader does, which drops a damaged file silently.
TSkinLoadResult CheckContainerFile(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error)) {
        std::string where;
        if (std::filesystem::path(fileName).is_relative())
            where = " in " + std::filesystem::current_path(error).string();
        return Failure(TSkinLoadStatus::FileMissing, fileName, "no such file" + where);
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return Failure(TSkinLoadStatus::Unreadable, fileName, std::string("cannot be read: ") + std::strerror(errno));
    std::uint8_t header[KestrovaFSHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return Failure(TSkinLoadStatus::Damaged, fileName, "shorter than a skin container's 34-byte header");
    const std::uint32_t directory = Le32(header + 18);
    const std::uint32_t stored = Le32(header + 30);
    std::uint32_t sum = 0;
    in.clear();
    in.seekg(directory);
    if (in) {
        std::vector<char> block(std::size_t{1} << 16);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            CrcUpdate(sum, block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (sum != stored)
        return Failure(TSkinLoadStatus::Damaged, fileName,
                       "the checksum does not match (the file is damaged, cut short or not a skin container)");
    return {};
}

}  // namespace

TSkinLoadResult LoadSkin(TKestrovaLib& library, const std::string& fileName) {
    TSkinLoadResult result = CheckContainerFile(fileName);
    if (!result) {
        library.LoadFromFile(fileName);  // empties the library, as for any unusable file
        return result;
    }
    try {
        library.LoadFromFile(fileName);
    } catch (const Platform::EPNGError& e) {
        return Failure(TSkinLoadStatus::BadImage, fileName, std::string("an image does not decode: ") + e.what());
    }
    const TKestrovaLibItems& items = *library.Items();
    if (items.Count() == 0) return Failure(TSkinLoadStatus::NoItems, fileName, "the container holds no items");
    for (const TCatalogueEntry& entry : SkinCatalogue) {
        const TKestrovaLibItem* item = items.Find(std::string(entry.Name));
        if (item == nullptr || item->DataType() == entry.Kind) continue;
        return Failure(TSkinLoadStatus::WrongKind, fileName,
                       "item " + std::string(entry.Name) + " is " + KindName(item->DataType()) + ", expected " +
                           KindName(entry.Kind));
    }
    return result;
}

}  // namespace Kestrova
