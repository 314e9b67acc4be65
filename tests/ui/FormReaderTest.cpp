// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <kestrova/core/Collection.h>
#include <kestrova/core/FormReader.h>
#include <kestrova/ui/PlatformClasses.h>
#include <kestrova/core/ReadError.h>

using namespace Kestrova::Platform;

namespace {

using TLog = std::vector<std::string>;
using TNotifyEvent = std::function<void(TObject*)>;

// Checks how stored form text becomes live components, using small test classes whose setters
// write to a log held by the form. MakeRegistry describes these classes to a registry, a
// TFormReader works from that registry, and the tests compare the log, the component states and
// the final values with what the text asked for. Entries run from setter calls through the
// reading-finished step and the references to Loaded, so a change in loading order shows up as a
// different log. Further tests feed the reader single values, defective texts and extreme nesting,
// and the last one queries the registry directly.
TLog* LogOf(TComponent* owner);

// A component that writes every setter call, its reading-finished step and Loaded into the log
// of the form it is read into.
class TLogged : public TComponent {
public:
    // The log is found through the owner. With no owner, or one that is not a TTestForm, FLog is
    // null and Write does nothing.
    explicit TLogged(TComponent* owner) : TComponent(owner), FLog(LogOf(owner)) {}

    // The inherited call reads the object's properties and nested objects, so "read" is logged
    // after all of their entries.
    void ReadState(TReader& reader) override {
        TComponent::ReadState(reader);
        Write("read");
    }
    void Loaded() override {
        TComponent::Loaded();
        Write("loaded");
    }

protected:
    void Write(const std::string& what) {
        // Name() is taken at the moment of writing, so the expected entries also prove that the
        // reader names a component before it sets its first property.
        if (FLog != nullptr) FLog->push_back(Name() + "." + what);
    }

    // Points into the form's Log and is not owned. It is protected so that TTestForm can aim it at
    // its own log.
    TLog* FLog;
};

class TTestLib;

// Stands for the skinned form component: holds the library and the registered controls.
class TTestHub : public TLogged {
public:
    using TLogged::TLogged;
    TTestLib* Library() const { return FLibrary; }
    // Logs the bare property name, because the position of the call in the log is what matters for
    // a reference.
    void SetLibrary(TTestLib* value) {
        Write("Library");
        FLibrary = value;
    }
    // Filled by TTestControl::SetHub in the order of the calls, so it shows in which order
    // references were resolved. The controls belong to the form.
    std::vector<TComponent*> Controls;

private:
    TTestLib* FLibrary = nullptr;
};

enum TItemKind : std::uint8_t { ikImage, ikColor, ikMetric };

// A collection item, not a component: its Name is an ordinary string property that may be empty or
// repeated, and its setters log nothing.
class TTestItem : public TCollectionItem {
public:
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TItemKind Kind() const { return FKind; }
    void SetKind(TItemKind v) { FKind = v; }

private:
    std::string FName;
    TItemKind FKind = ikImage;
};

class TTestItems : public TCollection {
protected:
    // Fixes the concrete type of the items, which is what makes the test's static_cast to
    // TTestItem valid.
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<TTestItem>(); }
};

class TTestLib : public TLogged {
public:
    using TLogged::TLogged;
    // Hands out the member itself, so the reader fills it in place. There is no setter, and so no
    // log entry for Items.
    TTestItems* Items() { return &FItems; }
    bool Opened() const { return FOpened; }
    void SetOpened(bool v) {
        Write("Opened");
        FOpened = v;
    }

private:
    TTestItems FItems;
    bool FOpened = false;
};

