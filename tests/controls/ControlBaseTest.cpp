// SPDX-License-Identifier: MIT
// The skinned control base: registration with a skinned form, the layer-only Visible flag,
// alignment writes, the form-description registrations and the designer placeholder.
#include "tests/controls/ControlFixture.h"

#include <kestrova/controls/ControlClasses.h>
#include <kestrova/core/FormReader.h>
#include <kestrova/ui/PlatformClasses.h>

namespace Kestrova::Testing {
namespace {

// Checks what the skinned controls share: their place in a skinned form's list, what their
// published properties read and write, and what reaches the composed picture. This helper copies a
// form's list in order, so tests can compare entries, order and duplicates in one step. The
// registry builder below it serves the tests that read form descriptions. The remaining tests
// attach the skin and compare pixels of the composite with the background and the slice colours,
// count drawings, or switch the form to design mode and read its ordinary picture.
std::vector<TSkinnedControlLink*> Listed(const TKestrovaForm& form) {
    std::vector<TSkinnedControlLink*> result;
    for (int i = 0; i < form.SkinnedControlCount(); ++i) result.push_back(form.SkinnedControls(i));
    return result;
}

using ControlBase = ControlTest;

TEST_F(ControlBase, RegistrationFollowsKestrovaForm) {
    // Make already links a control to KForm, as the first list check shows; c is created by hand
    // so that it starts on the other form.
    auto* a = Make<TKestrovaButton>(10, 10, 20, 20);
    auto* b = Make<TKestrovaButton>(40, 10, 20, 20);
    auto* other = Form->Create<TKestrovaForm>();
    auto* c = Form->Create<TKestrovaButton>();
    c->SetKestrovaForm(other);

    a->SetKestrovaForm(KForm);  // the same form again
    // Setting the same form again neither adds a second entry nor moves a behind b.
    EXPECT_EQ(Listed(*KForm), (std::vector<TSkinnedControlLink*>{a, b}));

    a->SetKestrovaForm(other);  // moves to the end of the other form's list
    EXPECT_EQ(Listed(*KForm), (std::vector<TSkinnedControlLink*>{b}));
    // A control joins at the end: c was there first, so a follows it.
    EXPECT_EQ(Listed(*other), (std::vector<TSkinnedControlLink*>{c, a}));

    a->SetKestrovaForm(nullptr);
    EXPECT_EQ(a->KestrovaForm(), nullptr);
    EXPECT_EQ(Listed(*other), (std::vector<TSkinnedControlLink*>{c}));

    b->Free();
    EXPECT_TRUE(Listed(*KForm).empty()) << "a destroyed control leaves its form's list";
}

// A description can be read only if each class it names is registered. The skinned form is no
// control and is added separately, next to the platform's and the skinned control classes.
TClassRegistry Registry() {
    TClassRegistry registry = PlatformClassRegistry();
    RegisterControlClasses(registry);
    registry.RegisterComponentClass<TKestrovaForm, TComponent>("TKestrovaForm");
    return registry;
}

TEST_F(ControlBase, LoadedControlIsListedOnce) {
    const TClassRegistry registry = Registry();
    TForm* form = App->CreateForm<TForm>();
    // KF stands last, so every KestrovaForm line names a component that does not exist yet when it
    // is read. The reader has to keep these names and resolve them once all objects are there.
    TFormReader(registry).ReadComponentRes(*form, R"(object Form1: TForm
  object B1: TKestrovaButton
    KestrovaForm = KF
    Text = 'One'
    Alignment = taCenter
  end
  object R1: TKestrovaRadioBox
    KestrovaForm = KF
    Checked = True
  end
  object R2: TKestrovaRadioBox
    KestrovaForm = KF
    Checked = True
  end
  object B3: TKestrovaButton
    KestrovaForm = KF
    Enabled = False
  end
  object Bar: TKestrovaProgressBar
    KestrovaForm = KF
    Font.Style = [fsBold]
    Alignment = taCenter
    Max = 50
    Position = 50
    Orientation = pbHorizontal
  end
  object KF: TKestrovaForm
  end
end
)");
    auto* kf = dynamic_cast<TKestrovaForm*>(form->FindComponent("KF"));
    ASSERT_NE(kf, nullptr);
    // B1, R1, R2, B3 and Bar, each listed once; asserted because entry 0 is read next.
    ASSERT_EQ(kf->SkinnedControlCount(), 5);
    auto* b1 = dynamic_cast<TKestrovaButton*>(form->FindComponent("B1"));
    // The references are resolved in the order of the description, so the list starts with B1.
    EXPECT_EQ(kf->SkinnedControls(0), b1);
    EXPECT_EQ(b1->Text(), "One");
    EXPECT_EQ(b1->Alignment(), taCenter);
    // References are set after reading: both radio boxes stay checked.
    auto* b3 = dynamic_cast<TKestrovaButton*>(form->FindComponent("B3"));
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(b3->ButtonState(), bsDisableState) << "Enabled False is read through its setter";
    auto* bar = dynamic_cast<TKestrovaProgressBar*>(form->FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Max(), 50);
    EXPECT_EQ(bar->Position(), 50) << "the range is read before the position";
    EXPECT_EQ(bar->Alignment(), taCenter);
    for (const char* name : {"R1", "R2"}) {
        auto* radio = dynamic_cast<TKestrovaRadioBox*>(form->FindComponent(name));
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->Checked()) << name;
    }
}

TEST_F(ControlBase, ReadingWithTheFormAlreadySetKeepsOneEntry) {
    const TClassRegistry registry = Registry();
    auto* b = Make<TKestrovaButton>(0, 0, 10, 10);
    // This text names no form, so the link made by Make has to survive the reading, without being
    // dropped or doubled.
    TFormReader(registry).ReadComponentRes(*b, "object B: TKestrovaButton\n  Text = 'x'\nend\n");
    EXPECT_EQ(b->Text(), "x");
    EXPECT_EQ(Listed(*KForm), (std::vector<TSkinnedControlLink*>{b}));
}

// Runs without the fixture: looking up classes and properties in a registry needs no application,
// window or skin.
TEST(ControlClasses, PublishedPropertiesWithDefaults) {
    TClassRegistry registry = PlatformClassRegistry();
    RegisterControlClasses(registry);
    struct TCase {
        const char* Class;
        const char* Property;
        TPropertyKind Kind;
    };
    const TCase cases[] = {
        {"TKestrovaCustomControl", "KestrovaForm", pkReference}, {"TKestrovaCustomControl", "Visible", pkBoolean},
        {"TKestrovaButton", "Text", pkString},                   {"TKestrovaButton", "Alignment", pkEnum},
        {"TKestrovaButton", "Font", pkObject},                   {"TKestrovaButton", "OnKeyDown", pkEvent},
        {"TKestrovaCheckBox", "Checked", pkBoolean},             {"TKestrovaRadioBox", "Checked", pkBoolean},
        {"TKestrovaProgressBar", "Max", pkInteger},              {"TKestrovaProgressBar", "Orientation", pkEnum},
        {"TKestrovaProgressBar", "OnProgress", pkEvent},         {"TKestrovaProgressBar", "Alignment", pkEnum},
    };
    for (const TCase& c : cases) {
        const TClassInfo* info = registry.FindClass(c.Class);
        ASSERT_NE(info, nullptr) << c.Class;
        const TPropertyInfo* p = info->FindProperty(c.Property);
        ASSERT_NE(p, nullptr) << c.Class << "." << c.Property;
        EXPECT_EQ(p->Kind, c.Kind) << c.Class << "." << c.Property;
    }

    // Defaults decide what is stored: a new control stores nothing but Orientation.
    TComponent owner(nullptr);
    auto* bar = owner.Create<TKestrovaProgressBar>();
    auto* radio = owner.Create<TKestrovaRadioBox>();
    const TClassInfo* barInfo = registry.FindClass("TKestrovaProgressBar");
    for (const char* name : {"Max", "Min", "Position", "Alignment", "Visible", "Enabled"}) {
        // A freshly made control has to count as default here, or writing it out would store
        // values nobody set.
        EXPECT_TRUE(barInfo->FindProperty(name)->IsDefault(*bar)) << name;
    }
    EXPECT_FALSE(barInfo->FindProperty("Orientation")->IsDefault(*bar));
    // Visible reads and writes the layer flag only.
    const TPropertyInfo* visible = barInfo->FindProperty("Visible");
    visible->SetOrdinal(*bar, 0);
    EXPECT_FALSE(bar->Visible());
    // Zero written through the property reads back as zero, and the control's own Visible agrees,
    // while the platform control below remains visible.
    EXPECT_EQ(visible->GetOrdinal(*bar), 0);
    EXPECT_TRUE(bar->LinkedControl().Visible());
    // The radio box's Checked reads its own flag, not the check box's.
    const TPropertyInfo* checked = registry.FindClass("TKestrovaRadioBox")->FindProperty("Checked");
    checked->SetOrdinal(*radio, 1);
    EXPECT_TRUE(radio->Checked());
    EXPECT_FALSE(static_cast<TKestrovaCheckBox*>(radio)->Checked());
    EXPECT_EQ(checked->GetOrdinal(*radio), 1);
    // The progress bar's range comes before its position, so a stored position meets its range.
    std::vector<std::string> order;
    for (const TPropertyInfo* p : barInfo->Properties()) order.push_back(p->Name);
    // Gives the place of a name in the list. A name not found would come out as the list's length
    // and could pass as the larger side, but the checks above have already found all the names
    // used.
    const auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("Max"), at("Position"));
    EXPECT_LT(at("Min"), at("Position"));
    EXPECT_LT(at("Position"), at("OnProgress"));
}

