// Runs the kvs program as skin authors do and checks its output, exit status and files.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>
#include "tests/hostile/HostileSkins.h"
#include "tests/storage/SkinBytes.h"
#include "tests/storage/TempDir.h"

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
        const std::string errFile = FDir.File("stderr.txt");
        const std::string command =
            (environment.empty() ? "" : "env " + environment + " ") + Quote(KVS_PROGRAM) + " " + arguments + " 2>" + Quote(errFile);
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

// Denser pictures beside src_image: verify passes them at exactly their density times its size and
// names each one of another size; pack and unpack carry them like any picture.
TEST_F(KvsTest, DensityPicturesAreCheckedAndCarried) {
    std::string text = "src_image = image pic.png\n";
    for (const TCatalogueEntry& e : SkinCatalogue) {
        if (e.Kind == ltInt) text += std::string(e.Name) + (e.Slice ? " = text 0,0,6,4\n" : " = text 0,0,$form.width,24\n");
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
    EXPECT_NE(list.Err.find(file + ": image 'i': PNG stream does not decode"), std::string::npos) << list.Err;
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

TEST_F(KvsTest, PreviewWritesTheSkinnedWindow) {
    const std::string skin = Quote(KESTROVA_DEFAULT_SKIN);
    auto preview = [&](const std::string& name, const std::string& options) {
        const TRun run = Kvs("preview " + skin + " --width 200 --height 150 -o " + Quote(FDir.File(name)) + " " + options);
        EXPECT_EQ(run.Status, 0) << options << ": " << run.Err;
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
        {"preview " + Quote(FDir.File("none.kvs")) + " --width 20 --height 20 -o x.png", 1, "no skin items"},
        {"preview " + skin + " --width 20 --height 20 -o x.png --hover help", 2, "not one of close, minimize, maximize"},
        {"preview " + skin + " --width 0 --height 20 -o x.png", 2, "--width '0'"},
        {"preview " + skin + " --width 20 --height 20", 2, "-o FILE.png"},
        {"preview " + skin + " --width 20 --height 20 --scale 0 -o x.png", 2, "--scale '0' is not a number from 0.5 to 8"},
        {"preview " + skin + " --width 20 --height 20 --scale 2x -o x.png", 2, "--scale '2x'"},
        {"preview " + skin + " --width 8000 --height 20 --scale 2 -o x.png", 2, "16000x40 pixels, more than 8192"},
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
        {"list " + Quote(damaged), {damaged + ": directory entry 2 skipped: unknown kind 9", damaged + ": image 'src_image': PNG stream does not decode"}},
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

TEST_F(KvsTest, PackKilledMidWayLeavesNoTemporaryFile) {
    // The picture is a FIFO that nobody writes, so pack waits in it with its temporary file made.
    const std::string src = FDir.File("slow");
    std::filesystem::create_directories(src);
    std::ofstream(src + "/skin.txt") << "src_image = image pic.png\n";
    ASSERT_EQ(::mkfifo((src + "/pic.png").c_str(), 0600), 0);
    const std::string target = FDir.File("slow.kvs");
    std::string program = KVS_PROGRAM, pack = "pack", dashO = "-o", srcArg = src, targetArg = target;
    char* argv[] = {program.data(), pack.data(), srcArg.data(), dashO.data(), targetArg.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, KVS_PROGRAM, nullptr, nullptr, argv, environ), 0);
    auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(FDir.Path())) {
            n += entry.path().filename().string().rfind("slow.kvs.", 0) == 0;
        }
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temporaries() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(temporaries(), 1) << "pack made no temporary file";
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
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

}  // namespace
}  // namespace Kestrova