// Stands for a control: bounds, text, alignment, font, a hub reference and events.
class TTestControl : public TLogged {
public:
    using TLogged::TLogged;
    int Left() const { return FLeft; }
    void SetLeft(int v) {
        Write("Left=" + std::to_string(v));
        FLeft = v;
    }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) {
        // The std::string is needed: the conditional yields a plain character pointer, and two
        // such pointers cannot be joined with +.
        Write(std::string("Enabled=") + (v ? "True" : "False"));
        FEnabled = v;
    }
    const std::string& Text() const { return FText; }
    // Besides storing the text, this takes a snapshot of the component state and of whether
    // OnProgress is bound, which lets a test look into the middle of a read.
    void SetText(const std::string& v) {
        Write("Text=" + v);
        FText = v;
        StateAtText = ComponentState();
        ProgressBoundAtText = static_cast<bool>(OnProgress);
    }
    void ReadState(TReader& reader) override {
        TLogged::ReadState(reader);
        // Taken after the inherited call, when this control's properties have been read. Together
        // with ProgressBoundAtText it narrows down when the event was bound.
        ProgressBoundAtRead = static_cast<bool>(OnProgress);
    }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) {
        // The enumerator is logged as its number, so taCenter appears as "Alignment=2".
        Write("Alignment=" + std::to_string(v));
        FAlignment = v;
    }
    TColor Color() const { return FColor; }
    // Colours are stored without a log entry, here and in TTestForm, so expected logs do not
    // mention them.
    void SetColor(TColor v) { FColor = v; }
    // Overloaded like a control's font accessor: the registration must pick the non-const one.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TTestHub* Hub() const { return FHub; }
    // The state is recorded before the control enters the hub's list. The null check allows a
    // reference to be cleared, since nil is a valid value for it.
    void SetHub(TTestHub* v) {
        Write("Hub");
        StateAtHub = ComponentState();
        FHub = v;
        if (v != nullptr) v->Controls.push_back(this);
    }

    TNotifyEvent OnClick;
    TNotifyEvent OnProgress;
    // Takes an extra int, so it has another signature than the notify events. Moved fits this
    // event and is refused for OnClick.
    std::function<void(TObject*, int)> OnMove;
    // The object that encloses this one in the text, set by the hook in MakeRegistry. It differs
    // from the owner, which is the form at every depth.
    TComponent* ParentObject = nullptr;
    TComponentState StateAtText;
    bool ProgressBoundAtText = false;
    bool ProgressBoundAtRead = false;
    TComponentState StateAtHub;

private:
    int FLeft = 0;
    bool FEnabled = true;
    std::string FText;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
    TFont FFont;
    TTestHub* FHub = nullptr;
};

// A control that stands for a timer: events and an interval, no parent.
class TTestTimer : public TLogged {
public:
    using TLogged::TLogged;
    int Interval() const { return FInterval; }
    void SetInterval(int v) {
        Write("Interval=" + std::to_string(v));
        FInterval = v;
    }
    TNotifyEvent OnTimer;

private:
    // Equal to the default registered for Interval, so an untouched timer counts as having the
    // default value.
    int FInterval = 1000;
};

class TTestForm : public TLogged {
public:
    // The form has no owner to find a log through, so the base leaves FLog null and the body
    // points it at the form's own Log. Components created later with the form as owner share that
    // log.
    TTestForm() : TLogged(nullptr) { FLog = &Log; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) {
        Write("Caption=" + v);
        FCaption = v;
    }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    // Returns a pointer where TTestControl returns a reference; the registration accepts either
    // form of accessor.
    TFont* Font() { return &FFont; }

    // The sender's name goes into the entry, so one method bound to two events can be told apart.
    // The cast requires the sender to be a TComponent.
    void Button1Click(TObject* sender) { Calls.push_back("Button1Click:" + static_cast<TComponent*>(sender)->Name()); }
    void Timer1Timer(TObject*) { Calls.push_back("Timer1Timer"); }
    void Moved(TObject*, int distance) { Calls.push_back("Moved:" + std::to_string(distance)); }

    TLog Log;
    // Kept apart from Log, so that handler calls do not mix with the record of loading.
    TLog Calls;

private:
    std::string FCaption;
    TColor FColor = clBtnFace;
    TFont FFont;
};

TLog* LogOf(TComponent* owner) {
    // The cast gives null both for a null owner and for an owner of another class. It needs the
    // full TTestForm type, which is why the function is only declared at the top and defined here.
    auto* form = dynamic_cast<TTestForm*>(owner);
    return form != nullptr ? &form->Log : nullptr;
}

