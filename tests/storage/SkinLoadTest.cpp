// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinLoad.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/KestrovaLib.h>
#include "tests/storage/SkinBytes.h"
#include "tests/storage/TempDir.h"

namespace Kestrova {
namespace {

using Testing::TTempDir;

std::unique_ptr<Platform::TPNGObject> Picture() {
    auto image = std::make_unique<Platform::TPNGObject>();
    image->SetSize(4, 2);
    return image;
}

// A small skin that loads clean: the picture, one slice, the caption font.
void WriteGoodSkin(const std::string& file) {
    TKestrovaFS fs(file, false);
    fs.AddImage("src_image", Picture());
    fs.AddString("window_src_wnd_active_lefttop", "0,0,2,2");
    fs.AddFont("font_window_caption", "Tahoma", 8, 0, {});
    fs.Commit();
}

struct TLoadCase {
    const char* Name;
    std::function<void(const std::string& file)> Make;  // writes the file (or not)
    TSkinLoadStatus Outcome;
    const char* ReasonPart;
};

class SkinLoadTest : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(SkinLoadTest, SaysWhyTheSkinCannotBeUsed) {
    const TLoadCase& c = GetParam();
    TTempDir dir;
    const std::string file = dir.File("skin.kvs");
    c.Make(file);
    TKestrovaLib lib(nullptr);
    const TSkinLoadResult result = LoadSkin(lib, file);
    EXPECT_EQ(result.Outcome, c.Outcome) << result.Reason;
    EXPECT_EQ(static_cast<bool>(result), c.Outcome == TSkinLoadStatus::Loaded);
    if (c.Outcome == TSkinLoadStatus::Loaded) {
        EXPECT_TRUE(result.Reason.empty());
        EXPECT_EQ(lib.Items()->Count(), 3);
        EXPECT_TRUE(lib.Opened());
    } else {
        // The reason names the file and the defect.
        EXPECT_NE(result.Reason.find(file), std::string::npos) << result.Reason;
        EXPECT_NE(result.Reason.find(c.ReasonPart), std::string::npos) << result.Reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SkinLoadTest,
    ::testing::Values(
        TLoadCase{"Good", WriteGoodSkin, TSkinLoadStatus::Loaded, ""},
        TLoadCase{"Missing", [](const std::string&) {}, TSkinLoadStatus::FileMissing, "no such file"},
        TLoadCase{"ShortHeader", [](const std::string& f) { Testing::WriteBytes(f, {'K', 'e', 's'}); },
                  TSkinLoadStatus::Damaged, "34-byte header"},
        TLoadCase{"OneByteChanged",
                  [](const std::string& f) {
                      WriteGoodSkin(f);
                      std::vector<std::uint8_t> bytes = Testing::ReadBytes(f);
                      bytes[bytes.size() / 2] ^= 0x40;
                      Testing::WriteBytes(f, bytes);
                  },
                  TSkinLoadStatus::Damaged, "checksum"},
        TLoadCase{"NoEntries", [](const std::string& f) { Testing::WriteBytes(f, Testing::TSkinBytes(34).Bytes()); },
                  TSkinLoadStatus::NoItems, "no items"},
        TLoadCase{"UndecodableImage",
                  [](const std::string& f) {
                      Testing::TSkinBytes s(50);
                      s.Entry(1, 1, 50, 4, 52).Ascii16("a").Put32(0x474E5089u);
                      Testing::WriteBytes(f, s.Bytes());
                  },
                  TSkinLoadStatus::BadImage, "does not decode"},
        TLoadCase{"CaptionFontStoredAsText",
                  [](const std::string& f) {
                      TKestrovaFS fs(f, false);
                      fs.AddImage("src_image", Picture());
                      fs.AddString("font_window_caption", "Tahoma 8");
                      fs.Commit();
                  },
                  TSkinLoadStatus::WrongKind, "item font_window_caption is a text, expected a font"}),
    [](const ::testing::TestParamInfo<TLoadCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace Kestrova
