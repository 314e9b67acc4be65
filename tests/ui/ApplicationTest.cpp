// SPDX-License-Identifier: MIT
// The application: timers on the virtual clock, the message loop, exception reporting that keeps
// the loop running, and the current-application accessor.
#include <gtest/gtest.h>

#include <stdexcept>

#include <kestrova/ui/Timer.h>
#include <kestrova/ui/WinControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

// Each test here follows one pattern: it hangs handlers on timers, forms or buttons, moves the
// virtual clock or queues input through Ws, then pumps messages with App->ProcessMessages or
// App->Run and checks what the handlers recorded. App and Ws come from the HeadlessTest fixture.
// Advancing the clock has to come before the pump, because the pump is what delivers the events
// that have become due.
class ApplicationTest : public HeadlessTest {};

TEST_F(ApplicationTest, NewestApplicationIsTheCurrentOneUntilItGoes) {
    EXPECT_EQ(&Application(), App.get());
    {
        // While inner is in scope, both Application() and Screen() answer for it. Its destructor
        // hands the current place back to App, so applications have to nest like these scopes.
        TApplication inner(std::make_unique<THeadlessWindowSystem>());
        EXPECT_EQ(&Application(), &inner);
        EXPECT_EQ(&Screen(), &inner.Screen());
    }
    EXPECT_EQ(&Application(), App.get());
}

TEST_F(ApplicationTest, TimerFiresEachIntervalOnTheVirtualClock) {
    TTimer* timer = App->Create<TTimer>();
    timer->SetInterval(500);
    int fired = 0;
    timer->OnTimer = [&fired](TObject*) { ++fired; };
    // Each row is an advance and the total count expected after it. The first four rows reach 499,
    // 500, 999 and 1000, giving 0, 1, 1 and 2. The last adds 1000 at once, room for two periods,
    // yet the total rises only to 3: periods missed between two pumps are not made up.
    const std::pair<std::uint64_t, int> steps[] = {{499, 0}, {1, 1}, {499, 1}, {1, 2}, {1000, 3}};
    for (const auto& [advance, expected] : steps) {
        Ws->AdvanceClock(advance);
        App->ProcessMessages();
        EXPECT_EQ(fired, expected) << "after advancing " << advance;
    }
    // Time that passes while the timer is off leaves no backlog, so 5000 units add nothing to the
    // count.
    timer->SetEnabled(false);
    Ws->AdvanceClock(5000);
    App->ProcessMessages();
    EXPECT_EQ(fired, 3);
    timer->SetEnabled(true);  // starts a new interval from now
    Ws->AdvanceClock(499);
    App->ProcessMessages();
    EXPECT_EQ(fired, 3);
    Ws->AdvanceClock(1);
    App->ProcessMessages();
    EXPECT_EQ(fired, 4);
}

TEST_F(ApplicationTest, ZeroIntervalOrDestroyedTimerNeverFires) {
    TTimer* timer = App->Create<TTimer>();
    int fired = 0;
    timer->OnTimer = [&fired](TObject*) { ++fired; };
    timer->SetInterval(0);
    Ws->AdvanceClock(10000);
    App->ProcessMessages();
    timer->SetInterval(100);
    // The timer goes with its 100 units still to run, so the later pump must not reach its
    // handler.
    timer->Free();
    Ws->AdvanceClock(10000);
    App->ProcessMessages();
    EXPECT_EQ(fired, 0);
}

TEST_F(ApplicationTest, RunShowsTheMainFormFiresTimersAndEndsWhenItCloses) {
    TForm* form = nullptr;
    App->CreateForm(&form);
    ASSERT_EQ(App->MainForm(), form);
    TTimer* timer = App->Create<TTimer>();
    timer->SetInterval(500);
    std::vector<std::uint64_t> ticks;
    timer->OnTimer = [&](TObject*) { ticks.push_back(Ws->TickCount()); };
    bool shown = false;
    form->OnShow = [&shown](TObject*) { shown = true; };
    Ws->RequestCloseAt(1, 1600);  // the main form's window is the first one created
    // Nothing in the test moves the clock, so Run does it. Ticks come at 500, 1000 and 1500, and
    // the close at 1600 arrives before the one due at 2000.
    App->Run();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500, 1000, 1500}));
    EXPECT_TRUE(App->Terminated());
}

TEST_F(ApplicationTest, ExceptionsInHandlersAreReportedAndTheLoopGoesOn) {
    TForm* form = ShownForm();
    auto* button = new TWinControl(form);
    button->SetParent(form);
    button->SetBounds(0, 0, 50, 50);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) {
        ++clicks;
        throw std::runtime_error("Division by zero");
    };
    std::vector<std::string> shown;
    // The handler is told in addition to the application's own list: both end up with the same
    // four messages.
    App->OnException = [&shown](TObject*, const std::string& message) { shown.push_back(message); };
    TTimer* timer = App->Create<TTimer>();
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&ticks](TObject*) {
        ++ticks;
        throw std::runtime_error("Timer failed");
    };

    Ws->AdvanceClock(1000);  // keeps the clicks apart from any double click
    // The shown form's client area starts at (100, 100), so this point is (10, 10) inside the
    // button.
    Ws->Click({110, 110});
    Ws->AdvanceClock(1000);
    App->ProcessMessages();
    Ws->Click({110, 110});
    Ws->AdvanceClock(100);
    App->ProcessMessages();
    EXPECT_EQ(clicks, 2);
    // About twenty periods have gone by at the first pump, but each of the two pumps gives one
    // tick, which is why clicks and ticks alternate in the messages.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(App->ExceptionMessages(),
              (std::vector<std::string>{"Division by zero", "Timer failed", "Division by zero", "Timer failed"}));
    EXPECT_EQ(shown, App->ExceptionMessages());
    // The capture taken by the press was given back by the release despite the exception.
    EXPECT_EQ(App->CaptureControl(), nullptr);
}

// A form whose description binds OnCreate while it is constructed.
class TCreatedForm : public TForm {
public:
    explicit TCreatedForm(TComponent* owner) : TForm(owner) {
        // Bound in the constructor body, after TForm's constructor has finished. An OnCreate
        // raised from the base constructor would find no handler, so CreateForm has to raise it
        // later.
        OnCreate = [this](TObject*) { SetCaption("created"); };
    }
};

TEST_F(ApplicationTest, CreateFormRaisesOnCreateOnceTheFormIsBuilt) {
    TCreatedForm* form = nullptr;
    App->CreateForm(&form);
    EXPECT_EQ(form->Caption(), "created");
}

TEST_F(ApplicationTest, ReleasedFormIsFreedAfterTheMessage) {
    ShownForm();
    TForm* other = App->CreateForm<TForm>();
    other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    other->Show();
    // Close with caFree only marks the form for release: both forms still count afterwards, and
    // the pump frees this one. Code running inside the close can therefore still use the form.
    other->Close();
    EXPECT_EQ(Screen().FormCount(), 2);
    App->ProcessMessages();
    EXPECT_EQ(Screen().FormCount(), 1);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
