// SPDX-License-Identifier: MIT
// Form descriptions naming the skin library, its items and the skinned form.
#include <gtest/gtest.h>

#include <kestrova/core/FormReader.h>
#include <kestrova/storage/StorageClasses.h>
#include "tests/window/SkinnedFormFixture.h"
#include <kestrova/window/WindowClasses.h>

namespace Kestrova::Testing {
namespace {

using namespace Platform;

// The demo's two entries, the form component stored before the library it names.
constexpr const char* kDescription = R"(object Form1: TForm
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  object KestrovaForm: TKestrovaForm
    KLibrary = KestrovaLib
  end
  object KestrovaLib: TKestrovaLib
    Items = <
      item
        Name = 'window_size_min'
        DataType = ltInt
        AsInt = '0,0,100,80'
      end
      item
        Name = 'caption_color'
        DataType = ltColor
        AsColor = $00FF8040
      end
      item
        Name = 'font_window_caption'
        DataType = ltFont
        AsFont.Name = 'DejaVu Sans'
        AsFont.Style = [fsBold]
      end>
    Opened = True
  end
end
)";

TEST_F(SkinnedFormTest, DescriptionReadsTheLibraryAndTheSkinnedForm) {
    RegisterWindowClasses(App->Classes());
    TForm* form = App->CreateForm<TForm>();
    TFormReader(App->Classes()).ReadComponentRes(*form, kDescription);
    auto* skinned = dynamic_cast<TKestrovaForm*>(form->FindComponent("KestrovaForm"));
    auto* lib = dynamic_cast<TKestrovaLib*>(form->FindComponent("KestrovaLib"));
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(skinned->KLibrary(), lib);
    EXPECT_TRUE(skinned->AutoInit());
    // The reference was resolved after the component's own reading: nothing attached it.
    EXPECT_FALSE(skinned->Attached());
    EXPECT_TRUE(lib->Opened());
    EXPECT_FALSE(lib->AutoOpen());
    EXPECT_EQ(lib->SkinFile(), "");
    ASSERT_EQ(lib->Items()->Count(), 3);
    EXPECT_EQ(GetMetric(lib->Items()->Find("window_size_min"), 3), 80);
    EXPECT_EQ(AsColor(lib->Items()->Find("caption_color")), static_cast<TColor>(0x00FF8040));
    const TFont* font = AsFont(lib->Items()->Find("font_window_caption"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), "DejaVu Sans");
    EXPECT_TRUE(font->Style().Contains(fsBold));
    // An explicit Attach skins the form.
    skinned->Attach();
    EXPECT_TRUE(skinned->Attached());
}

TEST_F(SkinnedFormTest, RegisteredPropertiesKeepTheirStoredOrderAndDefaults) {
    TClassRegistry& r = App->Classes();
    RegisterWindowClasses(r);
    auto names = [&](const char* cls) {
        std::vector<std::string> result;
        for (const TPropertyInfo* p : r.FindClass(cls)->Properties()) result.push_back(p->Name);
        return result;
    };
    EXPECT_EQ(names("TKestrovaForm"), (std::vector<std::string>{"AutoInit", "KLibrary"}));
    EXPECT_EQ(names("TKestrovaLib"), (std::vector<std::string>{"SkinFile", "Items", "AutoOpen", "Opened"}));
    EXPECT_EQ(names("TKestrovaLibItem"),
              (std::vector<std::string>{"Name", "DataType", "AsColor", "AsInt", "AsImage", "AsFont"}));
    EXPECT_EQ(r.FindClass("TKestrovaForm")->FindProperty("AutoInit")->DefaultOrdinal, 1);
    EXPECT_EQ(r.FindClass("TKestrovaLib")->FindProperty("AutoOpen")->DefaultOrdinal, 0);
    // Opened and AsColor have no default: whatever their value, it counts as not the default and
    // is stored. AutoOpen at its default is not.
    TKestrovaLib* lib = Form->Create<TKestrovaLib>();
    TKestrovaLibItem* colour = lib->Items()->Add();
    colour->SetDataType(ltColor);
    EXPECT_FALSE(r.FindClass("TKestrovaLib")->FindProperty("Opened")->IsDefault(*lib));
    EXPECT_TRUE(r.FindClass("TKestrovaLib")->FindProperty("AutoOpen")->IsDefault(*lib));
    for (TColor value : {TColor{0}, clNone}) {
        colour->SetAsColor(value);
        EXPECT_FALSE(r.FindClass("TKestrovaLibItem")->FindProperty("AsColor")->IsDefault(*colour)) << value;
    }
    // AsImage is a nested object property that hands out the item's own image.
    const TPropertyInfo* image = r.FindClass("TKestrovaLibItem")->FindProperty("AsImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Kind, pkObject);
    TKestrovaLibItem* picture = lib->Items()->Add();
    picture->SetDataType(ltImage);
    EXPECT_EQ(image->GetNested(*picture), picture->AsImage());
    // AutoInit stored as False keeps a read form from attaching even with its library at hand.
    TForm* form = App->CreateForm<TForm>();
    TFormReader(r).ReadComponentRes(*form, R"(object Form1: TForm
  object KestrovaLib: TKestrovaLib
    Opened = True
  end
  object KestrovaForm: TKestrovaForm
    AutoInit = False
  end
end
)");
    auto* skinned = dynamic_cast<TKestrovaForm*>(form->FindComponent("KestrovaForm"));
    ASSERT_NE(skinned, nullptr);
    EXPECT_FALSE(skinned->AutoInit());
}

}  // namespace
}  // namespace Kestrova::Testing
