// SPDX-License-Identifier: MIT
// A form that builds itself from its stored description with the platform's classes, the way a
// program's main form does, and then runs on the headless screen.
#include <gtest/gtest.h>

#include <kestrova/ui/Button.h>
#include <kestrova/core/FormReader.h>
#include <kestrova/ui/Timer.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

// Carries one form from stored text to a running window. The fixture registers the form class and
// its handler methods, CreateForm constructs the form, and the constructor reads this text, which
// creates the button and timer and binds their events by method name. The test then checks the
// result and runs the message loop with queued input. Registration has to come before CreateForm,
// and the names in the text must match the registered ones.
constexpr const char* kDescription = R"(object Form1: TDescribedForm
  Left = 197
  Top = 141
  Width = 345
  Height = 287
  Caption = 'Example 1 of Kestrova Library v1.0.0'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  object Button1: TButton
    Left = 64
    Top = 208
    Width = 225
    Height = 41
    Caption = 'Enable KestrovaLib'
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Interval = 500
    OnTimer = Timer1Timer
  end
end
)";

// The form is already under construction when its description is read, so the reader fills this
// object and does not create another for the outer entry.
class TDescribedForm : public TForm {
public:
    explicit TDescribedForm(TComponent* owner) : TForm(owner) {
        TFormReader(Application().Classes()).ReadComponentRes(*this, kDescription);
        // The lookups work only after the read, which creates the components. A missing name or
        // another class leaves the pointer null, and the test asserts on both before using them.
        Button1 = dynamic_cast<TButton*>(FindComponent("Button1"));
        Timer1 = dynamic_cast<TTimer*>(FindComponent("Timer1"));
    }

    void Button1Click(TObject* sender) {
        // Kept so that the test can check that the event passed the button itself.
        Sender = sender;
        Button1->SetCaption("Disable KestrovaLib");
    }
    void Timer1Timer(TObject*) { ++Ticks; }

    TButton* Button1 = nullptr;
    TTimer* Timer1 = nullptr;
    TObject* Sender = nullptr;
    int Ticks = 0;
};

class FormDescriptionTest : public HeadlessTest {
protected:
    // The base fixture is built first, so App exists here, and the class is known before a test
    // body runs. The method names are the strings the description uses for OnClick and OnTimer.
    FormDescriptionTest() {
        App->Classes()
            .RegisterComponentClass<TDescribedForm, TForm>("TDescribedForm")
            .Method("Button1Click", &TDescribedForm::Button1Click)
            .Method("Timer1Timer", &TDescribedForm::Timer1Timer);
    }
};

TEST_F(FormDescriptionTest, PlatformClassesAreCreatedPlacedAndWired) {
    TDescribedForm* form = nullptr;
    App->CreateForm(&form);
    ASSERT_TRUE(form->Button1 != nullptr && form->Timer1 != nullptr);
    EXPECT_EQ(form->Name(), "Form1");
    // Bounds takes a width and a height, unlike Rect: the right edge is 197 + 345 = 542 and the
    // bottom 141 + 287 = 428.
    EXPECT_EQ(form->BoundsRect(), Bounds(197, 141, 345, 287));
    EXPECT_EQ(form->Caption(), "Example 1 of Kestrova Library v1.0.0");
    EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(form->Button1->Parent(), form);
    EXPECT_EQ(form->Button1->Owner(), form);
    EXPECT_EQ(form->Button1->BoundsRect(), Bounds(64, 208, 225, 41));
    EXPECT_EQ(form->Button1->Caption(), "Enable KestrovaLib");
    EXPECT_EQ(form->Timer1->Interval(), 500u);
    // The description does not mention Enabled, so the timer keeps its starting value.
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));

    // A click on the button and three timer periods, then the window is closed.
    const TWindowHandle handle = form->Handle();
    // Screen position (361, 369): form origin plus button origin plus (100, 20), which lies inside
    // the 225x41 button.
    const TPoint onButton{197 + 64 + 100, 141 + 208 + 20};
    Ws->Queue(PointerInput(THeadlessInputKind::Press, 700, onButton));
    Ws->Queue(PointerInput(THeadlessInputKind::Release, 750, onButton));
    // Closing at 1600 leaves room for the ticks at 500, 1000 and 1500 but not the one at 2000,
    // hence the count of 3.
    Ws->RequestCloseAt(handle, 1600);
    App->Run();

    EXPECT_EQ(form->Sender, form->Button1);
    EXPECT_EQ(form->Button1->Caption(), "Disable KestrovaLib");
    EXPECT_EQ(form->Ticks, 3);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
