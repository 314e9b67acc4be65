// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinFolder.h>

#include <filesystem>
#include <memory>
#include <string>

#include <kestrova/core/RegularFile.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/SkinSource.h>

namespace Kestrova {

namespace {

std::filesystem::path PathOf(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The picture's file, read whole: a PNG file larger than this cannot hold a picture the decoder
// accepts (16384 x 4096 16-bit RGBA rows, twice over for compression that saves nothing).
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t{1} << 30;

}  // namespace

std::string SkinSourcePath(const std::string& folder) { return TextOf(PathOf(folder) / "skin.txt"); }

void PackSkinFolder(const std::string& folder, TKestrovaFS& container, TSkinFolderFiles* files) {
    const std::string sourceName = SkinSourcePath(folder);
    if (files != nullptr) files->Paths.push_back(sourceName);
    std::vector<std::uint8_t> bytes;
    try {
        Platform::TRegularFile source(sourceName);
        bytes = source.ReadAll(MaxSkinSourceBytes, "a skin.txt");
    } catch (const Platform::EFileReadError& e) {
        throw ESkinSourceError(e.what());
    }
    const std::vector<TSourceEntry> entries = ParseSkinSource(std::string(bytes.begin(), bytes.end()), sourceName);
    bytes = {};

    // Every picture is decoded from one budget, as a reader of the packed file decodes them: a
    // folder whose pictures a reader would refuse is refused here, before the next is read.
    Platform::TPNGObject::TPixelBudget budget{KestrovaFSPixelBudget};
    for (const TSourceEntry& e : entries) {
        const std::string where = sourceName + ":" + std::to_string(e.Line) + ": ";
        try {
            switch (e.Kind) {
                case skImage: {
                    const std::string png = TextOf(PathOf(folder) / PathOf(e.File));
                    if (files != nullptr) files->Paths.push_back(png);
                    std::vector<std::uint8_t> stream;
                    try {
                        Platform::TRegularFile file(png);
                        stream = file.ReadAll(MaxPictureFileBytes, "a PNG file");
                    } catch (const Platform::EFileReadError& err) {
                        throw ESkinSourceError(where + err.what());
                    }
                    auto image = std::make_unique<Platform::TPNGObject>();
                    try {
                        image->LoadFromStream(stream, &budget);
                    } catch (const Platform::EPNGError& err) {
                        throw ESkinSourceError(where + png + ": " + err.what());
                    }
                    container.AddImage(e.Name, std::move(image));
                    break;
                }
                case skValue: container.AddInteger(e.Name, static_cast<std::int32_t>(e.Value)); break;
                case skText: container.AddString(e.Name, e.Text); break;
                case skFont: container.AddFont(e.Name, e.Text, e.Size, e.Value, FlagsToFontStyle(e.Style)); break;
            }
        } catch (const EKestrovaFSError& err) {
            throw ESkinSourceError(where + err.what());
        }
    }
}

}  // namespace Kestrova
