// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaLib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Control.h>
#include <kestrova/core/Reader.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/KestrovaLibItems.h>
#include <kestrova/storage/MetricExpression.h>
#include <kestrova/storage/SkinnedFormLink.h>
#include "tests/storage/SkinBytes.h"
#include "tests/storage/TempDir.h"

namespace Kestrova {
namespace {

using Platform::TPNGObject;
using Testing::TTempDir;

// Fills each byte with its index in the row plus the row number, cut to eight bits, so a test can
// work out any byte it reads back. A row has four bytes a pixel.
std::unique_ptr<TPNGObject> Image(int w, int h) {
    auto image = std::make_unique<TPNGObject>();
    image->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image->ScanLineForWrite(y);
        for (int x = 0; x < 4 * w; ++x) row[x] = static_cast<std::uint8_t>(x + y);
    }
    return image;
}

class KestrovaLibTest : public ::testing::Test {
protected:
    // Writes the skin that the tests load. Two entries are named "src_image", a picture and a
    // text, so that lookups meet a duplicate. Commit raises if the write fails, so a test does not
    // go on with a broken file.
    void SetUp() override {
        TKestrovaFS fs(FFile, false);
        fs.AddImage("src_image", Image(4, 2));
        // The value does not fit a signed 32-bit integer, so it is cast here and cast back
        // wherever it is compared.
        fs.AddInteger("colour", static_cast<std::int32_t>(0xAB123456u));
        fs.AddString("src_image", "0,0,16,16");
        fs.AddFont("font_window_caption", "Tahoma", 8, 0, {Platform::fsBold, Platform::fsItalic});
        fs.AddString("rect", "$form.width-30,5,25,18");
        fs.Commit();
    }

    TTempDir FDir;
    // Members are initialised in the order of declaration, so FDir must stay above FFile, which
    // takes its path from it.
    std::string FFile = FDir.File("skin.kvs");
    TKestrovaLib FLib{nullptr};
};

TEST_F(KestrovaLibTest, LoadCopiesEveryKindInDirectoryOrder) {
    FLib.LoadFromFile(FFile);
    TKestrovaLibItems& items = *FLib.Items();
    ASSERT_EQ(items.Count(), 5);
    EXPECT_TRUE(FLib.Opened());

    TKestrovaLibItem* image = items.GetItem(0);
    EXPECT_EQ(image->DataType(), ltImage);
    ASSERT_NE(image->AsImage(), nullptr);
    EXPECT_EQ(image->AsImage()->Width(), 4);
    // Byte 5 of row 1 was written as 5 + 1 = 6.
    EXPECT_EQ(image->AsImage()->ScanLine(1)[5], 6);  // still valid after the container is gone

    // An integer entry of the container becomes a colour item.
    EXPECT_EQ(items.GetItem(1)->DataType(), ltColor);
    EXPECT_EQ(static_cast<std::uint32_t>(items.GetItem(1)->AsColor()), 0xAB123456u);
    // A string entry becomes an ltInt item. Despite its name AsInt returns the text, and GetMetric
    // and GetRect evaluate its fields.
    EXPECT_EQ(items.GetItem(2)->DataType(), ltInt);
    EXPECT_EQ(items.GetItem(2)->AsInt(), "0,0,16,16");

    const Platform::TFont* font = items.GetItem(3)->AsFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), "Tahoma");
    EXPECT_EQ(font->Size(), 8);
    EXPECT_EQ(font->Color(), 0);
    EXPECT_EQ(font->Style(), (Platform::TFontStyles{Platform::fsBold, Platform::fsItalic}));
    EXPECT_EQ(items.GetItem(3)->GetDisplayName(), "font_window_caption");
}

TEST_F(KestrovaLibTest, FindIsExactAndReturnsTheFirstMatch) {
    FLib.LoadFromFile(FFile);
    const TKestrovaLibItems& items = *FLib.Items();
    // The text entry with the same name is item 2; the picture at item 0 wins because it comes
    // first.
    EXPECT_EQ(items.Find("src_image"), items.GetItem(0));
    // These differ in case, by a trailing space, by being empty and by a missing last letter, so a
    // lookup that folds case, trims or matches prefixes would fail here.
    for (const char* name : {"Src_Image", "src_image ", "", "src_imag"}) EXPECT_EQ(items.Find(name), nullptr) << name;
}

