// SPDX-License-Identifier: MIT
// Live reload: a skin folder watched by TSkinWatcher while the form shows it. A change written to
// disk shows in the composite after the watcher's timer next looks (a bounded number of turns of
// the message loop); an edit that breaks the skin is reported and leaves the last good picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/SkinWatcher.h>
#include "tests/storage/TempDir.h"
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

class SkinReloadTest : public SkinnedFormTest {
protected:
    // The composite's pixels, row by row.
    std::vector<std::uint32_t> Picture() {
        std::vector<std::uint32_t> pixels;
        const TDIBSection& s = *Skinned->Composite();
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) pixels.push_back(PixelAt(s, x, y));
        return pixels;
    }
    // Turns the message loop (the virtual clock moves to each next timer) until the composite
    // differs from before, or the wait is over: 100 turns and 10 s of real time at most.
    bool WaitForChangeFrom(const std::vector<std::uint32_t>& before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int turn = 0; turn < 100 && std::chrono::steady_clock::now() < deadline; ++turn) {
            App->HandleMessage();
            if (Picture() != before) return true;
        }
        return false;
    }
    // Turns the loop until the watcher has reported as many loads as count, within the same bounds.
    bool WaitForReloads(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int turn = 0; turn < 100 && std::chrono::steady_clock::now() < deadline; ++turn) {
            if (Results.size() >= count) return true;
            App->HandleMessage();
        }
        return Results.size() >= count;
    }

    TTempDir Dir;
    std::vector<TSkinLoadResult> Results;
};

TEST_F(SkinReloadTest, AChangeOnDiskShowsAndABrokenEditKeepsTheLastGoodSkin) {
    const std::string folder = Dir.File("skin");
    std::filesystem::copy(KESTROVA_SKIN_DIR, folder, std::filesystem::copy_options::recursive);
    auto* watcher = Form->Create<TSkinWatcher>();
    watcher->SetLibrary(Lib);
    watcher->SetSkinPath(folder);
    watcher->OnReload = [this](Platform::TObject*, const TSkinLoadResult& result) { Results.push_back(result); };
    watcher->SetActive(true);
    ASSERT_EQ(Results.size(), 1u);
    ASSERT_TRUE(Results[0]) << Results[0].Reason;
    Skinned->Attach();
    ASSERT_TRUE(Skinned->Attached());
    App->ProcessMessages();
    const std::vector<std::uint32_t> first = Picture();

    // The picture's colours turned around, written as an editor saves: a new file renamed over it.
    Platform::TPNGObject image;
    image.LoadFromFile(folder + "/src_image.png");
    for (std::int32_t y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.ScanLineForWrite(y);
        for (std::int32_t x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<std::uint8_t>(255 - row[4 * x + c]);
        }
    }
    image.SaveToFile(folder + "/new.png");
    std::filesystem::rename(folder + "/new.png", folder + "/src_image.png");
    ASSERT_TRUE(WaitForChangeFrom(first)) << "the changed picture did not show";
    ASSERT_EQ(Results.size(), 2u);
    EXPECT_TRUE(Results[1]) << Results[1].Reason;
    const std::vector<std::uint32_t> second = Picture();

    // A broken line: reported, naming the file and the line, and the picture stays.
    std::ofstream(folder + "/skin.txt", std::ios::app) << "broken line\n";
    ASSERT_TRUE(WaitForReloads(3)) << "the broken edit was not noticed";
    EXPECT_FALSE(Results[2]);
    EXPECT_NE(Results[2].Reason.find("skin.txt:"), std::string::npos) << Results[2].Reason;
    EXPECT_NE(Results[2].Reason.find("broken line"), std::string::npos) << Results[2].Reason;
    App->ProcessMessages();
    EXPECT_TRUE(Skinned->Attached());
    EXPECT_EQ(Picture(), second);
    EXPECT_NE(second, first);
}

}  // namespace
}  // namespace Kestrova::Testing
