// SPDX-License-Identifier: MIT
// kvs verify FILE: checksum, image decoding and the item catalogue (names the skin must hold, the
// kinds of every name it holds, palette colours), one line per finding.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/MetricExpression.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/ContainerCheck.h"
#include "tools/kvs/NameCheck.h"
#include <kestrova/storage/SkinSource.h>

namespace Kestrova::Kvs {

namespace {

// The container kind an item kind is stored as.
std::uint8_t ContainerKind(TKestrovaLibType kind) {
    switch (kind) {
        case ltImage: return kfImage;
        case ltColor: return kfInteger;
        case ltInt: return kfString;
        case ltFont: return kfFont;
    }
    return 0;
}

// Metrics that use the form's size are checked at a typical window size.
constexpr std::int32_t SampleWidth = 400;
constexpr std::int32_t SampleHeight = 300;

// The shadow's widths (left, top, right, bottom): none negative, and a visible frame left between
// them at the sample size.
void CheckShadow(const std::string& file, const std::int32_t (&f)[4], std::vector<std::string>& findings) {
    const std::string widths = std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + "," +
                               std::to_string(f[3]);
    if (f[0] < 0 || f[1] < 0 || f[2] < 0 || f[3] < 0) {
        findings.push_back(file + ": item window_size_shadow (" + widths +
                           ") has a negative width; the library reads it as 0");
    } else if (std::int64_t{f[0]} + f[2] >= SampleWidth || std::int64_t{f[1]} + f[3] >= SampleHeight) {
        findings.push_back(file + ": item window_size_shadow (" + widths + ") leaves no visible frame in a " +
                           std::to_string(SampleWidth) + "x" + std::to_string(SampleHeight) + " window");
    }
}

int RunVerify(const TParsedArgs& args) {
    const std::string& file = Operand(args);
    std::vector<std::string> findings;
    TKestrovaFS fs(file, true);
    if (!fs.LoadDefect().empty()) {
        std::cout << fs.LoadDefect() << "\n";
        return 1;
    }
    const bool skipped = ReportSkipped(fs, std::cout);

    // The first entry of each name is the one a lookup finds.
    std::map<std::string, int> first;
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        first.emplace(item.Name, i);
        if (item.DataType != kfImage) continue;
        try {
            fs.SetImageLoaded(i, true);
        } catch (const std::exception& err) {
            findings.push_back(err.what());
        }
    }

    const Platform::TPNGObject* source = nullptr;
    if (auto it = first.find("src_image"); it != first.end()) source = fs.GetItem(it->second).Image();

    for (const TCatalogueEntry& c : SkinCatalogue) {
        const std::string name(c.Name);
        const auto it = first.find(name);
        if (it == first.end()) {
            if (!c.Optional) findings.push_back(file + ": missing item " + name);
            continue;
        }
        const TKestrovaFSItem item = fs.GetItem(it->second);
        const std::uint8_t expected = ContainerKind(c.Kind);
        if (item.DataType != expected) {
            findings.push_back(file + ": item " + name + " is a " + KindWord(item.DataType) + ", expected a " + KindWord(expected));
            continue;
        }
        // A palette colour is a plain 0x00BBGGRR value; the library ignores one with a top byte.
        const std::uint32_t colour = item.Integer() != nullptr ? static_cast<std::uint32_t>(*item.Integer()) : 0;
        if (item.DataType == kfInteger && (colour & 0xFF000000u) != 0) {
            findings.push_back(file + ": colour " + name + " (" + Hex32(colour) +
                               ") has a top byte; a palette colour is 0x00BBGGRR (blue first) and this one is ignored");
            continue;
        }
        if (item.DataType != kfString) continue;
        // Traps: what the evaluator does with the text that its author most likely did not mean.
        for (const std::string& trap : ExpressionTraps(*item.String())) findings.push_back(file + ": item '" + name + "': " + trap);
        std::int32_t f[4] = {};
        try {
            for (std::uint32_t k = 0; k < 4; ++k) f[k] = EvaluateMetric(*item.String(), k, SampleWidth, SampleHeight);
        } catch (const std::exception& err) {
            findings.push_back(file + ": item " + name + ": " + err.what());
            continue;
        }
        if (name == "window_size_shadow") CheckShadow(file, f, findings);
        if (!c.Slice || source == nullptr) continue;
        const std::int64_t right = std::int64_t{f[0]} + f[2];
        const std::int64_t bottom = std::int64_t{f[1]} + f[3];
        if (f[0] < 0 || f[1] < 0 || f[2] < 0 || f[3] < 0 || right > source->Width() || bottom > source->Height()) {
            findings.push_back(file + ": slice " + name + " (" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
                               std::to_string(f[2]) + "," + std::to_string(f[3]) + ") lies outside src_image (" +
                               std::to_string(source->Width()) + "x" + std::to_string(source->Height()) + ")");
        }
    }

    // Denser pictures: images of exactly their density times the size of src_image, so that every
    // slice, times the density, lies on them.
    for (const TDensityPicture& density : SourceImageDensities) {
        const std::string name(density.Name);
        const auto it = first.find(name);
        if (it == first.end()) continue;
        const TKestrovaFSItem item = fs.GetItem(it->second);
        if (item.DataType != kfImage) {
            findings.push_back(file + ": item " + name + " is a " + KindWord(item.DataType) + ", expected a " + KindWord(kfImage));
            continue;
        }
        const Platform::TPNGObject* image = item.Image();
        if (image == nullptr || source == nullptr) continue;
        const std::int64_t w = std::int64_t{source->Width()} * density.Density;
        const std::int64_t h = std::int64_t{source->Height()} * density.Density;
        if (image->Width() != w || image->Height() != h) {
            findings.push_back(file + ": picture " + name + " is " + std::to_string(image->Width()) + "x" +
                               std::to_string(image->Height()) + ", expected " + std::to_string(w) + "x" + std::to_string(h) +
                               " (" + std::to_string(density.Density) + " times src_image); it is not used");
        }
    }

    const std::vector<std::string> names = CheckNames(file, fs);
    findings.insert(findings.end(), names.begin(), names.end());

    for (const std::string& finding : findings) std::cout << finding << "\n";
    return findings.empty() && !skipped ? 0 : 1;
}

}  // namespace

const TKvsCommand VerifyCommand{"verify", "FILE", "check checksum, images and the item catalogue; exit 1 on any finding", {}, 1, 1,
                                RunVerify};

}  // namespace Kestrova::Kvs