// Lookups go through an index of names: it must follow additions, renames and deletions, and still
// give the first of several equally named items.
TEST_F(KestrovaLibTest, FindFollowsAdditionsRenamesAndDeletions) {
    TKestrovaLibItems& items = *FLib.Items();
    TKestrovaLibItem* a = items.Add();
    a->SetName("a");
    TKestrovaLibItem* b = items.Add();
    b->SetName("b");
    TKestrovaLibItem* a2 = items.Add();
    a2->SetName("a");
    EXPECT_EQ(items.Find("a"), a);
    EXPECT_EQ(items.Find("b"), b);
    // Renaming the first "a" must bring out the second one, so it is not enough for the index to
    // drop the old name.
    a->SetName("c");
    EXPECT_EQ(items.Find("a"), a2);
    EXPECT_EQ(items.Find("c"), a);
    // Deleting item 1 moves the item behind it from position 2 to 1, so stored positions would be
    // out of date after this.
    items.Delete(1);
    EXPECT_EQ(items.Find("b"), nullptr);
    TKestrovaLibItem* d = items.Add();
    d->SetName("b");
    EXPECT_EQ(items.Find("b"), d);
    items.Clear();
    EXPECT_EQ(items.Find("a"), nullptr);
}

TEST_F(KestrovaLibTest, ReadsAndWritesOfAnotherKind) {
    FLib.LoadFromFile(FFile);
    TKestrovaLibItem* colour = FLib.Items()->Find("colour");
    // Writing a value of another kind is ignored: the item stays a colour with its old value, and
    // reads of the other kinds give an empty text, null or 0.
    colour->SetAsInt("1,2,3,4");
    EXPECT_EQ(colour->AsInt(), "");
    EXPECT_EQ(static_cast<std::uint32_t>(colour->AsColor()), 0xAB123456u);
    EXPECT_EQ(colour->AsImage(), nullptr);
    EXPECT_EQ(colour->AsFont(), nullptr);
    EXPECT_EQ(colour->GetMetric(0), 0);

    // Reads through none give the same values; nothing is dereferenced.
    const TKestrovaLibItem* none = FLib.Items()->Find("missing");
    // These free functions take the result of Find directly, so a caller can read an item that the
    // skin lacks without testing for null.
    EXPECT_EQ(AsColor(none), Platform::clNone);
    EXPECT_EQ(AsInt(none), "");
    EXPECT_EQ(AsImage(none), nullptr);
    EXPECT_EQ(AsFont(none), nullptr);
    EXPECT_EQ(GetMetric(none, 0), 0);
    EXPECT_EQ(GetRect(none), Platform::TRect{});
}

TEST(KestrovaLibItem, DataTypeSwitchRebuildsTheStorage) {
    TKestrovaLib lib(nullptr);
    TKestrovaLibItem* item = lib.Items()->Add();
    // A new item starts as a picture that exists but is empty, so AsImage gives an object here and
    // not null.
    EXPECT_EQ(item->DataType(), ltImage);
    ASSERT_NE(item->AsImage(), nullptr);
    EXPECT_TRUE(item->AsImage()->Empty());

    item->SetDataType(ltColor);
    EXPECT_EQ(item->AsColor(), Platform::clNone);
    item->SetAsColor(5);
    item->SetDataType(ltColor);  // same kind: the value stays
    EXPECT_EQ(item->AsColor(), 5);
    // Changing the kind discards the value: after a switch to ltInt and back, the 5 is gone and
    // the colour is clNone again.
    item->SetDataType(ltInt);
    item->SetDataType(ltColor);
    EXPECT_EQ(item->AsColor(), Platform::clNone);

    item->SetDataType(ltFont);
    Platform::TFont other;
    other.SetName("DejaVu Sans");
    item->SetAsFont(&other);
    EXPECT_EQ(item->AsFont()->Name(), "DejaVu Sans");
    EXPECT_NE(item->AsFont(), &other);  // copied, never taken over
}