TEST_F(ControlBase, HidingShowsTheBackgroundAndShowingTheControl) {
    auto* b = Make<TKestrovaButton>(20, 20, 30, 20);
    KForm->Attach();
    ASSERT_TRUE(KForm->Attached());
    // Held by reference across hiding and showing, so the pixels read later are those of the same
    // surface, updated in place.
    const TDIBSection& composite = *KForm->Composite();
    EXPECT_EQ(At(composite, 20, 20), ButtonSliceColor(0, 0));
    // Taken before hiding, so the check below counts that single change: one hide pushes one
    // picture.
    const int presents = Ws->Window(Form->Handle())->LayeredPresents;

    b->SetVisible(false);
    EXPECT_EQ(At(composite, 20, 20), At(*KForm->Background(), 20, 20));
    // The last pixel of the control: 20 + 30 - 1 = 49 and 20 + 20 - 1 = 39. With the first pixel
    // it shows that the whole area was restored.
    EXPECT_EQ(At(composite, 49, 39), At(*KForm->Background(), 49, 39));
    EXPECT_EQ(Ws->Window(Form->Handle())->LayeredPresents, presents + 1);
    EXPECT_TRUE(b->LinkedControl().Visible()) << "the platform control stays visible";

    b->SetVisible(true);
    EXPECT_EQ(At(composite, 20, 20), ButtonSliceColor(0, 0));
    // Slice 8 is the bottom right corner, so the button was drawn again over its full size.
    EXPECT_EQ(At(composite, 49, 39), ButtonSliceColor(0, 8));
}

