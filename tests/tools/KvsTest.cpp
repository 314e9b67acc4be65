// SPDX-License-Identifier: MIT
// Runs the kvs program as skin authors do and checks its output, exit status and files.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>
#include "tests/hostile/HostileSkins.h"
#include "tests/storage/SkinBytes.h"
#include "tests/storage/TempDir.h"
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/KestrovaLibItems.h>
#include <kestrova/storage/SkinLoad.h>

namespace Kestrova {
namespace {

using Testing::ReadBytes;
using Testing::TTempDir;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class KvsTest : public ::testing::Test {
protected:
    // Runs kvs with the arguments given, and with the environment variables of environment
    // ("NAME=VALUE ...") set for it alone.
    TRun Kvs(const std::string& arguments, const std::string& environment = {}) {
        return Shell((environment.empty() ? "" : "env " + environment + " ") + Quote(KVS_PROGRAM) + " " + arguments);
    }
    // Runs kvs under a resource limit of the shell's ulimit ("-f 8": 8 blocks of file size).
    TRun Limited(const std::string& limit, const std::string& arguments) {
        return Shell("sh -c " + Quote("ulimit " + limit + " && exec " + Quote(KVS_PROGRAM) + " " + arguments));
    }
    TRun Shell(const std::string& line) {
        const std::string errFile = FDir.File("stderr.txt");
        const std::string command = line + " 2>" + Quote(errFile);
        TRun run;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.Out.append(buffer, n);
        const int status = ::pclose(pipe.release());
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::vector<std::uint8_t> err = ReadBytes(errFile);
        run.Err.assign(err.begin(), err.end());
        return run;
    }

    // A skin source folder with skin.txt and one 6x4 PNG.
    std::string Source(const std::string& folder, const std::string& skinText) {
        const std::string dir = FDir.File(folder);
        std::filesystem::create_directories(dir);
        Platform::TPNGObject image;
        image.SetSize(6, 4);
        image.ScanLineForWrite(1)[3] = 255;
        image.SaveToFile(dir + "/pic.png");
        std::ofstream(dir + "/skin.txt", std::ios::binary) << skinText;
        return dir;
    }

    TTempDir FDir;
};

const char* const EveryKind =
    "# every kind\n"
    "\n"
    "src_image = image pic.png\n"
    "colour = value 0x1FFFFFFF\n"
    "negative = value -5\n"
    "caption = text 0,0,$form.width,24\n"
    "blank =  text  two leading blanks\n"
    "empty = text\n"
    "font_window_caption = font \"DejaVu Sans\" 9 0x00FF00 bold strikeout\r\n"
    "plain = font \"Tahoma\" -8 255\n";

TEST_F(KvsTest, PackListUnpackPackRoundTrip) {
    const std::string src = Source("src", EveryKind);
    const std::string packed = FDir.File("a.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(src) + " -o " + Quote(packed)).Status, 0);

    const TRun list = Kvs("list " + Quote(packed));
    EXPECT_EQ(list.Status, 0);
    EXPECT_EQ(list.Out,
              "0\timage\tsrc_image\t6x4\n"
              "1\tvalue\tcolour\t536870911 0x1FFFFFFF\n"
              "2\tvalue\tnegative\t-5 0xFFFFFFFB\n"
              "3\ttext\tcaption\t0,0,$form.width,24\n"
              "4\ttext\tblank\t two leading blanks\n"
              "5\ttext\tempty\t\n"
              "6\tfont\tfont_window_caption\t\"DejaVu Sans\" 9 0x0000FF00 bold strikeout\n"
              "7\tfont\tplain\t\"Tahoma\" -8 0x000000FF\n");

    // The library reads what pack wrote, and pack writes what the container class writes.
    const std::string direct = FDir.File("direct.kvs");
    {
        TKestrovaFS fs(direct, false);
        auto image = std::make_unique<Platform::TPNGObject>();
        image->LoadFromFile(src + "/pic.png");
        fs.AddImage("src_image", std::move(image));
        fs.AddInteger("colour", 0x1FFFFFFF);
        fs.AddInteger("negative", -5);
        fs.AddString("caption", "0,0,$form.width,24");
        fs.AddString("blank", " two leading blanks");
        fs.AddString("empty", "");
        fs.AddFont("font_window_caption", "DejaVu Sans", 9, 0xFF00, {Platform::fsBold, Platform::fsStrikeOut});
        fs.AddFont("plain", "Tahoma", -8, 255, {});
        fs.Commit();
    }
    EXPECT_EQ(ReadBytes(packed), ReadBytes(direct));

    const std::string out = FDir.File("out");
    ASSERT_EQ(Kvs("unpack " + Quote(packed) + " -o " + Quote(out)).Status, 0);
    const std::string again = FDir.File("b.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(out) + " -o " + Quote(again)).Status, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(packed));
    EXPECT_EQ(ReadBytes(out + "/src_image.png"), ReadBytes(src + "/pic.png"));
}

TEST_F(KvsTest, PackErrorsNameFileLineAndDefectAndLeaveNoOutput) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"a = value 1\nb = colour 2\n", "skin.txt:2: unknown kind 'colour'"},
        {"a = value 0x1FFFFFFFF\n", "skin.txt:1: value '0x1FFFFFFFF' is not a 32-bit number"},
        {"a = value 4294967296\n", "skin.txt:1: value '4294967296' is not a 32-bit number"},
        {"just words\n", "skin.txt:1: expected NAME = KIND VALUE"},
        {"f = font \"Tahoma 8 0\n", "skin.txt:1: font face has no closing quote"},
        {"f = font \"Tahoma\" 8 0 heavy\n", "skin.txt:1: unknown font style 'heavy'"},
        {"f = font Tahoma 8 0\n", "skin.txt:1: expected font"},
        {"# c\ni = image missing.png\n", "missing.png"},
        {"i = image skin.txt\n", "skin.txt"},
    };
    for (const Case& c : cases) {
        const std::string src = Source("bad", c.text);
        const std::string target = FDir.File("bad.kvs");
        const TRun run = Kvs("pack " + Quote(src) + " -o " + Quote(target));
        EXPECT_EQ(run.Status, 1) << c.text;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
        // Neither the target nor a temporary file is left behind.
        int leftovers = 0;
        for (const auto& entry : std::filesystem::directory_iterator(FDir.Path())) {
            leftovers += entry.path().filename().string().rfind("bad.kvs", 0) == 0;
        }
        EXPECT_EQ(leftovers, 0) << c.text;
    }
}

TEST_F(KvsTest, VerifyReportsEachFindingAndPassesACompleteSkin) {
    std::string text = "src_image = image pic.png\n";
    for (const TCatalogueEntry& e : SkinCatalogue) {
        if (e.Optional) continue;  // a complete skin may leave these out
        if (e.Kind == ltInt) text += std::string(e.Name) + (e.Slice ? " = text 0,0,6,4\n" : " = text 0,0,$form.width,24\n");
        if (e.Kind == ltFont) text += std::string(e.Name) + " = font \"Tahoma\" 8 0\n";
    }
    const std::string good = FDir.File("good.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(Source("good", text)) + " -o " + Quote(good)).Status, 0);
    const TRun ok = Kvs("verify " + Quote(good));
    EXPECT_EQ(ok.Status, 0) << ok.Out;
    EXPECT_EQ(ok.Out, "");

    // Damage: a slice outside the picture, a wrong kind, a missing name, a metric error.
    std::string bad = text;
    auto replace = [&bad](const std::string& from, const std::string& to) { bad.replace(bad.find(from), from.size(), to); };
    replace("src_button_push_middle = text 0,0,6,4", "src_button_push_middle = text 2,1,5,4");
    replace("window_pos_caption = text 0,0,$form.width,24", "window_pos_caption = value 3");
    replace("window_size_min = text 0,0,$form.width,24\n", "");
    replace("window_size_left = text 0,0,$form.width,24", "window_size_left = text 0,0,1/0,1");
    const std::string damaged = FDir.File("damaged.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(Source("damaged", bad)) + " -o " + Quote(damaged)).Status, 0);
    const TRun findings = Kvs("verify " + Quote(damaged));
    EXPECT_EQ(findings.Status, 1);
    const std::string f = damaged + ": ";
    EXPECT_EQ(findings.Out,
              f + "item window_pos_caption is a value, expected a text\n" +
              f + "missing item window_size_min\n" +
              f + "item window_size_left: Floating point division by zero\n" +
              f + "slice src_button_push_middle (2,1,5,4) lies outside src_image (6x4)\n");

    std::vector<std::uint8_t> bytes = ReadBytes(good);
    bytes[40] ^= 1;
    Testing::WriteBytes(damaged, bytes);
    const TRun checksum = Kvs("verify " + Quote(damaged));
    EXPECT_EQ(checksum.Status, 1);
    EXPECT_NE(checksum.Out.find("checksum mismatch"), std::string::npos) << checksum.Out;
    for (const char* command : {"unpack", "list"}) {
        const TRun run = Kvs(std::string(command) + " " + Quote(damaged) + (command[0] == 'u' ? " -o " + Quote(FDir.File("x")) : ""));
        EXPECT_EQ(run.Status, 1) << command;
        EXPECT_NE(run.Err.find("checksum mismatch"), std::string::npos) << command << ": " << run.Err;
    }
}

TEST_F(KvsTest, VerifyChecksTheShadowsWidths) {
    std::string complete = "src_image = image pic.png\n";
    for (const TCatalogueEntry& e : SkinCatalogue) {
        if (e.Kind == ltInt && !e.Optional) complete += std::string(e.Name) + (e.Slice ? " = text 0,0,6,4\n" : " = text 0,0,9,9\n");
        if (e.Kind == ltFont) complete += std::string(e.Name) + " = font \"Tahoma\" 8 0\n";
    }
    struct Case { const char* widths; const char* finding; };
    const Case cases[] = {
        {"10,6,10,14", ""},
        {"$form.width/40,0,0,0", ""},
        {"0,-2,0,0", "item window_size_shadow (0,-2,0,0) has a negative width; the library reads it as 0\n"},
        {"200,0,200,0", "item window_size_shadow (200,0,200,0) leaves no visible frame in a 400x300 window\n"},
        {"0,100,0,200", "item window_size_shadow (0,100,0,200) leaves no visible frame in a 400x300 window\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "shadow" + std::to_string(n++);
        const std::string file = FDir.File(name + ".kvs");
        const std::string text = complete + "window_size_shadow = text " + c.widths + "\n";
        ASSERT_EQ(Kvs("pack " + Quote(Source(name, text)) + " -o " + Quote(file)).Status, 0) << c.widths;
        const TRun run = Kvs("verify " + Quote(file));
        const std::string expected = *c.finding == 0 ? "" : file + ": " + c.finding;
        EXPECT_EQ(run.Out, expected) << c.widths;
        EXPECT_EQ(run.Status, *c.finding == 0 ? 0 : 1) << c.widths;
    }
}

// Denser pictures beside src_image: verify passes them at exactly their density times its size and
// names each one of another size; pack and unpack carry them like any picture.
TEST_F(KvsTest, DensityPicturesAreCheckedAndCarried) {
    std::string text = "src_image = image pic.png\n";
    for (const TCatalogueEntry& e : SkinCatalogue) {
        if (e.Kind == ltInt && !e.Optional) text += std::string(e.Name) + (e.Slice ? " = text 0,0,6,4\n" : " = text 0,0,$form.width,24\n");
        if (e.Kind == ltFont) text += std::string(e.Name) + " = font \"Tahoma\" 8 0\n";
    }
    text += "src_image@2x = image pic2.png\nsrc_image@3x = image pic2.png\n";
    const std::string dir = Source("dense", text);
    Platform::TPNGObject dense;
    dense.SetSize(12, 8);
    dense.ScanLineForWrite(5)[7] = 255;
    dense.SaveToFile(dir + "/pic2.png");
    const std::string packed = FDir.File("dense.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(dir) + " -o " + Quote(packed)).Status, 0);
    const TRun verify = Kvs("verify " + Quote(packed));
    EXPECT_EQ(verify.Status, 1);
    EXPECT_EQ(verify.Out, packed + ": picture src_image@3x is 12x8, expected 18x12 (3 times src_image); it is not used\n");

    const std::string out = FDir.File("dense-out");
    ASSERT_EQ(Kvs("unpack " + Quote(packed) + " -o " + Quote(out)).Status, 0);
    const std::string again = FDir.File("dense-again.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(out) + " -o " + Quote(again)).Status, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(packed));
}

TEST_F(KvsTest, UndecodableImageIsReportedByListAndVerify) {
    Testing::TSkinBytes s(50);
    s.Entry(1, 1, 50, 4, 52).Ascii16("i").Put32(0x474E5089u);
    const std::string file = FDir.File("bad-image.kvs");
    Testing::WriteBytes(file, s.Bytes());
    const TRun list = Kvs("list " + Quote(file));
    EXPECT_EQ(list.Status, 1);
    EXPECT_EQ(list.Out, "0\timage\ti\t?\n");
    // list reads the PNG header only, never the pictures (a listing costs no pixels).
    EXPECT_NE(list.Err.find(file + ": image 'i': "), std::string::npos) << list.Err;
    const TRun verify = Kvs("verify " + Quote(file));
    EXPECT_EQ(verify.Status, 1);
    EXPECT_NE(verify.Out.find(file + ": image 'i': PNG stream does not decode"), std::string::npos) << verify.Out;
}

// Hostile names: thousands of entries sharing a 64K-unit name made verify spend minutes on
// suggestions and print each name in full, once per entry; a text of many unknown $ names gave a
// finding for each.
TEST_F(KvsTest, VerifyReportsHostileNamesOnceAndShortened) {
    for (const Testing::THostileCase& c : Testing::HostileCases()) {
        if (c.Name != "shared-names-and-texts") continue;
        const std::string file = FDir.File(c.Name + ".kvs");
        Testing::WriteBytes(file, c.Bytes);
        const TRun verify = Kvs("verify " + Quote(file));
        EXPECT_EQ(verify.Status, 1);
        EXPECT_NE(verify.Out.find("nnnn... (65535 bytes) is not a name the library reads ("), std::string::npos)
            << verify.Out.substr(0, 2000);
        EXPECT_NE(verify.Out.find(" entries)"), std::string::npos);
        EXPECT_LT(verify.Out.size(), std::size_t{64 * 1024});
    }

    std::string metric;
    for (int i = 0; i < 100; ++i) metric += "$unknown" + std::to_string(i) + "+";
    const std::string dir = Source("many-names", "src_image = image pic.png\ncaption = text " + metric + "1\n");
    const std::string file = FDir.File("many-names.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(dir) + " -o " + Quote(file)).Status, 0);
    const TRun verify = Kvs("verify " + Quote(file));
    std::size_t named = 0;
    for (std::size_t at = verify.Out.find("is not a metric name"); at != std::string::npos;
         at = verify.Out.find("is not a metric name", at + 1))
        ++named;
    EXPECT_EQ(named, 16u) << verify.Out;
    EXPECT_NE(verify.Out.find("item caption: 84 more names that are not metric names"), std::string::npos) << verify.Out;
}

TEST_F(KvsTest, EvalAndRect) {
    struct Case { std::string arguments; int status; std::string out; std::string err; };
    const Case cases[] = {
        {"eval '$form.width - 2 * 8' --width 400", 0, "3184\n", ""},
        {"eval '$form.height/2' --height 300 --width 1", 0, "150\n", ""},
        {"eval ''", 0, "0\n", ""},
        {"rect '$form.width-30,5,25,18' --width 400 --height 300", 0, "370 5 395 23\n", ""},
        {"rect 10,20", 0, "10 20 10 20\n", ""},
        {"eval 1/\\$form.width", 1, "", "Floating point division by zero"},
        {"rect 0,0,1e999", 1, "", "Floating point overflow"},
        {"eval 1 --width x", 2, "", "--width 'x' is not a whole number"},
        {"frobnicate", 2, "", "unknown command 'frobnicate'"},
    };
    for (const Case& c : cases) {
        const TRun run = Kvs(c.arguments);
        EXPECT_EQ(run.Status, c.status) << c.arguments;
        EXPECT_EQ(run.Out, c.out) << c.arguments;
        EXPECT_NE(run.Err.find(c.err), std::string::npos) << c.arguments << ": " << run.Err;
    }
    const TRun help = Kvs("--help");
    EXPECT_EQ(help.Status, 0);
    for (const char* command : {"pack", "unpack", "list", "verify", "eval", "rect", "preview"}) {
        EXPECT_NE(help.Out.find(std::string("kvs ") + command), std::string::npos) << command;
    }
}

TEST_F(KvsTest, PreviewDrawsOnItsOwnScreenWhateverWindowSystemIsNamed) {
    // A backend it does not have, a display and a compositor that do not exist: kvs never asks for
    // the default window system, so none of them matters.
    const TRun run = Kvs("preview " + Quote(KESTROVA_DEFAULT_SKIN) + " --width 120 --height 90 -o " +
                             Quote(FDir.File("named.png")),
                         "KESTROVA_BACKEND=nosuch DISPLAY=:9999 WAYLAND_DISPLAY=nosuch");
    EXPECT_EQ(run.Status, 0) << run.Err;
}

TEST_F(KvsTest, PreviewBelowTheSkinsMinimumSaysSoAndWritesThePictureAllTheSame) {
    const std::string png = FDir.File("small.png");
    const TRun run = Kvs("preview " + Quote(KESTROVA_DEFAULT_SKIN) + " --width 120 --height 130 -o " + Quote(png));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("120x130 is below the skin's minimum size 200x120 (window_size_min)"), std::string::npos)
        << run.Err;
    Platform::TPNGObject picture;
    picture.LoadFromFile(png);
    EXPECT_EQ(picture.Width(), 120);
    EXPECT_EQ(picture.Height(), 130);
}

TEST_F(KvsTest, PreviewWritesTheSkinnedWindow) {
    const std::string skin = Quote(KESTROVA_DEFAULT_SKIN);
    auto preview = [&](const std::string& name, const std::string& options) {
        const TRun run = Kvs("preview " + skin + " --width 200 --height 150 -o " + Quote(FDir.File(name)) + " " + options);
        EXPECT_EQ(run.Status, 0) << options << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << options;  // 200 x 150 is not below the skin's minimum
        auto png = std::make_unique<Platform::TPNGObject>();
        png->LoadFromFile(FDir.File(name));
        EXPECT_EQ(png->Width(), 200);
        EXPECT_EQ(png->Height(), 150);
        return png;
    };
    const auto straightPng = preview("straight.png", "");
    const auto premultipliedPng = preview("premultiplied.png", "--premultiplied");
    const auto hoveredPng = preview("hovered.png", "--hover close --caption Preview");
    const Platform::TPNGObject& straight = *straightPng;
    const Platform::TPNGObject& premultiplied = *premultipliedPng;
    const Platform::TPNGObject& hovered = *hoveredPng;

    // Straight colours are the premultiplied ones divided by alpha; opaque pixels are the same in both.
    int translucent = 0;
    for (std::int32_t y = 0; y < 150; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            const std::uint8_t* p = premultiplied.ScanLine(y) + 4 * x;
            const std::uint8_t* s = straight.ScanLine(y) + 4 * x;
            ASSERT_EQ(s[3], p[3]) << x << "," << y;
            for (int c = 0; c < 3; ++c) {
                ASSERT_LE(p[c], p[3]) << x << "," << y;  // premultiplied as written
                const int expected = p[3] == 0 ? 0 : std::min(255, (p[c] * 255 + p[3] / 2) / p[3]);
                ASSERT_EQ(s[c], expected) << x << "," << y << " channel " << c;
            }
            if (p[3] != 0 && p[3] != 255) ++translucent;
        }
    }
    EXPECT_GT(translucent, 0) << "rounded corners and edges have partial alpha";
    EXPECT_EQ(straight.ScanLine(75)[4 * 100 + 3], 255);
    EXPECT_NE(std::memcmp(straight.ScanLine(10), hovered.ScanLine(10), 200 * 4), 0);

    // At a scale the picture is the window's device pixels: the corner keeps its look at twice the
    // size, and the middle of the window is what it is at scale 1.
    const std::string scaledFile = FDir.File("scaled.png");
    const TRun scaled = Kvs("preview " + skin + " --width 200 --height 150 --scale 2 -o " + Quote(scaledFile));
    ASSERT_EQ(scaled.Status, 0) << scaled.Err;
    Platform::TPNGObject twice;
    twice.LoadFromFile(scaledFile);
    EXPECT_EQ(twice.Width(), 400);
    EXPECT_EQ(twice.Height(), 300);
    EXPECT_EQ(std::memcmp(twice.ScanLine(150) + 4 * 200, straight.ScanLine(75) + 4 * 100, 4), 0);

    struct Case { std::string arguments; int status; std::string err; };
    const Case failures[] = {
        {"preview " + Quote(FDir.File("none.kvs")) + " --width 20 --height 20 -o x.png", 1, "none.kvs: no such file"},
        {"preview " + skin + " --width 20 --height 20 -o x.png --hover help", 2, "not one of close, minimize, maximize"},
        {"preview " + skin + " --width 0 --height 20 -o x.png", 2, "--width '0'"},
        {"preview " + skin + " --width 20 --height 20", 2, "-o FILE.png"},
        {"preview " + skin + " --width 20 --height 20 --scale 0 -o x.png", 2, "--scale '0' is not a number from 0.5 to 8"},
        {"preview " + skin + " --width 20 --height 20 --scale 2x -o x.png", 2, "--scale '2x'"},
        {"preview " + skin + " --width 3000 --height 20 --scale 2 -o x.png", 2, "6000x40 pixels, more than 4096 a side"},
        {"preview " + skin + " --width 2000 --height 2000 --scale 1.5 -o x.png", 2,
         "3000x3000 pixels, more than the 3840x2160 pixels (8294400) a preview may have"},
    };
    for (const Case& c : failures) {
        const TRun run = Kvs(c.arguments);
        EXPECT_EQ(run.Status, c.status) << c.arguments;
        EXPECT_NE(run.Err.find(c.err), std::string::npos) << c.arguments << ": " << run.Err;
    }
}

TEST_F(KvsTest, FailuresEndWithNonZeroStatusAndNameWhatFailed) {
    using Testing::SkinWithMetric;
    const std::string damaged = FDir.File("damaged.kvs");
    Testing::TSkinFile damagedSkin;
    damagedSkin.Add(3, "before", Testing::TSkinFile::Text("1,2,3,4"));
    damagedSkin.Add(1, "src_image", Testing::TSkinFile::Text("not a PNG"));
    damagedSkin.Add(9, "unknown", Testing::TSkinFile::Text("x"));
    Testing::WriteBytes(damaged, damagedSkin.Bytes());
    const std::string zeroDivide = FDir.File("divide.kvs");
    Testing::WriteBytes(zeroDivide, SkinWithMetric("window_pos_button_close", "1/0,6"));
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += "$form.width+";
    const std::string longMetric = FDir.File("long.kvs");
    Testing::WriteBytes(longMetric, SkinWithMetric("window_pos_button_close", longText));

    struct TCase {
        std::string Arguments;
        std::vector<std::string> Err;  // each must appear on standard error
    };
    const std::string png = FDir.File("preview.png");
    const TCase cases[] = {
        {"list " + Quote(damaged), {damaged + ": directory entry 2 skipped: unknown kind 9", damaged + ": image 'src_image': "}},
        {"unpack " + Quote(damaged) + " -o " + Quote(FDir.File("out")), {damaged + ": directory entry 2 skipped: unknown kind 9"}},
        {"preview " + Quote(zeroDivide) + " --width 200 --height 100 -o " + Quote(png),
         {zeroDivide + ": item 'window_pos_button_close' field 0: Floating point division by zero"}},
        {"preview " + Quote(longMetric) + " --width 200 --height 100 -o " + Quote(png),
         {"item 'window_pos_button_close' field 0: metric expression of 24000 characters is longer than the 4096 allowed"}},
    };
    for (const TCase& c : cases) {
        const TRun run = Kvs(c.Arguments);
        EXPECT_EQ(run.Status, 1) << c.Arguments;
        for (const std::string& err : c.Err) EXPECT_NE(run.Err.find(err), std::string::npos) << c.Arguments << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(png)) << "a preview written past an error: " << c.Arguments;
    }
}

TEST_F(KvsTest, UnpackNeverOverwritesAndRoundTripsEntriesWithCollidingFileNames) {
    Testing::TSkinFile skin;
    auto picture = [](std::uint8_t shade) {
        Testing::TSampleImage image{2, 2, 8, 1, {shade, shade, shade, shade}};
        return Testing::TPngChunks().Ihdr(2, 2, 8, 0).Idat(image.Filtered(false)).Iend().Bytes();
    };
    // "a" twice falls back to a_1.png for the second, which the entry named a_1 would take too.
    skin.Add(1, "a", picture(1));
    skin.Add(1, "a", picture(2));
    skin.Add(1, "a_1", picture(3));
    skin.Add(1, "a.1", picture(4));
    const std::string packed = FDir.File("collide.kvs");
    Testing::WriteBytes(packed, skin.Bytes());
    const std::string out = FDir.File("collide");
    ASSERT_EQ(Kvs("unpack " + Quote(packed) + " -o " + Quote(out)).Status, 0);
    const std::string again = FDir.File("again.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(out) + " -o " + Quote(again)).Status, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(packed));
}

TEST_F(KvsTest, PackRefusesTargetsThatAreNotRegularFiles) {
    const std::string src = Source("src", "src_image = image pic.png\n");
    const std::string real = FDir.File("real.kvs");
    std::ofstream(real) << "keep";
    const std::string link = FDir.File("link.kvs");
    std::filesystem::create_symlink(real, link);
    const std::string fifo = FDir.File("fifo.kvs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = FDir.File("folder.kvs");
    std::filesystem::create_directory(folder);
    for (const auto& [target, defect] : {std::pair{link, "is a symbolic link"}, std::pair{fifo, "is not a regular file"},
                                         std::pair{folder, "is not a regular file"}}) {
        const TRun run = Kvs("pack " + Quote(src) + " -o " + Quote(target));
        EXPECT_EQ(run.Status, 1) << target;
        EXPECT_NE(run.Err.find(target + ": " + defect), std::string::npos) << run.Err;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

TEST_F(KvsTest, PackKilledAtAnyMomentLeavesNoTemporaryAndNoPartFile) {
    // Pack reads every source before it makes its temporary file, so nothing can hold it still
    // there (a FIFO source is refused). Its temporary is watched for instead, and pack is killed
    // the moment one shows: what is left must be nothing but the folder's own files.
    const std::string src = FDir.File("big");
    std::filesystem::create_directories(src);
    Platform::TPNGObject image;
    image.SetSize(2048, 2048);
    for (std::int32_t y = 0; y < 2048; ++y) {
        std::uint8_t* row = image.ScanLineForWrite(y);
        for (std::int32_t x = 0; x < 4 * 2048; ++x) row[x] = static_cast<std::uint8_t>((x * 131 + y * 71) ^ (x >> 3));
    }
    image.SaveToFile(src + "/pic.png");
    std::ofstream(src + "/skin.txt") << "src_image = image pic.png\n";
    const std::string target = FDir.File("big.kvs");
    std::string program = KVS_PROGRAM, pack = "pack", dashO = "-o", srcArg = src, targetArg = target;
    char* argv[] = {program.data(), pack.data(), srcArg.data(), dashO.data(), targetArg.data(), nullptr};
    auto temporaries = [&] {
        int n = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(FDir.Path(), error)) {
            const std::string name = entry.path().filename().string();
            n += name != "big" && name != "big.kvs" && name != "stderr.txt";
        }
        return n;
    };
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, KVS_PROGRAM, nullptr, nullptr, argv, environ), 0);
        int status = 0;
        pid_t done = 0;
        bool killed = false;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0) {
            if (temporaries() == 0) continue;
            ::kill(pid, SIGTERM);
            killed = true;
            break;
        }
        if (done == 0) {
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        }
        // The signal may still come after the rename (then the container is whole) or after the
        // process ended (then it did not kill it).
        caught = killed && WIFSIGNALED(status);
        EXPECT_EQ(temporaries(), 0) << "a temporary file left behind";
        if (std::filesystem::exists(target)) {
            const TRun verify = Kvs("list " + Quote(target));
            EXPECT_EQ(verify.Status, 0) << "a part file left in place: " << verify.Err;
        }
        std::filesystem::remove(target);
    }
    if (!caught) GTEST_SKIP() << "pack's temporary file lived too briefly to be seen in five runs";
}

TEST_F(KvsTest, ListEscapesControlCharactersAndPackSkipsAByteOrderMark) {
    Testing::TSkinFile skin;
    skin.Add(3, "tab\there", Testing::TSkinFile::Text("line\nbreak\x01 back\\slash"));
    skin.Add(2, "new\nline", {1, 0, 0, 0});
    const std::string file = FDir.File("control.kvs");
    Testing::WriteBytes(file, skin.Bytes());
    const TRun list = Kvs("list " + Quote(file));
    EXPECT_EQ(list.Status, 0);
    EXPECT_EQ(list.Out, "0\ttext\ttab\\there\tline\\nbreak\\x01 back\\\\slash\n"
                        "1\tvalue\tnew\\nline\t1 0x00000001\n");

    const std::string src = Source("bom", "\xEF\xBB\xBFsrc_image = image pic.png\n");
    const std::string packed = FDir.File("bom.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(src) + " -o " + Quote(packed)).Status, 0);
    EXPECT_EQ(Kvs("list " + Quote(packed)).Out, "0\timage\tsrc_image\t6x4\n");
}


// Files the reader once took for skins (a GIF, a directory cut halfway through a record, one that
// starts past its end): every command refuses them and says why.
TEST_F(KvsTest, ContainersReadAsSomethingElseAreRefused) {
    const std::pair<std::string, std::string> expected[] = {
        {"gif-magic", "not a skin container"},
        {"half-directory-record", "the directory ends 8 bytes into this entry"},
        {"directory-past-its-end", "directory"},
    };
    const std::vector<Testing::THostileCase> cases = Testing::MisreadContainers();
    ASSERT_EQ(cases.size(), std::size(expected));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(cases[i].Name, expected[i].first);
        const std::string file = FDir.File(cases[i].Name + ".kvs");
        Testing::WriteBytes(file, cases[i].Bytes);
        for (const char* command : {"list", "verify"}) {
            const TRun run = Kvs(std::string(command) + " " + Quote(file));
            EXPECT_EQ(run.Status, 1) << command << " " << cases[i].Name;
            EXPECT_NE((run.Err + run.Out).find(file + ": "), std::string::npos) << command << ": " << run.Err << run.Out;
            EXPECT_NE((run.Err + run.Out).find(expected[i].second), std::string::npos) << command << ": " << run.Err << run.Out;
        }
    }
}

// list reports picture sizes from their headers: forty distinct 8192 x 8192 pictures, or one stream
// declared at 64 sizes, used to be decoded one after another for many seconds. The limit on the
// processor time is generous; decoding them would take it many times over.
TEST_F(KvsTest, ListReadsPictureSizesWithoutDecodingThem) {
    for (const Testing::THostileCase& c : Testing::ListingBombs()) {
        const std::string file = FDir.File(c.Name + ".kvs");
        Testing::WriteBytes(file, c.Bytes);
        const TRun run = Limited("-t 4", "list " + Quote(file));
        EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
        const std::string size = c.Name[0] == 'f' ? "\t8192x8192\n" : "\t4096x4096\n";
        EXPECT_EQ(static_cast<std::size_t>(std::count(run.Out.begin(), run.Out.end(), '\n')), c.Name[0] == 'f' ? 40u : 64u);
        EXPECT_NE(run.Out.find(size), std::string::npos) << run.Out.substr(0, 200);
    }
}

// A writer refuses what its reader would leave out, naming the limit.
TEST_F(KvsTest, PackRefusesMoreThanAReaderKeeps) {
    std::string many;
    for (int i = 0; i < 70000; ++i) many += "e" + std::to_string(i) + " = value 1\n";
    std::string big = "t = text " + std::string(std::size_t{17} << 20, 'x') + "\n";
    const std::pair<std::string, std::string> cases[] = {{many, "65536"}, {big, "16 MiB"}};
    int n = 0;
    for (const auto& [text, limit] : cases) {
        const std::string src = Source("limit" + std::to_string(n++), text);
        const std::string out = FDir.File("limit.kvs");
        const TRun run = Kvs("pack " + Quote(src) + " -o " + Quote(out));
        EXPECT_EQ(run.Status, 1) << limit;
        EXPECT_NE(run.Err.find(limit), std::string::npos) << run.Err.substr(0, 400);
        EXPECT_LT(run.Err.size(), 1000u) << "the message quotes the source at length";
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Sources that are not regular files are refused before they are read: a FIFO (which would hold
// the open), a device (read without end), a folder; a sparse file larger than any picture is
// refused by its size. The same through the library's loader of skin folders.
TEST_F(KvsTest, SourcesThatAreNotRegularFilesAreRefusedBeforeReading) {
    struct TCase {
        std::string Name;
        std::string Defect;
    };
    const TCase cases[] = {{"fifo-source", "FIFO"}, {"fifo-picture", "FIFO"}, {"device-picture", "device"},
                           {"folder-picture", "folder"}, {"sparse-picture", "at most"}};
    for (const TCase& c : cases) {
        const std::string dir = FDir.File(c.Name);
        std::filesystem::create_directories(dir);
        if (c.Name == "fifo-source") {
            ASSERT_EQ(::mkfifo((dir + "/skin.txt").c_str(), 0600), 0);
        } else {
            std::ofstream(dir + "/skin.txt") << "src_image = image pic.png\n";
        }
        const std::string pic = dir + "/pic.png";
        if (c.Name == "fifo-picture") {
            ASSERT_EQ(::mkfifo(pic.c_str(), 0600), 0);
        }
        if (c.Name == "device-picture") std::filesystem::create_symlink("/dev/zero", pic);
        if (c.Name == "folder-picture") std::filesystem::create_directory(pic);
        if (c.Name == "sparse-picture") {
            std::ofstream(pic) << "\x89PNG";
            std::filesystem::resize_file(pic, std::uint64_t{64} << 30);
        }
        const TRun run = Limited("-t 4", "pack " + Quote(dir) + " -o " + Quote(FDir.File("x.kvs")));
        EXPECT_EQ(run.Status, 1) << c.Name << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Defect), std::string::npos) << c.Name << ": " << run.Err;

        TKestrovaLib library(nullptr);
        const TSkinLoadResult loaded = LoadSkin(library, dir);
        EXPECT_FALSE(loaded) << c.Name;
        EXPECT_NE(loaded.Reason.find(c.Defect), std::string::npos) << c.Name << ": " << loaded.Reason;
        EXPECT_EQ(library.Items()->Count(), 0);
    }
    TKestrovaLib library(nullptr);
    const TSkinLoadResult folder = LoadSkin(library, FDir.Path());
    EXPECT_NE(folder.Reason.find("is a folder without a skin.txt"), std::string::npos) << folder.Reason;
    const std::string fifo = FDir.File("skin.kvs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const TSkinLoadResult fromFifo = LoadSkin(library, fifo);
    EXPECT_EQ(fromFifo.Outcome, TSkinLoadStatus::Unreadable);
    EXPECT_NE(fromFifo.Reason.find("FIFO"), std::string::npos) << fromFifo.Reason;
}

// unpack never loses a file: it names the files a folder already holds and keeps them unless
// --force; it never writes through a symbolic link, so nothing outside the folder changes.
TEST_F(KvsTest, UnpackKeepsTheFilesAFolderHoldsAndNeverFollowsALink) {
    const std::string skin = Quote(KESTROVA_DEFAULT_SKIN);
    const std::string dir = FDir.File("edited");
    ASSERT_EQ(Kvs("unpack " + skin + " -o " + Quote(dir)).Status, 0);
    std::ofstream(dir + "/skin.txt", std::ios::app) << "# my edit\n";
    const std::vector<std::uint8_t> edited = ReadBytes(dir + "/skin.txt");
    const TRun refused = Kvs("unpack " + skin + " -o " + Quote(dir));
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find(dir + "/skin.txt"), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find(dir + "/src_image.png"), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find("--force"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadBytes(dir + "/skin.txt"), edited);
    EXPECT_EQ(Kvs("unpack " + skin + " --force -o " + Quote(dir)).Status, 0);
    EXPECT_NE(ReadBytes(dir + "/skin.txt"), edited);

    const std::string precious = FDir.File("precious.txt");
    std::ofstream(precious) << "keep";
    const std::string linked = FDir.File("linked");
    std::filesystem::create_directories(linked);
    std::filesystem::create_symlink("../precious.txt", linked + "/skin.txt");
    const TRun link = Kvs("unpack " + skin + " -o " + Quote(linked));
    EXPECT_EQ(link.Status, 1);
    EXPECT_NE(link.Err.find(linked + "/skin.txt"), std::string::npos) << link.Err;
    EXPECT_EQ(Kvs("unpack " + skin + " -f -o " + Quote(linked)).Status, 0);
    EXPECT_EQ(ReadBytes(precious), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(linked + "/skin.txt")));
}

// Files that kvs's output folder lists, other than those given.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A write that fails (the file-size limit, a full file system, a folder that cannot be written)
// leaves every file as it was and no temporary, and says why with the system's reason and the
// file's name. Past the file-size limit the program is not killed by the signal.
TEST_F(KvsTest, WriteFailuresLeaveEveryFileAsItWasAndSayWhy) {
    const std::string skin = Quote(KESTROVA_DEFAULT_SKIN);
    const std::string out = FDir.File("out");
    std::filesystem::create_directories(out);
    const std::string packed = out + "/skin.kvs";
    const std::string png = out + "/preview.png";
    std::ofstream(packed) << "old container";
    std::ofstream(png) << "old picture";
    const std::string src = FDir.File("src");
    ASSERT_EQ(Kvs("unpack " + skin + " -o " + Quote(src)).Status, 0);
    const std::string unpacked = out + "/unpacked";

    // 8 blocks: room for skin.txt (below 8 KB) but not for the picture, so unpack fails part way.
    // A limit of one block is less than any preview picture.
    const std::pair<std::string, std::string> commands[] = {
        {"-f 8", "pack " + Quote(src) + " -o " + Quote(packed)},
        {"-f 1", "preview " + skin + " --width 300 --height 200 -o " + Quote(png)},
        {"-f 8", "unpack " + skin + " -o " + Quote(unpacked)},
    };
    for (const auto& [limit, command] : commands) {
        const TRun run = Limited(limit, command);
        EXPECT_EQ(run.Status, 1) << command << ": " << run.Err;
        EXPECT_NE(run.Err.find("File too large"), std::string::npos) << command << ": " << run.Err;
        EXPECT_NE(run.Err.find(out + "/"), std::string::npos) << command << ": " << run.Err;
    }
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"preview.png", "skin.kvs"}));
    EXPECT_EQ(ReadBytes(packed), (std::vector<std::uint8_t>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'a', 'i', 'n', 'e', 'r'}));
    EXPECT_EQ(ReadBytes(png).size(), 11u);