// The library has no owner, so $form.width and $form.height read as 0.
TEST(KestrovaLibItem, MetricsWithoutASizedOwnerReadZeroSize) {
    TKestrovaLib lib(nullptr);
    TKestrovaLibItem* item = lib.Items()->Add();
    item->SetDataType(ltInt);
    struct Case { const char* text; Platform::TRect expected; };
    // The four fields are left, top, width and height, and the rectangle holds left + width and
    // top + height. An empty or missing field reads as 0, so "5,,7" gives right = 5 + 7 = 12 and
    // bottom = 0. The last case wraps: 2147483647 + 1 becomes the lowest 32-bit value.
    const Case cases[] = {
        {"0,0,$form.width,24", {0, 0, 0, 24}},
        {"10,20", {10, 20, 10, 20}},
        {"5,,7", {5, 0, 12, 0}},
        {"$form.width-30,5,25,18", {-30, 5, -5, 23}},
        {"2147483647,0,1,0", {2147483647, 0, -2147483647 - 1, 0}},
    };
    for (const Case& c : cases) {
        item->SetAsInt(c.text);
        EXPECT_EQ(item->GetRect(), c.expected) << c.text;
    }
    item->SetAsInt("1/$form.width");
    EXPECT_THROW(item->GetMetric(0), EZeroDivide);
    // Field 4 does not exist and reads as 0, although field 0 of the same text raises.
    EXPECT_EQ(item->GetMetric(4), 0);
}

TEST(KestrovaLibItem, MetricsFollowTheLibraryOwnersCurrentSize) {
    Platform::TControl owner(nullptr);
    owner.SetBounds(0, 0, 400, 300);
    auto* lib = owner.Create<TKestrovaLib>();
    TKestrovaLibItem* item = lib->Items()->Add();
    item->SetDataType(ltInt);
    struct Case { const char* text; Platform::TRect expected; };
    // With an owner of 400 by 300 the second case gives left = 400 - 30 = 370 and right = 370 + 25
    // = 395. In the last one the height is 300 - 16 = 284, so bottom = 8 + 284 = 292.
    const Case cases[] = {
        {"0,0,$form.width,24", {0, 0, 400, 24}},
        {"$form.width-30,5,25,18", {370, 5, 395, 23}},
        {"10,20", {10, 20, 10, 20}},
        {"$form.width-4,8,4,$form.height-16", {396, 8, 400, 292}},
    };
    for (const Case& c : cases) {
        item->SetAsInt(c.text);
        EXPECT_EQ(item->GetRect(), c.expected) << c.text;
    }
    owner.SetBounds(0, 0, 500, 200);  // read again at every evaluation
    // The item still has the last text of the loop: left is 500 - 4 = 496, and bottom is 8 + (200
    // - 16) = 192.
    EXPECT_EQ(item->GetRect(), (Platform::TRect{496, 8, 500, 192}));
}

TEST_F(KestrovaLibTest, SecondLoadReplacesEverythingAndMissingFileLeavesNothing) {
    FLib.LoadFromFile(FFile);
    const std::string second = FDir.File("second.kvs");
    {
        // The container writes its file at the latest when it is destroyed, so this block must end
        // before the library loads it.
        TKestrovaFS fs(second, false);
        fs.AddInteger("only", 1);
    }
    FLib.LoadFromFile(second);
    ASSERT_EQ(FLib.Items()->Count(), 1);
    EXPECT_EQ(FLib.Items()->Find("src_image"), nullptr);

    // A missing file is no error: the old items go, nothing replaces them, and the library still
    // counts as opened.
    FLib.LoadFromFile(FDir.File("absent.kvs"));
    EXPECT_EQ(FLib.Items()->Count(), 0);
    EXPECT_TRUE(FLib.Opened());
    // A count other than 0 would mean that loading had left an update of the items open.
    EXPECT_EQ(FLib.Items()->UpdateCount(), 0);
}