TClassRegistry MakeRegistry() {
    TClassRegistry r;
    // Comes first because the classes below build on it: TComponent is the parent of TLogged, and
    // TFont supplies the properties reached through Font. A parent has to be registered before a
    // class that names it.
    RegisterPlatformClasses(r);
    r.RegisterComponentClass<TLogged, TComponent>("TLogged");
    // The last argument of a property is its default value. It is compared and not written:
    // properties absent from the text cause no setter call. The hook at the end runs when a
    // control is placed in an enclosing object, so classes without one, such as TTestTimer, are
    // created without being given a parent.
    r.RegisterComponentClass<TTestControl, TLogged>("TTestControl")
        .Property("Left", &TTestControl::Left, &TTestControl::SetLeft, 0)
        .Property("Enabled", &TTestControl::Enabled, &TTestControl::SetEnabled, true)
        .Property("Text", &TTestControl::Text, &TTestControl::SetText, "")
        .Property("Alignment", &TTestControl::Alignment, &TTestControl::SetAlignment, AlignmentIdents(), taLeftJustify)
        .Color("Color", &TTestControl::Color, &TTestControl::SetColor, clBtnFace)
        .Object("Font", &TTestControl::Font)
        .Reference("Hub", &TTestControl::Hub, &TTestControl::SetHub)
        .Event("OnClick", &TTestControl::OnClick)
        .Event("OnProgress", &TTestControl::OnProgress)
        .Event("OnMove", &TTestControl::OnMove)
        .ParentHook([](TTestControl& child, TComponent& parent) { child.ParentObject = &parent; });
    r.RegisterComponentClass<TTestHub, TLogged>("TTestHub").Reference("Library", &TTestHub::Library, &TTestHub::SetLibrary);
    // Registered without a parent class, since it is no component. Kind carries its own name
    // table, and only the names in that table are accepted for it.
    r.RegisterComponentClass<TTestItem>("TTestItem")
        .Property("Name", &TTestItem::Name, &TTestItem::SetName, "")
        .Property("Kind", &TTestItem::Kind, &TTestItem::SetKind,
                  std::vector<TIdent<TItemKind>>{{"ikImage", ikImage}, {"ikColor", ikColor}, {"ikMetric", ikMetric}},
                  ikImage);
    r.RegisterComponentClass<TTestLib, TLogged>("TTestLib")
        .Collection("Items", &TTestLib::Items)
        .Property("Opened", &TTestLib::Opened, &TTestLib::SetOpened, false);
    r.RegisterComponentClass<TTestTimer, TLogged>("TTestTimer")
        .Property("Interval", &TTestTimer::Interval, &TTestTimer::SetInterval, 1000)
        .Event("OnTimer", &TTestTimer::OnTimer);
    // The three methods are what event properties may name. They are looked up on the class of the
    // form being read, not on the class of the component that has the event.
    r.RegisterComponentClass<TTestForm, TLogged>("TTestForm")
        .Property("Caption", &TTestForm::Caption, &TTestForm::SetCaption, "")
        .Color("Color", &TTestForm::Color, &TTestForm::SetColor, clBtnFace)
        .Object("Font", &TTestForm::Font)
        .Method("Button1Click", &TTestForm::Button1Click)
        .Method("Timer1Timer", &TTestForm::Timer1Timer)
        .Method("Moved", &TTestForm::Moved);
    return r;
}

// The demo's description in small: components stored before the hub and library they refer to.
constexpr const char* kDemo = R"(object Form1: TTestForm
  Caption = 'Example'
  Color = clBtnFace
  Font.Height = -11
  object Button1: TTestControl
    Left = 64
    Text = 'Enable'
    OnClick = Button1Click
  end
  object Bar1: TTestControl
    Hub = Hub
    Left = 8
    Font.Style = [fsBold]
    Alignment = taCenter
    Text = '0%'
    OnProgress = Button1Click
  end
  object Button3: TTestControl
    Hub = Hub
    Enabled = False
    Text = 'Button2'
  end
  object Hub: TTestHub
    Library = Lib
  end
  object Lib: TTestLib
    Items = <>
    Opened = True
  end
  object Timer1: TTestTimer
    Interval = 500
    OnTimer = Timer1Timer
  end
end
)";

}  // namespace