// Two visibilities: the control base's Visible is the layer flag only, while the platform's show
// and hide (through any TControl) change the platform control and never the layer flag. Each
// reading follows its own writer.
TEST_F(ControlBase, LayerVisibilityAndPlatformVisibilityAreReadAndWrittenApart) {
    // An opaque window body: where the picture is fully transparent the pointer would pass through
    // to what lies below, whatever control is there.
    AddRect("window_src_wnd_active_bckg", 0, 0, 4, 4);
    AddRect("window_src_wnd_inactive_bckg", 0, 0, 4, 4);
    auto* b = Make<TKestrovaButton>(20, 20, 30, 20);
    KForm->Attach();
    // The same object seen as a platform control. Visible on this reference is the platform's
    // flag, while on b it is the layer's, so the static type decides which of the two is read.
    TControl& platform = *b;

    b->SetVisible(false);
    EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(platform.Visible());
    MoveTo(*b, 5, 5);
    EXPECT_EQ(b->ButtonState(), bsHoverState) << "left out of the layer, it still receives input";
    b->SetVisible(true);
    // Moves the pointer off the button first. Otherwise the hover state from the step before would
    // still be there when the hidden control is checked for input.
    MoveTo(*Form, 150, 150);

    platform.Hide();
    EXPECT_FALSE(platform.Visible());
    EXPECT_FALSE(b->Showing());
    EXPECT_TRUE(b->Visible()) << "the platform's hide leaves the layer flag";
    // The point is the one that gave hover above, so the normal state can only come from the
    // platform's hide.
    MoveTo(*b, 5, 5);
    EXPECT_EQ(b->ButtonState(), bsNormalState) << "a hidden platform control receives no input";
    platform.Show();
    EXPECT_TRUE(platform.Visible());
    EXPECT_TRUE(b->Visible());
}

