// SPDX-License-Identifier: MIT
// Hostile skins cost bounded memory and time, and their failures name the file, entry and item.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <kestrova/ui/Control.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/MetricExpression.h>
#include "tests/hostile/HostileSkins.h"
#include "tests/storage/TempDir.h"

namespace Kestrova {
namespace {

using Platform::EPNGError;
using Testing::BlankPng;
using Testing::TSkinFile;
using Testing::TTempDir;

// Puts the bytes under the test's temporary directory and returns the full path, which the tests
// also use as the prefix they expect in error messages.
std::string Write(const TTempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string file = dir.File(name);
    Testing::WriteBytes(file, bytes);
    return file;
}

// Turns a failure into its text, so that a test can compare the whole message or search in it. An
// action that does not throw gives "(no error)", which then shows up as a mismatch; something
// thrown that is not a std::exception passes through.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Sixteen directory entries point at one payload of 512 by 256 pixels. Both the container and the
// library must hold its pixels once, not sixteen times.
TEST(HostileSkin, EntriesSharingAPayloadShareOneDecodedPicture) {
    TTempDir dir;
    TSkinFile skin;
    const int first = skin.Add(1, "src_image", BlankPng(512, 256));
    for (int i = 1; i < 16; ++i) skin.AddSharing(1, "copy" + std::to_string(i), first);
    const std::string file = Write(dir, "shared.kvs", skin.Bytes());

    TKestrovaFS fs(file, true);
    ASSERT_EQ(fs.Count(), 16);
    for (int i = 0; i < 16; ++i) fs.SetImageLoaded(i, true);
    // The pointers are compared, not the pixels: equal copies would not pass.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(fs.GetItem(i).Image(), fs.GetItem(0).Image());

    // The library's items hold the pixels once between them, after the container is gone.
    TKestrovaLib lib(nullptr);
    lib.LoadFromFile(file);
    ASSERT_EQ(lib.Items()->Count(), 16);
    // Here the address of the first row is compared instead of the picture object, which shows
    // that the items use the same pixel storage whether or not they share the object around it.
    const std::uint8_t* pixels = lib.Items()->GetItem(0)->AsImage()->ScanLine(0);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(lib.Items()->GetItem(i)->AsImage()->ScanLine(0), pixels);
}

TEST(HostileSkin, PicturesBeyondThePixelBudgetAreRefusedNamingFileAndEntry) {
    TTempDir dir;
    TSkinFile skin;
    // This picture has 8192 * 8192 = 67,108,864 pixels. Once it is loaded, even the 256 pixels of
    // the next entry are too many.
    skin.Add(1, "src_image", BlankPng(8192, 8192));
    skin.Add(1, "second", BlankPng(16, 16));
    skin.Add(1, "no_rows", BlankPng(8192, 8192, false));
    const std::string file = Write(dir, "budget.kvs", skin.Bytes());

    TKestrovaFS fs(file, true);
    fs.SetImageLoaded(0, true);  // takes the whole budget
    const std::string refused = MessageOf([&] { fs.SetImageLoaded(1, true); });
    EXPECT_NE(refused.find(file + ": image 'second': "), std::string::npos) << refused;
    EXPECT_NE(refused.find("pixel budget"), std::string::npos) << refused;
    EXPECT_EQ(fs.GetItem(1).Image(), nullptr);

    // Releasing a picture gives its pixels back.
    fs.SetImageLoaded(0, false);
    // An entry whose decoding raised stays marked as loaded without a picture, so the mark is
    // cleared before the picture is asked for again.
    fs.SetImageLoaded(1, false);
    EXPECT_NO_THROW(fs.SetImageLoaded(1, true));

    // A header declaring rows its data cannot hold is refused before they are allocated.
    const std::string noRows = MessageOf([&] { fs.SetImageLoaded(2, true); });
    EXPECT_NE(noRows.find("image 'no_rows': PNG stream does not decode"), std::string::npos) << noRows;
    EXPECT_NE(noRows.find("cannot hold"), std::string::npos) << noRows;
}

// A small file can refer to one long name or text many times, so the budget has to count what each
// loaded entry holds and not the bytes stored in the file.
TEST(HostileSkin, SharedNamesAndTextsStayWithinTheTextBudget) {
    TTempDir dir;
    TSkinFile skin;
    // A name of 65,535 characters is the longest the format can hold. At two bytes a character it
    // costs 131,070 bytes, so 128 of them already take 16,776,960 of the 16,777,216 bytes in 16
    // MiB, and the 301 entries with this name cannot all load.
    const int name = skin.Add(3, std::string(65535, 'n'), TSkinFile::Text("1"));
    for (int i = 0; i < 300; ++i) skin.AddSameName(3, name);
    const int text = skin.Add(3, "t", std::vector<std::uint8_t>(500000, '7'));
    for (int i = 0; i < 300; ++i) skin.AddSharing(3, "t" + std::to_string(i), text);
    const std::string file = Write(dir, "texts.kvs", skin.Bytes());

    TKestrovaFS fs(file, true);
    std::uint64_t total = 0;
    // A name counts two bytes for each character, a text one byte. The names here are ASCII, so
    // size() is also their number of UTF-16 units.
    for (int i = 0; i < fs.Count(); ++i) total += 2 * fs.GetItem(i).Name.size() + fs.GetItem(i).String()->size();
    EXPECT_LE(total, KestrovaFSTextBudget);
    // The file has 1 + 300 + 1 + 300 = 602 entries, and each must be either loaded or counted as
    // skipped.
    EXPECT_EQ(static_cast<std::uint64_t>(fs.Count()) + fs.SkippedCount(), 602u);
    ASSERT_FALSE(fs.Skipped().empty());
    EXPECT_EQ(fs.Skipped()[0].Reason, "names and texts exceed 16 MiB");
}

TEST(HostileSkin, SkippedEntriesAreRecordedWithTheirReason) {
    TTempDir dir;
    TSkinFile skin;
    skin.Add(3, "before", TSkinFile::Text("1"));
    skin.Add(9, "unknown", TSkinFile::Text("x"));
    skin.Add(3, "after", TSkinFile::Text("2"));
    const std::string file = Write(dir, "kinds.kvs", skin.Bytes());
    TKestrovaFS fs(file, true);
    EXPECT_EQ(fs.Count(), 2);
    ASSERT_EQ(fs.Skipped().size(), 1u);
    // Entry is the position in the directory, not among the loaded items: "after" is item 1 of the
    // container although it is directory entry 2.
    EXPECT_EQ(fs.Skipped()[0].Entry, 1u);
    EXPECT_EQ(fs.Skipped()[0].Reason, "unknown kind 9");
}

TEST(HostileSkin, SparseFileChecksumCountsItsHolesAsZeros) {
    TTempDir dir;
    TSkinFile skin;
    skin.Add(3, "a", TSkinFile::Text("1,2"));
    std::vector<std::uint8_t> bytes = skin.Bytes();
    // The checksum of the bytes, a hole of 3 MiB and one byte at the end.
    const std::size_t hole = 3u << 20;
    std::uint32_t r = 0;
    // The checksum starts after the 34 bytes of the header, which holds the checksum itself, and
    // runs to the end of the file, so the hole and the last byte belong to it.
    CrcUpdate(r, bytes.data() + 34, bytes.size() - 34);
    const std::vector<std::uint8_t> zeros(hole, 0);
    CrcUpdate(r, zeros.data(), zeros.size());
    const std::uint8_t last = 'x';
    CrcUpdate(r, &last, 1);
    // The checksum is stored at offsets 30 to 33 with its low byte first: 0x12345678 would be
    // written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[30 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
    const std::string file = Write(dir, "sparse.kvs", bytes);
    {
        // Mode "r+b" keeps the bytes already written; "wb" would empty the file.
        std::FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // Writing one byte beyond the end extends the file, and the gap of 3,145,728 bytes reads
        // as zeros without having been written.
        std::fseek(f, static_cast<long>(bytes.size() + hole), SEEK_SET);
        std::fputc(last, f);
        std::fclose(f);
    }
    TKestrovaFS fs(file, true);
    // A checksum that did not match would load no entries, so the count below confirms the same
    // thing.
    EXPECT_EQ(fs.LoadDefect(), "");
    EXPECT_EQ(fs.Count(), 1);
}

TEST(HostileSkin, UndecodablePictureNamesTheFileAndEntry) {
    TTempDir dir;
    TSkinFile skin;
    skin.Add(1, "src_image", TSkinFile::Text("not a PNG"));
    const std::string file = Write(dir, "bad.kvs", skin.Bytes());
    TKestrovaLib lib(nullptr);
    const std::string message = MessageOf([&] { lib.LoadFromFile(file); });
    // The message is compared whole to fix its order: file, entry, the step that failed, then the
    // cause.
    EXPECT_EQ(message, file + ": image 'src_image': PNG stream does not decode: not a PNG stream (the signature is missing)");
}

TEST(HostileSkin, MetricErrorsNameTheItemAndAreEvaluatedOncePerSize) {
    TTempDir dir;
    std::string longMetric;
    // The piece has 12 characters, so 400,000 of them make the 4,800,000 that the error message
    // reports.
    for (int i = 0; i < 400000; ++i) longMetric += "$form.width+";
    TSkinFile skin;
    skin.Add(3, "long", TSkinFile::Text(longMetric));
    skin.Add(3, "divide", TSkinFile::Text("5,1/$form.width"));
    const std::string file = Write(dir, "metrics.kvs", skin.Bytes());

    Platform::TControl owner(nullptr);
    // A width of 0 makes field 1 of "divide" a division by zero, while field 0 does not use the
    // width and still reads 5.
    owner.SetBounds(0, 0, 0, 10);
    // The library is created through the owner because $form.width in its metrics is the width of
    // the library's owner.
    auto* lib = owner.Create<TKestrovaLib>();
    lib->LoadFromFile(file);
    const TKestrovaLibItem* longItem = lib->Items()->Find("long");
    const TKestrovaLibItem* divide = lib->Items()->Find("divide");
    EXPECT_EQ(MessageOf([&] { longItem->GetMetric(0); }),
              file + ": item 'long' field 0: metric expression of 4800000 characters is longer than the 4096 allowed");
    // A repeated read must raise the same exception type, not only the same text.
    EXPECT_THROW(longItem->GetMetric(0), EExpressionTooLong);

    EXPECT_EQ(divide->GetMetric(0), 5);
    // Holds only the address of the caught exception, to compare with the one raised by the second
    // read; it is not dereferenced.
    const EZeroDivide* first = nullptr;
    try {
        divide->GetMetric(1);
    } catch (const EZeroDivide& e) {
        first = &e;
        EXPECT_EQ(std::string(e.what()), file + ": item 'divide' field 1: Floating point division by zero");
    }
    // The same error again, without evaluating anew, until the size changes.
    try {
        divide->GetMetric(1);
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(&e, first);
    }
    owner.SetBounds(0, 0, 4, 10);
    EXPECT_EQ(divide->GetMetric(1), 0);  // 1/4 truncated
}

}  // namespace
}  // namespace Kestrova