// Compares the whole log, so an extra, missing or moved setter call fails the test.
TEST(FormReader, ReadsTheDemoInItsLoadingOrder) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    TFormReader reader(registry);
    reader.ReadComponentRes(form, kDemo);

    // Setters appear in the order of the text, and each object logs "read" after what it contains,
    // so the form is last. Fonts, colours, events and Items leave no entry because no logging
    // setter handles them. The loaded entries begin with the form and follow the order of
    // creation.
    const TLog expected = {
        "Form1.Caption=Example",
        "Button1.Left=64",
        "Button1.Text=Enable",
        "Button1.read",
        "Bar1.Left=8",
        "Bar1.Alignment=2",
        "Bar1.Text=0%",
        "Bar1.read",
        "Button3.Enabled=False",
        "Button3.Text=Button2",
        "Button3.read",
        "Hub.read",
        "Lib.Opened",
        "Lib.read",
        "Timer1.Interval=500",
        "Timer1.read",
        "Form1.read",
        // References, in the order they were met, once everything is read.
        "Bar1.Hub",
        "Button3.Hub",
        "Hub.Library",
        "Form1.loaded",
        "Button1.loaded",
        "Bar1.loaded",
        "Button3.loaded",
        "Hub.loaded",
        "Lib.loaded",
        "Timer1.loaded",
    };
    EXPECT_EQ(form.Log, expected);

    ASSERT_EQ(form.ComponentCount(), 6);
    auto* bar = dynamic_cast<TTestControl*>(form.FindComponent("Bar1"));
    auto* hub = dynamic_cast<TTestHub*>(form.FindComponent("Hub"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(hub, nullptr);
    // Bar1 and Button3 name the hub before it exists in the text. Their references wait until the
    // end and are then set in the order met.
    EXPECT_EQ(hub->Controls, (std::vector<TComponent*>{bar, form.FindComponent("Button3")}));
    EXPECT_EQ(hub->Library(), form.FindComponent("Lib"));
    EXPECT_EQ(bar->Font().Style(), TFontStyles{fsBold});
    EXPECT_EQ(form.Font()->Height(), -11);
    EXPECT_EQ(bar->ParentObject, &form);
    EXPECT_EQ(form.Caption(), "Example");

    // The handler stored after Text is bound in its turn, before the reading-finished step.
    EXPECT_FALSE(bar->ProgressBoundAtText);
    // In the text, OnProgress follows Text: not yet bound when SetText ran, bound when ReadState
    // came back.
    EXPECT_TRUE(bar->ProgressBoundAtRead);
    // Properties are set while reading; the reference only afterwards.
    EXPECT_EQ(bar->StateAtText, (TComponentState{csLoading, csReading}));
    // When references are set, csReading is already gone but csLoading is still on, so a setter
    // can tell that Loaded has yet to come.
    EXPECT_EQ(bar->StateAtHub, TComponentState{csLoading});
    // Both marks must be gone at the end from the form and its components, otherwise they would go
    // on behaving as if they were being loaded.
    for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_TRUE(form.Components(i)->ComponentState().Empty());
    EXPECT_TRUE(form.ComponentState().Empty());
}

TEST(FormReader, EventsCallTheFormsMethodsWithTheSender) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    // The reader is a temporary that is gone after this statement, so the calls below also show
    // that bound handlers do not depend on it.
    TFormReader(registry).ReadComponentRes(form, kDemo);
    auto* button = dynamic_cast<TTestControl*>(form.FindComponent("Button1"));
    auto* bar = dynamic_cast<TTestControl*>(form.FindComponent("Bar1"));
    auto* timer = dynamic_cast<TTestTimer*>(form.FindComponent("Timer1"));
    ASSERT_TRUE(button && bar && timer && button->OnClick && bar->OnProgress && timer->OnTimer);
    // Bar1 names a method for OnProgress only; an event missing from the text stays empty.
    EXPECT_FALSE(bar->OnClick);
    button->OnClick(button);
    bar->OnProgress(bar);
    timer->OnTimer(timer);
    // Button1Click is bound to two events of two controls, and the sender's name shows which one
    // called.
    EXPECT_EQ(form.Calls, (TLog{"Button1Click:Button1", "Button1Click:Bar1", "Timer1Timer"}));
}