TEST_F(ControlBase, HidingWhileDetachedOnlyStoresTheFlag) {
    auto* hidden = Make<TCounted<TKestrovaButton>>(20, 20, 30, 20);
    hidden->SetVisible(false);
    EXPECT_FALSE(hidden->Visible());
    KForm->Attach();
    // Attaching leaves out a control whose layer flag is off: it is not even asked to draw.
    EXPECT_EQ(hidden->Renders, 0);
    EXPECT_EQ(At(*KForm->Composite(), 20, 20), At(*KForm->Background(), 20, 20));
    hidden->SetVisible(true);
    // Showing it draws it once and at once, with no message processing in between.
    EXPECT_EQ(hidden->Renders, 1);
    EXPECT_EQ(At(*KForm->Composite(), 20, 20), ButtonSliceColor(0, 0));
}

TEST_F(ControlBase, ControlsReachingOutsideTheFormStayInside) {
    auto* b = Make<TKestrovaButton>(280, 180, 60, 60);
    // A control nested in another control: its bounds are taken as the form's all the same.
    auto* panel = Form->Create<TCustomControl>();
    panel->SetParent(Form);
    panel->SetBounds(250, 150, 100, 100);
    auto* nested = Form->Create<TKestrovaCheckBox>();
    nested->SetParent(panel);
    // In its panel the check box starts at -30 and runs 500 wide, so it sticks out on both sides
    // when the numbers are taken as the form's.
    nested->SetBounds(-30, 90, 500, 40);
    nested->SetKestrovaForm(KForm);
    KForm->Attach();
    // The list names the base class because the two pointers have different types, from which no
    // common element type could be deduced.
    for (TKestrovaCustomControl* c : std::initializer_list<TKestrovaCustomControl*>{b, nested}) {
        const std::unique_ptr<TDIBSection> s = c->RenderSurface();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(At(*s, s->Width() - 1, s->Height() - 1).A, 255) << "past the form: blank, made opaque";
    }
    b->SetVisible(false);  // must stay inside both surfaces
    // Moved while hidden. From -50 with a size of 60, only a 10 x 10 corner overlaps the form, so
    // showing and hiding now have to cut at the left and top edges too.
    b->SetBounds(-50, -50, 60, 60);
    b->SetVisible(true);
    b->SetVisible(false);
    EXPECT_FALSE(b->Visible());
}