TEST_F(KestrovaLibTest, UndecodableImageRaisesKeepsEarlierItemsAndOpenedState) {
    Testing::TSkinBytes s(66);
    // The header takes 34 bytes and the two entries 16 each, so the names start at 66 and the
    // payloads at 70 and 74. The first entry is a valid value, the second a picture of four bytes
    // that cannot be decoded.
    s.Entry(2, 1, 66, 4, 70).Entry(1, 1, 68, 4, 74).Ascii16("a").Ascii16("b").Put32(9).Put32(0x474E5089u);
    Testing::WriteBytes(FFile, s.Bytes());
    EXPECT_THROW(FLib.LoadFromFile(FFile), Platform::EPNGError);
    // The failing entry has already been added as an item when its picture raises, so it stays as
    // an empty picture after the good one.
    ASSERT_EQ(FLib.Items()->Count(), 2);
    EXPECT_EQ(FLib.Items()->GetItem(0)->AsColor(), 9);
    EXPECT_EQ(FLib.Items()->GetItem(1)->DataType(), ltImage);
    EXPECT_TRUE(FLib.Items()->GetItem(1)->AsImage()->Empty());
    // Unlike a missing file, a failed load does not leave the library opened, but the update must
    // still be closed on the way out.
    EXPECT_FALSE(FLib.Opened());
    EXPECT_EQ(FLib.Items()->UpdateCount(), 0);
}

TEST_F(KestrovaLibTest, ItemsPropertyCopiesContents) {
    FLib.LoadFromFile(FFile);
    TKestrovaLib copy(nullptr);
    // Copies the items' contents without loading a file, so the copy gets picture objects of its
    // own.
    copy.SetItems(*FLib.Items());
    ASSERT_EQ(copy.Items()->Count(), 5);
    EXPECT_EQ(copy.Items()->GetItem(4)->AsInt(), "$form.width-30,5,25,18");
    EXPECT_EQ(copy.Items()->GetItem(0)->AsImage()->Width(), 4);
    EXPECT_NE(copy.Items()->GetItem(0)->AsImage(), FLib.Items()->GetItem(0)->AsImage());
    EXPECT_EQ(copy.Items()->GetItem(3)->AsFont()->Name(), "Tahoma");
}

// A stand-in for the skinned form component: counts the redraws it is asked for.
class TRedrawCounter : public Platform::TComponent, public TSkinnedFormLink {
public:
    using TComponent::TComponent;
    // Only counts, so a test can tell one redraw for each load from one for each item.
    void SkinChanged() override { ++Redraws; }
    int Redraws = 0;
};

// The library has no owner and is not linked to either form, so the load has to reach the skinned
// components of both by itself.
TEST_F(KestrovaLibTest, LoadRedrawsEverySkinnedFormOfEveryForm) {
    Platform::TCustomForm first(nullptr);
    Platform::TCustomForm second(nullptr);
    auto* a = first.Create<TRedrawCounter>();
    // A component without the link interface sits between the others and must be passed over.
    auto* plain = first.Create<Platform::TComponent>();
    auto* b = second.Create<TRedrawCounter>();
    auto* c = second.Create<TRedrawCounter>();
    (void)plain;
    FLib.LoadFromFile(FFile);
    // The skin has five items, yet each component is redrawn once for the whole load.
    EXPECT_EQ(a->Redraws, 1);
    EXPECT_EQ(b->Redraws, 1);
    EXPECT_EQ(c->Redraws, 1);
    FLib.LoadFromFile(FDir.File("absent.kvs"));  // a missing skin redraws too
    EXPECT_EQ(a->Redraws, 2);
}

// Sets stored properties the way the form-description reader does.
class TPropertyReader : public Platform::TReader {
public:
    explicit TPropertyReader(std::string file, bool autoOpen) : FFile(std::move(file)), FAutoOpen(autoOpen) {}
    void ReadData(Platform::TComponent& instance) override {
        // The cast to a reference throws std::bad_cast if the reader is handed another kind of
        // component.
        auto& lib = dynamic_cast<TKestrovaLib&>(instance);
        lib.SetSkinFile(FFile);
        lib.SetAutoOpen(FAutoOpen);
    }

private:
    std::string FFile;
    bool FAutoOpen;
};

TEST_F(KestrovaLibTest, ReadStateOpensOnlyWithAutoOpen) {
    for (bool autoOpen : {false, true}) {
        TKestrovaLib lib(nullptr);
        TPropertyReader reader(FFile, autoOpen);
        // ReadState lets the reader set both properties. By the time it returns, the five items
        // are loaded if AutoOpen was set; otherwise only the file name is kept.
        lib.ReadState(reader);
        EXPECT_EQ(lib.SkinFile(), FFile);
        EXPECT_EQ(lib.Opened(), autoOpen);
        EXPECT_EQ(lib.Items()->Count(), autoOpen ? 5 : 0);
    }
}

}  // namespace
}  // namespace Kestrova