TEST(FormReader, DesigningMarksTheFormAndEveryComponent) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    // The third argument asks for design mode. The mark is set before properties are read, so
    // setters already see it, and unlike the other two marks it stays after loading.
    TFormReader(registry).ReadComponentRes(form, kDemo, true);
    EXPECT_TRUE(form.Designing());
    auto* bar = dynamic_cast<TTestControl*>(form.FindComponent("Bar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->StateAtText, (TComponentState{csLoading, csReading, csDesigning}));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        EXPECT_EQ(form.Components(i)->ComponentState(), TComponentState{csDesigning});
    }

    TTestForm running;
    // Read without the flag, the same text with the same registry leaves the components unmarked,
    // so the mode belongs to one read and not to the registry.
    TFormReader(registry).ReadComponentRes(running, kDemo);
    for (int i = 0; i < running.ComponentCount(); ++i) EXPECT_FALSE(running.Components(i)->Designing());
}

TEST(FormReader, NestedObjectsArePlacedInTheirEnclosingObjectAndOwnedByTheForm) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    // Panel encloses both a control and a timer, and the hub that Inner refers to is stored
    // outside the panel and after it.
    TFormReader(registry).ReadComponentRes(form, R"(object Form1: TTestForm
  object Panel: TTestControl
    object Inner: TTestControl
      Hub = Hub
    end
    object Clock: TTestTimer
    end
  end
  object Hub: TTestHub
  end
end)");
    auto* panel = dynamic_cast<TTestControl*>(form.FindComponent("Panel"));
    auto* inner = dynamic_cast<TTestControl*>(form.FindComponent("Inner"));
    ASSERT_TRUE(panel && inner);
    EXPECT_EQ(panel->ParentObject, &form);
    EXPECT_EQ(inner->ParentObject, panel);
    EXPECT_EQ(inner->Owner(), &form);
    // Ownership is flat: even what is nested in Panel belongs to the form, which is why the form's
    // FindComponent reaches it.
    EXPECT_EQ(form.FindComponent("Clock")->Owner(), &form);
    EXPECT_EQ(inner->Hub(), form.FindComponent("Hub"));
    // The two phases run in opposite directions. Reading finishes from the inside out, so Inner
    // and Clock come before Panel, while Loaded goes from the outside in, Form1 and Panel before
    // Inner. Inner.Hub sits between them, once the whole text is read.
    EXPECT_EQ(form.Log, (TLog{"Inner.read", "Clock.read", "Panel.read", "Hub.read", "Form1.read", "Inner.Hub",
                              "Form1.loaded", "Panel.loaded", "Inner.loaded", "Clock.loaded", "Hub.loaded"}));
}

TEST(FormReader, CollectionsReplaceTheirItems) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    // The third item is empty and still has to be created with its defaults. The closing >
    // directly after an item's end is valid as well.
    TFormReader(registry).ReadComponentRes(form, R"(object Form1: TTestForm
  object Lib: TTestLib
    Items = <
      item
        Name = 'src_image'
        Kind = ikImage
      end
      item
        Name = 'window_pos_x'
        Kind = ikMetric
      end
      item
      end>
  end
end)");
    auto* lib = dynamic_cast<TTestLib*>(form.FindComponent("Lib"));
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->Items()->Count(), 3);
    auto item = [&](int i) { return static_cast<TTestItem*>(lib->Items()->Item(i)); };
    EXPECT_EQ(item(0)->Name(), "src_image");
    EXPECT_EQ(item(1)->Name(), "window_pos_x");
    EXPECT_EQ(item(1)->Kind(), ikMetric);
    EXPECT_EQ(item(2)->Name(), "");
    // A count above 0 would mean that an update begun during the read was not ended.
    EXPECT_EQ(lib->Items()->UpdateCount(), 0);
}

// Each row sets one property of a control and reads it back.
struct TValueCase {
    // One line of form text, placed inside a control C by the loop below.
    const char* Assignment;
    std::function<bool(TTestControl&)> Check;
};