TEST_F(ControlBase, AlignmentRedrawsOnlyOnChange) {
    auto* b = Make<TCounted<TKestrovaButton>>(20, 20, 30, 20);
    KForm->Attach();
    // Attaching has drawn the button already, so the checks compare with this count and not with
    // zero.
    const int renders = b->Renders;
    // Left is what a new control has, so this writes the value already there and must not draw.
    b->SetAlignment(taLeftJustify);
    EXPECT_EQ(b->Renders, renders);
    b->SetAlignment(taRightJustify);
    EXPECT_EQ(b->Alignment(), taRightJustify);
    EXPECT_EQ(b->Renders, renders + 1);
}

TEST_F(ControlBase, ZeroSizedControlRendersNothing) {
    auto* b = Make<TKestrovaButton>(20, 20, 0, 20);
    auto* bar = Make<TKestrovaProgressBar>(20, 20, 30, 0);
    // A negative width is treated like zero: there is no surface at all, so callers of
    // RenderSurface have to expect null.
    auto* box = Make<TKestrovaCheckBox>(20, 20, -3, 5);
    KForm->Attach();
    EXPECT_EQ(b->RenderSurface(), nullptr);
    EXPECT_EQ(bar->RenderSurface(), nullptr);
    EXPECT_EQ(box->RenderSurface(), nullptr);
}

TEST_F(ControlBase, DesignerShowsThePlaceholderOnly) {
    auto* designed = Make<TKestrovaButton>(20, 20, 80, 30);
    designed->SetName("Placeholder1");
    // The form and everything it owns are being designed; a control owned elsewhere is not.
    Form->SetDesigning(true);
    // Design mode follows the owner, not the parent: this button sits on the designed form but
    // belongs to another component and so counts as running.
    TComponent elsewhere(nullptr);
    auto* running = elsewhere.Create<TKestrovaButton>();
    running->SetParent(Form);
    running->SetBounds(120, 20, 80, 30);
    running->SetName("Running1");
    ASSERT_TRUE(designed->Designing());
    ASSERT_FALSE(running->Designing());
    // The skin is not attached here, so the form paints the ordinary way, and only when its
    // messages are processed.
    Form->Invalidate();
    App->ProcessMessages();
    const THeadlessPicture& picture = Ws->Window(Form->Handle())->Ordinary;
    // Without a painted picture the pixel reads below would have nothing to point to.
    ASSERT_FALSE(picture.Empty());
    const auto px = [&](int x, int y) {
        const std::uint8_t* p = picture.Pixel(x, y);
        return TBgra{p[0], p[1], p[2], p[3]};
    };
    const TBgra white{255, 255, 255, 255};
    // A spot outside both buttons gives the form's own colour. It has to differ from white, or the
    // checks for white would prove nothing.
    const TBgra face = px(5, 5);
    EXPECT_NE(face, white);
    // White fill inside the dashed frame, the frame itself broken by gaps.
    EXPECT_EQ(px(22, 22), white);
    int frame = 0;
    // Walks the top edge of the button, 80 columns from 20 to 99. An unbroken frame would count 80
    // and a missing one 0, so a dashed one lies between.
    for (int x = 20; x < 100; ++x) frame += px(x, 20) != white;
    EXPECT_GT(frame, 10);
    EXPECT_LT(frame, 80);
    // The name is written around the centre.
    int ink = 0;
    // The button's centre is 60,35. The area read around it stays clear of the frame, so anything
    // not white belongs to the name.
    for (int y = 25; y < 45; ++y)
        for (int x = 30; x < 90; ++x) ink += px(x, y) != white;
    EXPECT_GT(ink, 20);
    // At run time the control paints nothing of its own.
    EXPECT_EQ(px(122, 22), face);
    // The centre of the running button, 120 + 40 and 20 + 15, where a placeholder would have
    // written its name.
    EXPECT_EQ(px(160, 35), face);
}

}  // namespace
}  // namespace Kestrova::Testing
