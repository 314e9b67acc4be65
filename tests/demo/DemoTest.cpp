// SPDX-License-Identifier: MIT
// The demo form on the headless screen: how it reads its description, what its handlers do, and
// switching the skin on and off with real clicks, run from a scratch folder that holds "skin.kvs"
// (or not, or a damaged one).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <kestrova/controls/KestrovaControls.h>
#include "demo/DemoTour.h"
#include "demo/Unit1.h"
#include <kestrova/ui/Application.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include "tests/demo/DemoApp.h"
#include "tests/storage/TempDir.h"
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Demo {
namespace {

using namespace Platform;
using Kestrova::Testing::TTempDir;
using Kestrova::Testing::WriteBytes;

// Each test runs in a fresh fixture object, so the TDemoApp base gives it a new application, a new
// form and an empty scratch folder as the working folder. The helpers change the screen, the
// pointer or the clock through Ws or Form and then call ProcessMessages, so the form's handlers
// have run by the time a test checks anything.
class DemoTest : public ::testing::Test, protected TDemoApp {
protected:
    // copy_file without an overwrite option throws when the target exists, so a test that has
    // already put a "skin.kvs" in the folder must remove it before calling this.
    void CopySkin() { std::filesystem::copy_file(KESTROVA_DEFAULT_SKIN, FDir.File("skin.kvs")); }

    void Show() {
        Form->Show();
        App->ProcessMessages();
    }
    // A real click at the middle of control on the screen.
    void ClickOn(const TControl& control) {
        // The point is worked out at the time of the call, so a control that has moved is hit at
        // its new place. Halves are cut down: a 75 by 25 control is clicked at (37, 12).
        const TPoint p = control.ClientToScreen(TPoint{control.Width() / 2, control.Height() / 2});
        // The move is delivered and handled before the press, the order in which a real mouse
        // reports them.
        Ws->MovePointer(p);
        App->ProcessMessages();
        Ws->Click(p);
        App->ProcessMessages();
    }
    void Tick() {
        // 500 is the interval of Timer1, checked in the first test, so one Tick stands for one
        // timer event.
        Ws->AdvanceClock(500);
        App->ProcessMessages();
    }

};

TEST_F(DemoTest, StartsUnskinnedWithTheTwelveControlsRegisteredInResourceOrder) {
    Show();
    EXPECT_FALSE(Form->KestrovaForm->Attached());
    EXPECT_FALSE(Form->Layered());
    EXPECT_EQ(Form->Caption(), "Example 1 of Kestrova Library v1.0.0");
    // The rectangle is written as a corner plus a size of 345 by 287. The tour test compares its
    // final size with the same two numbers.
    EXPECT_EQ(Form->BoundsRect(), (TRect{197, 141, 197 + 345, 141 + 287}));
    EXPECT_EQ(Form->Button1->Caption(), "Enable KestrovaLib");
    EXPECT_EQ(Form->KestrovaForm->KLibrary(), Form->KestrovaLib);
    // The library reports itself opened although this test puts no skin in the folder. The item
    // count of 0 is what tells this state from a loaded skin.
    EXPECT_TRUE(Form->KestrovaLib->Opened());
    EXPECT_EQ(Form->KestrovaLib->Items()->Count(), 0);

    const std::vector<TSkinnedControlLink*> expected = {
        Form->KestrovaProgressBar1, Form->KestrovaButton1,   Form->KestrovaButton2,   Form->KestrovaButton3,
        Form->KestrovaCheckBox1,    Form->KestrovaCheckBox2, Form->KestrovaCheckBox3, Form->KestrovaCheckBox4,
        Form->KestrovaRadioBox1,    Form->KestrovaRadioBox2, Form->KestrovaRadioBox3, Form->KestrovaRadioBox4};
    std::vector<TSkinnedControlLink*> registered;
    // The controls are collected by index, so comparing the two vectors checks the number and the
    // order as well as the members.
    for (int i = 0; i < Form->KestrovaForm->SkinnedControlCount(); ++i) {
        registered.push_back(Form->KestrovaForm->SkinnedControls(i));
    }
    EXPECT_EQ(registered, expected);

    // Stored states come through the setters.
    EXPECT_FALSE(Form->KestrovaButton3->Enabled());
    EXPECT_FALSE(Form->KestrovaRadioBox4->Enabled());
    EXPECT_TRUE(Form->KestrovaCheckBox4->Checked());
    EXPECT_TRUE(Form->KestrovaRadioBox1->Checked());
    EXPECT_FALSE(Form->KestrovaRadioBox2->Checked());
    EXPECT_EQ(Form->KestrovaProgressBar1->Max(), 50);
    EXPECT_EQ(Form->KestrovaProgressBar1->Font().Style(), TFontStyles{fsBold});
    // The text is a stored string of its own and does not follow the control's name.
    EXPECT_EQ(Form->KestrovaButton3->Text(), "Button2");
    EXPECT_EQ(Form->Timer1->Interval(), 500u);
    EXPECT_TRUE(Form->Timer1->Enabled());
}

// Max is 50 and the bar moves by one per tick, so a tick is worth 2%. Tick 50 shows 100%, and only
// tick 51 finds the bar at Max and wraps it.
TEST_F(DemoTest, FiftyTicksFillTheBarAndTheNextWrapsItToZero) {
    Show();
    for (int i = 0; i < 50; ++i) Tick();
    EXPECT_EQ(Form->KestrovaProgressBar1->Position(), 50);
    EXPECT_EQ(Form->KestrovaProgressBar1->Text(), "100%");
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(Form->Caption().rfind("Текущее время: ", 0), 0u) << Form->Caption();
    // The time itself varies from run to run, so only the length is compared. Both sides count
    // UTF-8 bytes, so the two-byte Cyrillic letters weigh the same on each.
    EXPECT_EQ(Form->Caption().size(), std::string("Текущее время: 00:00:00").size());
    Tick();
    EXPECT_EQ(Form->KestrovaProgressBar1->Position(), 0);
    EXPECT_EQ(Form->KestrovaProgressBar1->Text(), "0%");
    EXPECT_TRUE(App->ExceptionMessages().empty());
}

// Nothing is shown here and the clock stands still, so the text has to follow from the setters
// alone. A half goes to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
// gives 38.
TEST_F(DemoTest, PercentagesRoundHalvesToEven) {
    struct TCase {
        std::int32_t Max;
        std::int32_t Position;
        const char* Text;
    };
    const TCase cases[] = {
        {8, 1, "12%"},  // 12.5
        {8, 3, "38%"},  // 37.5
        {8, 5, "62%"},  // 62.5
        {40, 1, "2%"},  // 2.5
        {3, 1, "33%"}, {3, 2, "67%"}, {50, 18, "36%"},
    };
    TKestrovaProgressBar& bar = *Form->KestrovaProgressBar1;
    for (const TCase& c : cases) {
        // Going back to 0 makes the last SetPosition a real change in each case. Without it, {3,
        // 1} would set the position 1 that {40, 1} had left behind.
        bar.SetPosition(0);
        bar.SetMax(c.Max);
        bar.SetPosition(c.Position);
        EXPECT_EQ(bar.Text(), c.Text) << c.Position << "/" << c.Max;
    }
}

TEST_F(DemoTest, ABarWithoutRangeIsReportedNotDividedByZero) {
    TKestrovaProgressBar& bar = *Form->KestrovaProgressBar1;
    // Max goes down to 0 first and Min to -5 after it. The range is then -5 to 0, with the bar's
    // position of 0 already at its upper end.
    bar.SetMax(0);
    bar.SetMin(-5);
    Show();
    // The old text is kept because the failing handler must leave it as it was, even though the
    // position has already wrapped.
    const std::string before = bar.Text();
    Tick();  // 0 == Max: wraps to Min, and the handler refuses to divide
    EXPECT_EQ(bar.Position(), -5);
    EXPECT_EQ(bar.Text(), before);
    // This has to be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(App->ExceptionMessages().size(), 1u);
    EXPECT_NE(App->ExceptionMessages()[0].find("Max is 0"), std::string::npos);
}

TEST_F(DemoTest, Button1SwitchesOnOffAndOnAgainReloadingTheSkin) {
    CopySkin();
    Show();
    ClickOn(*Form->Button1);
    EXPECT_TRUE(Form->KestrovaForm->Attached());
    EXPECT_TRUE(Form->Layered());
    EXPECT_EQ(Form->Button1->Caption(), "Disable KestrovaLib");
    EXPECT_GT(Ws->Window(Form->Handle())->LayeredPresents, 0);
    // The count from the first load is what the reload further down is measured against.
    const int items = Form->KestrovaLib->Items()->Count();
    EXPECT_GT(items, 0);

    ClickOn(*Form->Button1);  // Attach moved it: the click goes where it is now
    EXPECT_FALSE(Form->KestrovaForm->Attached());
    EXPECT_FALSE(Form->Layered());
    EXPECT_EQ(Form->Button1->Caption(), "Enable KestrovaLib");
    // Switching the skin off puts the button back at the place it had before Attach moved it.
    EXPECT_EQ(Form->Button1->Left(), 64);
    EXPECT_EQ(Form->Button1->Top(), 208);

    // With the items emptied while the skin is off, the count can match again only if switching on
    // reads the skin file anew.
    Form->KestrovaLib->Items()->Clear();
    ClickOn(*Form->Button1);
    EXPECT_TRUE(Form->KestrovaForm->Attached());
    EXPECT_EQ(Form->KestrovaLib->Items()->Count(), items);
    EXPECT_EQ(Form->Button1->Caption(), "Disable KestrovaLib");
    EXPECT_TRUE(App->ExceptionMessages().empty());
}

TEST_F(DemoTest, RadioBoxesAreExclusiveAndDisabledOnesIgnoreClicks) {
    CopySkin();
    Show();
    ClickOn(*Form->Button1);
    ASSERT_TRUE(Form->KestrovaForm->Attached());

    ClickOn(*Form->KestrovaRadioBox2);
    EXPECT_TRUE(Form->KestrovaRadioBox2->Checked());
    EXPECT_FALSE(Form->KestrovaRadioBox1->Checked());

    // Radio box 2 holds the choice at this point, so a click that wrongly got through would show
    // twice: in the disabled box and in the choice it took away.
    for (TKestrovaRadioBox* disabled : {Form->KestrovaRadioBox3, Form->KestrovaRadioBox4}) {
        ClickOn(*disabled);
        EXPECT_FALSE(disabled->Checked()) << disabled->Name();
        EXPECT_TRUE(Form->KestrovaRadioBox2->Checked()) << disabled->Name();
        EXPECT_FALSE(Form->KestrovaRadioBox1->Checked()) << disabled->Name();
    }
}

TEST_F(DemoTest, AnUnusableSkinFileLeavesTheFormUnskinnedAndSaysWhy) {
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;  // empty: no file at all
        const char* Reason;
    };
    // The second case has 7 bytes and the third 8, both below the 34 of the header, yet their
    // reasons differ. The opening bytes are therefore judged before the length: only a file that
    // begins like a skin is reported as too short.
    const TCase cases[] = {
        {"missing", {}, "no such file"},
        {"not a skin", {'K', 'V', 'S', 0, 1, 2, 3}, "not a skin container"},
        {"cut short", {'K', 'e', 's', 't', 'r', 'o', 'v', 'a'}, "34-byte header"},
    };
    for (const TCase& c : cases) {
        // remove only returns false when there is no such file, so the first round, with an empty
        // folder, passes through it as well.
        std::filesystem::remove(FDir.File("skin.kvs"));
        if (!c.Bytes.empty()) WriteBytes(FDir.File("skin.kvs"), c.Bytes);
        // The messages pile up over the rounds, so each round counts from where the last one
        // ended.
        const std::size_t reported = App->ExceptionMessages().size();
        Ws->AdvanceClock(1000);  // apart from the last click, so this one is no double click
        Show();
        ClickOn(*Form->Button1);
        EXPECT_FALSE(Form->KestrovaForm->Attached()) << c.Name;
        EXPECT_FALSE(Form->Layered()) << c.Name;
        EXPECT_EQ(Form->Button1->Caption(), "Enable KestrovaLib") << c.Name;
        ASSERT_EQ(App->ExceptionMessages().size(), reported + 1) << c.Name;
        const std::string& message = App->ExceptionMessages().back();
        EXPECT_EQ(message.rfind("skin.kvs: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    }
    // The program goes on: with the file in place the same button skins the form.
    std::filesystem::remove(FDir.File("skin.kvs"));
    CopySkin();
    Ws->AdvanceClock(1000);
    ClickOn(*Form->Button1);
    EXPECT_TRUE(Form->KestrovaForm->Attached());
}

TEST_F(DemoTest, TheTourWritesOnePicturePerStep) {
    CopySkin();
    TDemoTour tour(*App, *Ws, *Form);
    const std::vector<std::string> files = tour.Run(FDir.File("tour"));
    ASSERT_EQ(files.size(), 10u);
    for (const std::string& file : files) {
        // Loading the picture proves that the file exists and decodes, before its size is compared
        // with the screen.
        TPNGObject png;
        png.LoadFromFile(file);
        EXPECT_EQ(png.Width(), TDemoTour::ScreenSize.cx) << file;
        EXPECT_EQ(png.Height(), TDemoTour::ScreenSize.cy) << file;
    }
    // Where the tour left the demo: skin off again after a check box, a radio box and a resize.
    EXPECT_FALSE(Form->KestrovaForm->Attached());
    EXPECT_TRUE(Form->KestrovaCheckBox1->Checked());
    EXPECT_TRUE(Form->KestrovaRadioBox2->Checked());
    // 25 is half of the bar's Max of 50.
    EXPECT_EQ(Form->KestrovaProgressBar1->Position(), 25);
    EXPECT_GT(Form->Width(), 345);
    EXPECT_GT(Form->Height(), 287);
    EXPECT_TRUE(App->ExceptionMessages().empty());
}

TEST_F(DemoTest, TheTourSurvivesASkinWhoseMetricsFail) {
    // The default skin with the close button placed by a division by zero.
    {
        TKestrovaFS source(KESTROVA_DEFAULT_SKIN, true);
        TKestrovaFS copy(FDir.File("skin.kvs"), false);
        for (int i = 0; i < source.Count(); ++i) {
            const TKestrovaFSItem item = source.GetItem(i);
            if (item.DataType == kfImage) {
                // The image is marked as loaded first and then read through a second GetItem,
                // because item is a copy taken before that call.
                source.SetImageLoaded(i, true);
                auto image = std::make_unique<TPNGObject>();
                // The picture is assigned to an object of its own, since AddImage takes over
                // ownership of what it is given.
                image->Assign(*source.GetItem(i).Image());
                copy.AddImage(item.Name, std::move(image));
            } else if (item.DataType == kfString) {
                // The value is a comma-separated list, so "1/0" is field 0, the one named in the
                // message expected below. The other strings are copied as they are.
                copy.AddString(item.Name, item.Name == "window_pos_button_close" ? "1/0,6" : *item.String());
            } else if (item.DataType == kfInteger) {
                copy.AddInteger(item.Name, *item.Integer());
            } else if (const TKestrovaFSFont* f = item.Font()) {
                copy.AddFont(item.Name, f->Name, f->Size, f->Color, FlagsToFontStyle(f->Style));
            }
        }
        // Commit comes before the end of the block, and the block ends before the tour starts, so
        // both containers are closed when the form opens "skin.kvs".
        copy.Commit();
    }
    TDemoTour tour(*App, *Ws, *Form);
    EXPECT_EQ(tour.Run(FDir.File("tour")).size(), 10u);
    // Without this check the loop below would also pass on an empty list, when the broken item had
    // not been noticed at all.
    ASSERT_FALSE(App->ExceptionMessages().empty());
    for (const std::string& message : App->ExceptionMessages()) {
        EXPECT_NE(message.find("item 'window_pos_button_close' field 0: Floating point division by zero"), std::string::npos)
            << message;
    }
}

TEST_F(DemoTest, WorksFromTheKeyboardAlone) {
    CopySkin();
    Show();
    const auto stroke = [this](std::uint16_t key, std::uint8_t modifiers = 0) {
        Ws->KeyStroke(key, modifiers);
        App->ProcessMessages();
    };
    // Tab reaches every enabled control once, Button1 (tab order 0) first, then the skinned controls
    // in the order of the description; the progress bar is no stop.
    std::vector<TControl*> expected = {Form->Button1};
    // The list type is spelled out because pointers to different control classes give the compiler
    // no common element type to deduce.
    for (TControl* c : std::initializer_list<TControl*>{
             Form->KestrovaButton1, Form->KestrovaButton2, Form->KestrovaButton3, Form->KestrovaCheckBox1,
             Form->KestrovaCheckBox2, Form->KestrovaCheckBox3, Form->KestrovaCheckBox4, Form->KestrovaRadioBox1,
             Form->KestrovaRadioBox2, Form->KestrovaRadioBox3, Form->KestrovaRadioBox4}) {
        // Asking each control for its state keeps the expected order in step with the description,
        // which stores some of them disabled.
        if (c->Enabled()) expected.push_back(c);
    }
    std::vector<TControl*> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        stroke(vkTab);
        visited.push_back(Form->ActiveControl());
    }
    EXPECT_EQ(visited, expected);
    stroke(vkTab);
    EXPECT_EQ(Form->ActiveControl(), Form->Button1) << "round again";

    // Enter on "Enable KestrovaLib" switches the skin on, and again off.
    stroke(vkReturn);
    ASSERT_TRUE(Form->KestrovaForm->Attached());
    EXPECT_EQ(Form->Button1->Caption(), "Disable KestrovaLib");

    // Space toggles the first enabled check box; arrows move the radio choice.
    TKestrovaCheckBox* box = nullptr;
    for (TKestrovaCheckBox* c : {Form->KestrovaCheckBox1, Form->KestrovaCheckBox2, Form->KestrovaCheckBox3,
                                 Form->KestrovaCheckBox4}) {
        if (box == nullptr && c->Enabled()) box = c;
    }
    // With box still null, the loop below would go on pressing Tab, looking for a control that
    // does not exist.
    ASSERT_NE(box, nullptr);
    while (Form->ActiveControl() != box) stroke(vkTab);
    const bool was = box->Checked();
    stroke(vkSpace);
    EXPECT_EQ(box->Checked(), !was);

    while (Form->ActiveControl() != Form->Button1) stroke(vkTab, kmShift);
    stroke(vkReturn);
    EXPECT_FALSE(Form->KestrovaForm->Attached());
    EXPECT_EQ(Form->Button1->Caption(), "Enable KestrovaLib");
}

}  // namespace
}  // namespace Kestrova::Demo