TEST(FormReader, EveryValueSyntaxReachesTheSetter) {
    const TClassRegistry registry = MakeRegistry();
    // Integers may be decimal, negative or hexadecimal after $, and $FF00000F and -16777201 are
    // the same 32 bits, so both mean clBtnFace. In strings a doubled quote stands for one, # gives
    // a character by its code, so #1058 is Т and #39 a quote, and + joins parts across lines. The
    // lowest integer is compared as -2147483647 - 1 because C++ has no int literal for 2147483648.
    const std::vector<TValueCase> cases = {
        {"Left = 42", [](TTestControl& c) { return c.Left() == 42; }},
        {"Left = -8", [](TTestControl& c) { return c.Left() == -8; }},
        {"Left = $1F", [](TTestControl& c) { return c.Left() == 31; }},
        {"Left = -2147483648", [](TTestControl& c) { return c.Left() == -2147483647 - 1; }},
        {"Enabled = False", [](TTestControl& c) { return !c.Enabled(); }},
        {"Enabled = false", [](TTestControl& c) { return !c.Enabled(); }},
        {"Text = 'It''s'", [](TTestControl& c) { return c.Text() == "It's"; }},
        {"Text = ''", [](TTestControl& c) { return c.Text().empty(); }},
        {"Text = 'Текущее время: hh:mm:ss'", [](TTestControl& c) { return c.Text() == "Текущее время: hh:mm:ss"; }},
        {"Text = #1058'ek'#39", [](TTestControl& c) { return c.Text() == "Тek'"; }},
        {"Text = 'ab' +\n 'cd'", [](TTestControl& c) { return c.Text() == "abcd"; }},
        {"Alignment = taRightJustify", [](TTestControl& c) { return c.Alignment() == taRightJustify; }},
        {"Color = clWindowText", [](TTestControl& c) { return c.Color() == clWindowText; }},
        {"Color = $FF00000F", [](TTestControl& c) { return c.Color() == clBtnFace; }},
        {"Color = -16777201", [](TTestControl& c) { return c.Color() == clBtnFace; }},
        {"Color = $0000FF", [](TTestControl& c) { return c.Color() == clRed; }},
        {"Font.Name = 'DejaVu Sans'", [](TTestControl& c) { return c.Font().Name() == "DejaVu Sans"; }},
        {"Font.Charset = RUSSIAN_CHARSET", [](TTestControl& c) { return c.Font().Charset() == fcRussian; }},
        {"Font.Charset = 238", [](TTestControl& c) { return c.Font().Charset() == 238; }},
        {"Font.Color = clRed", [](TTestControl& c) { return c.Font().Color() == clRed; }},
        {"Font.Style = []", [](TTestControl& c) { return c.Font().Style().Empty(); }},
        {"Font.Style = [fsBold, fsItalic]",
         [](TTestControl& c) {
             return c.Font().Style() == TFontStyles{fsBold, fsItalic};
         }},
        {"OnMove = Moved", [](TTestControl& c) { return static_cast<bool>(c.OnMove); }},
        {"OnClick = nil", [](TTestControl& c) { return !c.OnClick; }},
        {"Hub = nil", [](TTestControl& c) { return c.Hub() == nullptr; }},
    };
    for (const TValueCase& row : cases) {
        SCOPED_TRACE(row.Assignment);
        // A new form for each row, so that a value set by one row cannot make another pass.
        TTestForm form;
        TFormReader(registry).ReadComponentRes(
            form, std::string("object F: TTestForm\n object C: TTestControl\n  ") + row.Assignment + "\n end\nend\n");
        auto* control = dynamic_cast<TTestControl*>(form.FindComponent("C"));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(row.Check(*control));
    }
}

TEST(FormReader, KeywordsIgnoreCaseAndLayout) {
    const TClassRegistry registry = MakeRegistry();
    TTestForm form;
    // Line breaks do not separate properties: a new one starts wherever the previous value ends.
    // The text also mixes letter case, spaces around the colon and a CRLF.
    TFormReader(registry).ReadComponentRes(
        form, "OBJECT F : TTestForm Caption='x' Object C:TTestControl Left=1 Text='y' END\r\nend");
    EXPECT_EQ(form.Caption(), "x");
    ASSERT_NE(form.FindComponent("C"), nullptr);
}

