// SPDX-License-Identifier: MIT
// kvs as a skin author meets it first: a new skin that packs and verifies clean, verify's findings
// for names the library never reads, help for each command, and the version.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <kestrova/core/Config.h>
#include "tests/storage/TempDir.h"

namespace Kestrova {
namespace {

using Testing::TTempDir;

struct TRun {
    int Status = -1;
    std::string Out;
};

class KvsAuthoringTest : public ::testing::Test {
protected:
    // Runs kvs with arguments (shell words), standard error joined to standard output.
    TRun Kvs(const std::string& arguments) {
        const std::string command = std::string("'") + KVS_PROGRAM + "' " + arguments + " 2>&1";
        TRun run;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.Out.append(buffer, n);
        const int status = ::pclose(pipe.release());
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    std::string Path(const std::string& name) const { return FDir.File(name); }

    TTempDir FDir;
};

TEST_F(KvsAuthoringTest, ANewSkinPacksAndVerifiesCleanFromEitherArt) {
    for (const std::string from : {"default", "dusk"}) {
        const std::string dir = Path("new-" + from);
        const TRun made = Kvs("new '" + dir + "' --from " + from);
        ASSERT_EQ(made.Status, 0) << made.Out;
        EXPECT_TRUE(std::filesystem::exists(dir + "/src_image.png")) << from;
        const TRun packed = Kvs("pack '" + dir + "' -o '" + dir + ".kvs'");
        ASSERT_EQ(packed.Status, 0) << packed.Out;
        const TRun verified = Kvs("verify '" + dir + ".kvs'");
        EXPECT_EQ(verified.Status, 0) << from;
        EXPECT_EQ(verified.Out, "") << from;
    }
}

TEST_F(KvsAuthoringTest, NewLeavesAnExistingSkinAlone) {
    const std::string dir = Path("mine");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/skin.txt") << "# my work\n";
    const TRun run = Kvs("new '" + dir + "'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find(dir + "/skin.txt: already there"), std::string::npos) << run.Out;
    std::ifstream in(dir + "/skin.txt");
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "# my work\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/src_image.png"));
}

TEST_F(KvsAuthoringTest, VerifyNamesUnknownItemsAndMetricNamesWithTheNearestKnownOne) {
    // A clean new skin with a few entries an author might get wrong appended.
    const std::string dir = Path("typos");
    ASSERT_EQ(Kvs("new '" + dir + "'").Status, 0);
    std::ofstream(dir + "/skin.txt", std::ios::app) << "window_pos_buton_close = text 1,2\n"
                                                       "author_note = text drawn by hand\n"
                                                       "window_size_lefttop = text 0,0,$FORM.HEIGHT,10\n"
                                                       "window_pos_caption = text 0,0,$form.widht-8,24\n"
                                                       "window_size_left = text 0,$top,5,$form.height\n";
    const std::string file = dir + ".kvs";
    ASSERT_EQ(Kvs("pack '" + dir + "' -o '" + file + "'").Status, 0);
    const TRun run = Kvs("verify '" + file + "'");
    EXPECT_EQ(run.Status, 1);
    const struct {
        const char* Finding;
    } expected[] = {
        {": item window_pos_buton_close is not a name the library reads (did you mean window_pos_button_close?)"},
        {": item author_note is not a name the library reads\n"},  // nothing close to suggest
        {": item window_pos_caption: \"$form.widht\" is not a metric name and is skipped as if it were not there "
         "(did you mean $form.width?)"},
        {": item window_size_left: \"$top\" is not a metric name and is skipped as if it were not there; "},
    };
    for (const auto& e : expected) EXPECT_NE(run.Out.find(file + e.Finding), std::string::npos) << e.Finding << "\n" << run.Out;
    // Names match in any case, so $FORM.HEIGHT is known; a later duplicate name is not reported.
    EXPECT_EQ(run.Out.find("$form.height\" is not"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("window_size_lefttop is not"), std::string::npos) << run.Out;
}

// The controls' fonts and the palette may be left out; when present each must be of its kind, and a
// palette colour a plain 0x00BBGGRR value.
TEST_F(KvsAuthoringTest, VerifyLetsTheFontsAndPaletteBeLeftOutButChecksTheirKinds) {
    const std::string dir = Path("palette");
    ASSERT_EQ(Kvs("new '" + dir + "' --from dusk").Status, 0);
    std::string kept;
    {
        std::ifstream in(dir + "/skin.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("color_", 0) == 0 || (line.rfind("font_", 0) == 0 && line.rfind("font_window_caption", 0) != 0))
                continue;
            kept += line + "\n";
        }
    }
    std::ofstream(dir + "/skin.txt") << kept;
    ASSERT_EQ(Kvs("pack '" + dir + "' -o '" + dir + ".kvs'").Status, 0);
    const TRun bare = Kvs("verify '" + dir + ".kvs'");
    EXPECT_EQ(bare.Status, 0) << bare.Out;
    EXPECT_EQ(bare.Out, "");

    std::ofstream(dir + "/skin.txt", std::ios::app) << "font_button_hover = text 1,2\n"
                                                       "font_checkbox_normal = value 0xE6E8EE\n"
                                                       "color_window = value 0xFF00000F\n"
                                                       "color_button_face = font \"DejaVu Sans\" 8 0x000000\n"
                                                       "color_window_text = value 0x00EEE8E6\n";
    const std::string file = dir + "-wrong.kvs";
    ASSERT_EQ(Kvs("pack '" + dir + "' -o '" + file + "'").Status, 0);
    const TRun run = Kvs("verify '" + file + "'");
    EXPECT_EQ(run.Status, 1);
    for (const char* finding : {
             ": item font_button_hover is a text, expected a font\n",
             ": item font_checkbox_normal is a value, expected a font\n",
             ": colour color_window (0xFF00000F) has a top byte; a palette colour is 0x00BBGGRR (blue first)",
             ": item color_button_face is a font, expected a value\n",
         }) {
        EXPECT_NE(run.Out.find(file + finding), std::string::npos) << finding << "\n" << run.Out;
    }
    EXPECT_EQ(run.Out.find("color_window_text"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("missing item"), std::string::npos) << run.Out;
}

TEST_F(KvsAuthoringTest, EveryCommandHasHelpAndTheToolItsVersion) {
    const TRun version = Kvs("--version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("kvs ") + KESTROVA_VERSION_STRING + "\n");
    for (const std::string command : {"new", "pack", "unpack", "list", "verify", "eval", "rect", "preview"}) {
        const TRun help = Kvs(command + " --help");
        EXPECT_EQ(help.Status, 0) << command;
        EXPECT_EQ(help.Out.rfind("usage: kvs " + command + " ", 0), 0u) << help.Out;
    }
}

}  // namespace
}  // namespace Kestrova
