// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinLoad.h>

#include <filesystem>
#include <memory>
#include <unordered_map>

#include <kestrova/core/RegularFile.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinFolder.h>
#include <kestrova/storage/SkinSource.h>

namespace Kestrova {

namespace {

TSkinLoadResult Failure(TSkinLoadStatus status, const std::string& fileName, const std::string& defect) {
    return TSkinLoadResult{status, fileName + ": " + defect, {}};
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

// A skin opened for reading, or why it cannot be.
struct TOpenedSkin {
    std::unique_ptr<TKestrovaFS> Container;
    TSkinLoadResult Result;
};

std::filesystem::path PathOf(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

// Opens a container file, or packs a skin folder in memory, and checks the container's header and
// checksum; nothing is loaded into a library yet.
TOpenedSkin OpenSkin(const std::string& path) {
    TOpenedSkin out;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(PathOf(path), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        std::string where;
        if (PathOf(path).is_relative()) {
            const std::u8string cwd = std::filesystem::current_path(error).u8string();
            where = " in " + std::string(cwd.begin(), cwd.end());
        }
        out.Result = Failure(TSkinLoadStatus::FileMissing, path, "no such file or folder" + where);
        out.Result.Files = {path};
        return out;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        TSkinFolderFiles files;
        try {
            std::unique_ptr<TKestrovaFS> packed = TKestrovaFS::InMemory(path);
            if (!std::filesystem::exists(PathOf(SkinSourcePath(path)), error)) {
                out.Result = Failure(TSkinLoadStatus::BadSource, path,
                                     "is a folder without a skin.txt; a skin is a skin container file, or a folder "
                                     "holding skin.txt and its pictures");
                out.Result.Files = {SkinSourcePath(path)};
                return out;
            }
            PackSkinFolder(path, *packed, &files);
            out.Container = TKestrovaFS::FromBytes(packed->SaveToBytes(), path);
        } catch (const std::exception& e) {
            out.Result = TSkinLoadResult{TSkinLoadStatus::BadSource, e.what(), files.Paths};
            return out;
        }
        out.Result.Files = std::move(files.Paths);
    } else {
        out.Container = std::make_unique<TKestrovaFS>(path, true);
        out.Result.Files = {path};
    }
    if (const std::string& defect = out.Container->LoadDefect(); !defect.empty()) {
        // Not a regular file, or the system refused to read it, against a file that was read and
        // found to be no (or a damaged) skin container.
        const bool unreadable = status.type() != std::filesystem::file_type::regular &&
                                status.type() != std::filesystem::file_type::directory;
        const bool systemError = defect.starts_with(path + ": cannot ");
        out.Result.Outcome = unreadable || systemError ? TSkinLoadStatus::Unreadable : TSkinLoadStatus::Damaged;
        out.Result.Reason = defect;
        out.Container.reset();
    }
    return out;
}

// Decodes every image (a loaded container keeps them, so the library does not decode them again)
// and checks that the container holds items.
TSkinLoadResult CheckContent(TKestrovaFS& fs, TSkinLoadResult result) {
    if (fs.Count() == 0) return TSkinLoadResult{TSkinLoadStatus::NoItems, fs.FileName() + ": the container holds no items", result.Files};
    for (int i = 0; i < fs.Count(); ++i) {
        if (fs.GetItem(i).DataType != kfImage) continue;
        try {
            fs.SetImageLoaded(i, true);
        } catch (const Platform::EPNGError& e) {
            return TSkinLoadResult{TSkinLoadStatus::BadImage, fs.FileName() + ": an image does not decode: " + e.what(), result.Files};
        }
    }
    return result;
}

// The first entry of each catalogue name must be of the catalogue's kind.
TSkinLoadResult CheckKinds(const TKestrovaFS& fs, TSkinLoadResult result) {
    if (!result) return result;
    constexpr std::uint8_t KindOf[] = {kfImage, kfInteger, kfString, kfFont};  // by TKestrovaLibType
    constexpr TKestrovaLibType LibKindOf[] = {ltImage, ltImage, ltColor, ltInt, ltFont};  // by container kind
    std::unordered_map<std::string, std::uint8_t> firstKind;
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        firstKind.emplace(item.Name, item.DataType);
    }
    for (const TCatalogueEntry& entry : SkinCatalogue) {
        const auto it = firstKind.find(std::string(entry.Name));
        if (it == firstKind.end() || it->second == KindOf[entry.Kind]) continue;
        return TSkinLoadResult{TSkinLoadStatus::WrongKind,
                               fs.FileName() + ": item " + std::string(entry.Name) + " is " + KindName(LibKindOf[it->second]) +
                                   ", expected " + KindName(entry.Kind),
                               result.Files};
    }
    return result;
}

}  // namespace

TSkinLoadResult LoadSkin(TKestrovaLib& library, const std::string& path) {
    TOpenedSkin opened = OpenSkin(path);
    if (!opened.Container) {
        // An unusable skin empties the library, as LoadFromFile does for any unusable file.
        library.LoadFromContainer(*TKestrovaFS::FromBytes({}, path));
        return opened.Result;
    }
    TSkinLoadResult result = CheckContent(*opened.Container, opened.Result);
    if (!result) {
        library.LoadFromContainer(*TKestrovaFS::FromBytes({}, path));
        return result;
    }
    library.LoadFromContainer(*opened.Container);
    return CheckKinds(*opened.Container, std::move(result));
}

TSkinLoadResult ReloadSkin(TKestrovaLib& library, const std::string& path) {
    TOpenedSkin opened = OpenSkin(path);
    if (!opened.Container) return opened.Result;
    TSkinLoadResult result = CheckKinds(*opened.Container, CheckContent(*opened.Container, opened.Result));
    if (result) library.LoadFromContainer(*opened.Container);
    return result;
}

}  // namespace Kestrova