struct TErrorCase {
    const char* Text;
    int Line;
    // Only a part of the expected message; the test searches for it in the full text.
    const char* Message;
};

TEST(FormReader, DefectsRaiseErrorsNamingTheLine) {
    const TClassRegistry registry = MakeRegistry();
    // The range rows sit just past the limits: 2147483648 is one above the largest int, 256 one
    // above a byte, and $100000000 needs 33 bits. The rows for Hub and OnClick expect the line of
    // the assignment, although a reference is resolved only after the rest of the text is read, so
    // the reader has to remember that line.
    const std::vector<TErrorCase> cases = {
        {"object F: TTestForm\n object C: TNoSuch\n end\nend", 2, "unknown class TNoSuch"},
        {"object F: TNoSuch\nend", 1, "unknown class TNoSuch"},
        {"object F: TTestControl\nend", 1, "not a TTestControl"},
        {"object F: TTestForm\n object C: TTestControl\n  Width = 3\n end\nend", 3,
         "TTestControl has no property Width"},
        {"object F: TTestForm\n  Font.Size = 3\nend", 2, "TFont has no property Size"},
        {"object F: TTestForm\n  Caption.Size = 3\nend", 2, "Caption of TTestForm has no properties"},
        {"object F: TTestForm\n  Font = 3\nend", 2, "Font is set through its own properties"},
        {"object F: TTestForm\n object C: TTestControl\n  Alignment = taMiddle\n end\nend", 3,
         "Alignment expects one of taLeftJustify, taRightJustify, taCenter, found 'taMiddle'"},
        {"object F: TTestForm\n object C: TTestControl\n\n  Font.Style = [fsBold, fsBlink]\n end\nend", 4,
         "Font.Style has no element fsBlink"},
        {"object F: TTestForm\n object C: TTestControl\n  Hub = Nobody\n end\nend", 3,
         "Hub names the unknown component Nobody"},
        {"object F: TTestForm\n object C: TTestControl\n  Hub = T\n end\n object T: TTestTimer\n end\nend", 3,
         "Hub cannot refer to T, which is not a TTestHub"},
        {"object F: TTestForm\n object C: TTestControl\n  OnClick = Nothing\n end\nend", 3,
         "TTestForm has no method Nothing"},
        {"object F: TTestForm\n object C: TTestControl\n  OnClick = Moved\n end\nend", 3,
         "method Moved does not fit the event OnClick"},
        {"object F: TTestForm\n object C: TTestControl\n  Left = 'ten'\n end\nend", 3, "Left expects an integer"},
        {"object F: TTestForm\n object C: TTestControl\n  Left = 2147483648\n end\nend", 3, "out of range"},
        {"object F: TTestForm\n  Font.Charset = 256\nend", 2, "out of range"},
        {"object F: TTestForm\n  Color = $100000000\nend", 2, "integer out of range"},
        {"object F: TTestForm\n object C: TTestControl\n  Enabled = 1\n end\nend", 3, "expects True or False"},
        {"object F: TTestForm\n object C: TTestControl\n  Text = abc\n end\nend", 3, "Text expects a string"},
        {"object F: TTestForm\n  Caption = 'open\n  Color = 1\nend", 2, "unterminated string"},
        {"object F: TTestForm\n  Caption 'x'\nend", 2, "expected '=' after Caption"},
        {"object F: TTestForm\n  Caption = \nend", 3, "expected a value, found 'end'"},
        {"object F: TTestForm\n  Caption = 'x' ;\nend", 2, "unexpected character ';'"},
        {"object F: TTestForm\n  Color = 12ab\nend", 2, "malformed integer"},
        {"object F: TTestForm\n object C: TTestControl\n end\n object C: TTestTimer\n end\nend", 4,
         "duplicate component name C"},
        {"object F: TTestForm\n object C: TTestControl\n end\n Caption = 'late'\nend", 4, "after a nested object"},
        {"object F: TTestForm\n object L: TTestLib\n  Items = < item Name = 'a' end\n   thing >\n end\nend", 4,
         "expected 'item' or '>'"},
        {"object F: TTestForm\n object L: TTestLib\n  Items = < item\n   Shape = 1 end >\n end\nend", 4,
         "TTestItem has no property Shape"},
        {"object F: TTestForm\n object C: TTestControl\n end\n", 4, "expected a property, 'object' or 'end'"},
        {"object F: TTestForm\nend\nobject G: TTestForm\nend", 3, "text after the end"},
        {"object F: TTestForm\n object L: TFont\n end\nend", 2, "class TFont cannot be created"},
    };
    for (const TErrorCase& row : cases) {
        SCOPED_TRACE(row.Text);
        TTestForm form;
        try {
            TFormReader(registry).ReadComponentRes(form, row.Text);
            // Records the failure without ending the test, so the remaining rows still run.
            ADD_FAILURE() << "no error raised";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), row.Line);
            EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the line number.
            EXPECT_EQ(std::string(e.what()).rfind("Line " + std::to_string(row.Line) + ": ", 0), 0u) << e.what();
        }
        // A failed read leaves nothing stuck in the reading state.
        EXPECT_FALSE(form.ComponentState().Contains(csLoading));
        EXPECT_FALSE(form.ComponentState().Contains(csReading));
        // Components created before the error stay with the form, so their states have to be
        // cleared as well, not just the form's own.
        for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_TRUE(form.Components(i)->ComponentState().Empty());
    }
}