    if (::geteuid() == 0) {
        // As root a read-only folder can be written; a small file system fills up instead.
        const std::string small = FDir.File("small");
        std::filesystem::create_directories(small);
        if (std::system(("mount -t tmpfs -o size=4k tmpfs " + Quote(small) + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "a full file system needs a tmpfs mount, which this root cannot make";
        }
        std::ofstream(small + "/preview.png") << "old picture";
        const TRun full = Kvs("preview " + skin + " --width 800 --height 600 -o " + Quote(small + "/preview.png"));
        EXPECT_EQ(full.Status, 1);
        EXPECT_NE(full.Err.find("No space left on device"), std::string::npos) << full.Err;
        EXPECT_EQ(Listing(small), (std::vector<std::string>{"preview.png"}));
        EXPECT_EQ(ReadBytes(small + "/preview.png").size(), 11u);
        std::system(("umount " + Quote(small)).c_str());
    } else {
        const std::string locked = FDir.File("locked");
        std::filesystem::create_directories(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const TRun denied = Kvs("pack " + Quote(src) + " -o " + Quote(locked + "/skin.kvs"));
        EXPECT_EQ(denied.Status, 1);
        EXPECT_NE(denied.Err.find("Permission denied"), std::string::npos) << denied.Err;
        EXPECT_NE(denied.Err.find(locked + "/skin.kvs"), std::string::npos) << denied.Err;
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

// skin.txt as editors save it: CR, LF or CRLF line ends read alike; UTF-16 is named as such; a
// message quotes at most a short piece of the line. A name holding a lone UTF-16 surrogate comes
// back from unpack and pack with the same bytes.
TEST_F(KvsTest, SkinTextAsEditorsSaveIt) {
    const std::string lf = Source("lf", "a = value 1\nb = text x\n");
    const std::string cr = Source("cr", "a = value 1\rb = text x\r");
    const std::string crlf = Source("crlf", "a = value 1\r\nb = text x\r\n");
    for (const std::string& dir : {lf, cr, crlf}) ASSERT_EQ(Kvs("pack " + Quote(dir) + " -o " + Quote(dir + ".kvs")).Status, 0) << dir;
    EXPECT_EQ(ReadBytes(cr + ".kvs"), ReadBytes(lf + ".kvs"));
    EXPECT_EQ(ReadBytes(crlf + ".kvs"), ReadBytes(lf + ".kvs"));

    std::string broken;
    for (int i = 0; i < 300; ++i) broken += "line " + std::to_string(i) + " without an equals sign\r";
    const TRun longLine = Kvs("pack " + Quote(Source("broken", broken)) + " -o " + Quote(FDir.File("b.kvs")));
    EXPECT_EQ(longLine.Status, 1);
    EXPECT_LT(longLine.Err.size(), 400u) << longLine.Err;
    EXPECT_EQ(longLine.Err.find('\r'), std::string::npos);

    const TRun utf16 = Kvs("pack " + Quote(Source("utf16", std::string("\xFF\xFEs\0r\0c\0", 8))) + " -o " + Quote(FDir.File("u.kvs")));
    EXPECT_EQ(utf16.Status, 1);
    EXPECT_NE(utf16.Err.find("UTF-16"), std::string::npos) << utf16.Err;
    EXPECT_NE(utf16.Err.find("UTF-8"), std::string::npos) << utf16.Err;

    // The name's second unit becomes a lone high surrogate, and the checksum is made again.
    Testing::TSkinFile skin;
    skin.Add(2, "a?", {7, 0, 0, 0});
    std::vector<std::uint8_t> bytes = skin.Bytes();
    ASSERT_EQ(bytes[34 + 16 + 2], '?');
    bytes[34 + 16 + 2] = 0x00;
    bytes[34 + 16 + 3] = 0xD8;
    std::uint32_t sum = 0;
    CrcUpdate(sum, bytes.data() + 34, bytes.size() - 34);
    for (int k = 0; k < 4; ++k) bytes[30 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum >> (8 * k));
    const std::string lone = FDir.File("lone.kvs");
    Testing::WriteBytes(lone, bytes);
    ASSERT_EQ(Kvs("list " + Quote(lone)).Status, 0);
    const std::string dir = FDir.File("lone");
    ASSERT_EQ(Kvs("unpack " + Quote(lone) + " -o " + Quote(dir)).Status, 0);
    const std::string again = FDir.File("lone-again.kvs");
    const TRun repack = Kvs("pack " + Quote(dir) + " -o " + Quote(again));
    ASSERT_EQ(repack.Status, 0) << repack.Err;
    EXPECT_EQ(ReadBytes(again), ReadBytes(lone));
}

// Command-line habits: help for one command, long options with = or a space, options anywhere,
// an unknown option named with status 2, - for standard output, results on standard output only.
TEST_F(KvsTest, CommandLineHabits) {
    EXPECT_EQ(Kvs("help pack").Out, Kvs("pack --help").Out);
    EXPECT_NE(Kvs("help pack").Out.find("--output"), std::string::npos);
    const std::string src = Source("src", "src_image = image pic.png\n");
    const std::string a = FDir.File("a.kvs"), b = FDir.File("b.kvs"), c = FDir.File("c.kvs");
    ASSERT_EQ(Kvs("pack " + Quote(src) + " -o " + Quote(a)).Status, 0);
    ASSERT_EQ(Kvs("pack --output=" + Quote(b) + " " + Quote(src)).Status, 0);
    ASSERT_EQ(Kvs("pack -o " + Quote(c) + " " + Quote(src)).Status, 0);
    EXPECT_EQ(ReadBytes(b), ReadBytes(a));
    EXPECT_EQ(ReadBytes(c), ReadBytes(a));
    const TRun stdoutPack = Kvs("pack " + Quote(src) + " -o -");
    EXPECT_EQ(stdoutPack.Status, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(stdoutPack.Out.begin(), stdoutPack.Out.end()), ReadBytes(a));
    EXPECT_FALSE(std::filesystem::exists("-"));
    const std::string png = FDir.File("p.png");
    ASSERT_EQ(Kvs("preview --width=120 --height 90 " + Quote(KESTROVA_DEFAULT_SKIN) + " --output " + Quote(png)).Status, 0);
    const TRun stdoutPng = Kvs("preview " + Quote(KESTROVA_DEFAULT_SKIN) + " -w 120 -H 90 -o -");
    EXPECT_EQ(std::vector<std::uint8_t>(stdoutPng.Out.begin(), stdoutPng.Out.end()), ReadBytes(png));

    const TRun unknown = Kvs("pack " + Quote(src) + " -o " + Quote(a) + " --fast");
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Err.find("unknown option '--fast'"), std::string::npos) << unknown.Err;
    EXPECT_EQ(Kvs("pack " + Quote(src)).Status, 2);
    EXPECT_EQ(Kvs("list").Status, 2);
    EXPECT_EQ(Kvs("list a b").Status, 2);
    EXPECT_EQ(Kvs("help nosuch").Status, 2);
    EXPECT_EQ(Kvs("nosuch").Status, 2);
    const TRun eval = Kvs("eval '$form.width-8' --width=400");
    EXPECT_EQ(eval.Out, "392\n");
    EXPECT_EQ(eval.Err, "");
}

// eval and rect warn about what the evaluator does that an author most likely did not mean, and
// say which form size they assumed; verify warns about the same in a skin's metrics.
TEST_F(KvsTest, EvalAndVerifyWarnOnTheEvaluatorsTraps) {
    struct TCase {
        std::string Text;
        std::string Out;
        std::string Warning;
    };
    const TCase cases[] = {
        {"$form.width - 2 * 8", "3184", "strictly left to right"},
        {"$form.width-(2*8)", "400", "no parentheses"},
        {"$form.widht-8", "-8", "\"$form.widht\" is not a metric name"},
        {"$form. width", "0", "a blank inside the name"},
        {"1e-2", "-2", "exponent"},
        {"10*-2", "8", "the second operator replaces the first"},
    };
    for (const TCase& c : cases) {
        const TRun run = Kvs("eval " + Quote(c.Text) + " --width 400 --height 300");
        EXPECT_EQ(run.Status, 0) << c.Text;
        EXPECT_EQ(run.Out, c.Out + "\n") << c.Text;
        EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << c.Text << ": " << run.Err;
    }
    for (const char* plain : {"$form.width-8", "2*8+$form.width", "-5", "$form.width/3"}) {
        EXPECT_EQ(Kvs(std::string("eval ") + Quote(plain) + " --width 400 --height 1").Err, "") << plain;
    }
    const TRun assumed = Kvs("eval '$form.width-8'");
    EXPECT_EQ(assumed.Out, "-8\n");
    EXPECT_NE(assumed.Err.find("0 x 0"), std::string::npos) << assumed.Err;
    EXPECT_NE(Kvs("rect '5,,7'").Err.find("field 1: the field is empty"), std::string::npos);

    const std::string file = FDir.File("trap.kvs");
    Testing::WriteBytes(file, Testing::SkinWithMetric("window_pos_button_close", "$form.width - 2 * 8,6,16,16"));
    const TRun verify = Kvs("verify " + Quote(file));
    EXPECT_EQ(verify.Status, 1);
    EXPECT_NE(verify.Out.find(file + ": item 'window_pos_button_close': field 0: "), std::string::npos) << verify.Out;
    EXPECT_NE(verify.Out.find("strictly left to right"), std::string::npos) << verify.Out;
}

// kvs watch packs, verifies and previews at once and again after each change; a broken edit is
// reported and leaves the last good container and preview in place.
TEST_F(KvsTest, WatchRepacksAfterEachChangeAndKeepsTheLastGoodFiles) {
    const std::string src = FDir.File("watched");
    ASSERT_EQ(Kvs("unpack " + Quote(KESTROVA_DEFAULT_SKIN) + " -o " + Quote(src)).Status, 0);
    const std::string out = FDir.File("watched.kvs");
    const std::string png = FDir.File("watched.png");
    const std::string err = FDir.File("watch-err.txt");
    std::string program = KVS_PROGRAM, watch = "watch", o = "-o", p = "--preview", srcArg = src, outArg = out, pngArg = png;
    char* argv[] = {program.data(), watch.data(), srcArg.data(), o.data(), outArg.data(), p.data(), pngArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, KVS_PROGRAM, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    auto waitFor = [](const std::function<bool()>& fact) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fact()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    auto text = [](const std::string& file) {
        const std::vector<std::uint8_t> bytes = std::filesystem::exists(file) ? ReadBytes(file) : std::vector<std::uint8_t>{};
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(png); })) << text(err);
    const std::vector<std::uint8_t> first = ReadBytes(out);
    const std::vector<std::uint8_t> firstPicture = ReadBytes(png);

    std::ofstream(src + "/skin.txt", std::ios::app) << "extra = value 7\n";
    EXPECT_TRUE(waitFor([&] { return ReadBytes(out) != first && ReadBytes(png).size() > 0; })) << text(err);
    // The preview follows the container: it is written after it, so it is waited for too.
    EXPECT_TRUE(waitFor([&] { return Kvs("list " + Quote(out)).Out.find("\textra\t7 ") != std::string::npos; }));
    const std::vector<std::uint8_t> second = ReadBytes(out);

    std::ofstream(src + "/skin.txt", std::ios::app) << "broken line\n";
    EXPECT_TRUE(waitFor([&] { return text(err).find("broken line") != std::string::npos; })) << text(err);
    EXPECT_NE(text(err).find("skin.txt:"), std::string::npos) << text(err);
    EXPECT_EQ(ReadBytes(out), second);
    EXPECT_NE(firstPicture.size(), 0u);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

}  // namespace
}  // namespace Kestrova