TEST(FormReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const TClassRegistry registry = MakeRegistry();
    // Two ways to nest without end: objects inside objects, and item lists inside items. Neither
    // text closes what it opens.
    for (const std::string& open : {std::string("object X: TTestControl\n"), std::string("Items = < item\n")}) {
        std::string text = "object F: TTestForm\n";
        for (int i = 0; i < 100000; ++i) text += open;
        TTestForm form;
        // With 100000 levels, the read has to end in the reader's own error, which a caller can
        // catch; running out of stack would end the program.
        EXPECT_THROW(TFormReader(registry).ReadComponentRes(form, text), EReadError);
    }
}

TEST(ClassRegistry, SubclassesInheritPropertiesInStoredOrder) {
    TClassRegistry r;
    RegisterPlatformClasses(r);
    r.RegisterComponentClass<TLogged, TComponent>("TLogged");
    // The registered name need not be the C++ name, and a registration may cover only some of a
    // class's properties: TTestControl appears here as TBase with two of them.
    r.RegisterComponentClass<TTestControl, TLogged>("TBase")
        .Property("Left", &TTestControl::Left, &TTestControl::SetLeft, 0)
        .Property("Enabled", &TTestControl::Enabled, &TTestControl::SetEnabled, true);
    // A name can be taken only once, even by another C++ class.
    EXPECT_THROW(r.RegisterComponentClass<TTestTimer>("TBase"), std::invalid_argument);
    // The parent named here has no registration in r. The inner parentheses keep the comma between
    // the template arguments from splitting the macro's arguments.
    EXPECT_THROW((r.RegisterComponentClass<TTestHub, TTestHub>("THub")), std::invalid_argument);

    const TClassInfo* base = r.FindClass("TBase");
    ASSERT_NE(base, nullptr);
    std::vector<std::string> names;
    for (const TPropertyInfo* p : base->Properties()) names.push_back(p->Name);
    // Properties come back in the order they were registered, not sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Enabled"}));

    // Made without an owner, so it has no log and its setters only store.
    TTestControl control(nullptr);
    // Enabled starts as true, the default given at registration. The answer follows the object's
    // current value, so it changes once the setter has stored false.
    EXPECT_TRUE(base->FindProperty("Enabled")->IsDefault(control));
    control.SetEnabled(false);
    EXPECT_FALSE(base->FindProperty("Enabled")->IsDefault(control));
    // The class is found from the object's actual C++ type, which is registered as TBase in this
    // registry.
    EXPECT_EQ(r.ClassOf(control), base);
    // The five that the form texts here use: Charset, Color, Height, Name and Style. Size is not
    // among them, although TFont has a setter for it.
    EXPECT_EQ(r.FindClass("TFont")->Properties().size(), 5u);
}
