// SPDX-License-Identifier: MIT
// TBehaviourDriver: one window system driven as a user drives it, for the behaviour cases every
// backend shares (BehaviourCases.h): a skinned main form shown on the backend's screen, a hand that
// moves, presses and releases the left button at points of the window, and what the window system
// shows, read back. Each backend's test supplies a driver; the cases are the same for all.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

namespace KestrovaTest {

// One point of a drag's path, in the window's coordinates where it was shown when the drag began,
// and the fact about where the window system then shows the window (its shown bounds) that the hand
// waits for before it goes on; none: it goes on at once.
struct TDragStop {
    Kestrova::Platform::TPoint At;
    std::function<bool(const Kestrova::Platform::TRect& shown)> Arrived;
};

class TBehaviourDriver {
public:
    virtual ~TBehaviourDriver() = default;

    virtual Kestrova::Platform::TApplication& App() = 0;
    Kestrova::Platform::TForm& Form() { return *FForm; }
    Kestrova::TKestrovaForm& Skinned() { return *FSkinned; }
    Kestrova::Platform::TWindowSystemCapabilities Capabilities() { return App().WindowSystem().Capabilities(); }

    // The application's main form at bounds, captioned, skinned with skin (the default skin unless
    // named) and shown; returns once the window system shows the composite and the form is the
    // active one.
    void Start(const Kestrova::Platform::TRect& bounds, const char* skin = KESTROVA_DEFAULT_SKIN) {
        using namespace Kestrova;
        FForm = App().CreateForm<Platform::TForm>();
        FForm->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        FForm->SetCaption("Skinned form");
        auto* library = FForm->Create<TKestrovaLib>();
        FSkinned = FForm->Create<TKestrovaForm>();
        FSkinned->SetKLibrary(library);
        FForm->Show();
        library->LoadFromFile(skin);
        ASSERT_GT(library->Items()->Count(), 0) << "the skin did not load from " << skin;
        FSkinned->Attach();
        ASSERT_TRUE(FSkinned->Attached());
        Shown();
    }

    // The hand, at points in the window's coordinates where it is shown at the time of the call.
    virtual void MoveTo(Kestrova::Platform::TPoint at) = 0;
    virtual void Press() = 0;
    virtual void Release() = 0;
    // The left button pressed at from (the pointer arriving there first, so that the form sees it
    // over that point), moved through path, each stop held until its arrival holds, and released
    // at the last stop; returns once the program has taken the release, with whether every
    // arrival held in time.
    virtual bool Drag(Kestrova::Platform::TPoint from, const std::vector<TDragStop>& path) = 0;
    // Two quick clicks at at.
    virtual void DoubleClick(Kestrova::Platform::TPoint at) = 0;

    // Where the window system shows the window, in its own screen coordinates; empty when it cannot
    // be told (the window not shown as composed).
    virtual Kestrova::Platform::TRect ShownBounds() = 0;
    // Whether the window system shows exactly the form's composite surface.
    virtual ::testing::AssertionResult ShowsComposite() = 0;

    // Handles messages until condition holds or timeoutMs passes; whether it held.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            App().ProcessMessages();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            Wait();
        }
    }

protected:
    // Waits for the form to be shown and active after Start.
    virtual void Shown() = 0;
    // Lets a little time pass for the window system to deliver what comes next.
    virtual void Wait() = 0;

    Kestrova::Platform::TForm* FForm = nullptr;
    Kestrova::TKestrovaForm* FSkinned = nullptr;
};

// A case name for parameterised test names.
struct TBehaviourCase {
    const char* Name;
    void (*Run)(TBehaviourDriver& driver);
};

inline std::string CaseName(const ::testing::TestParamInfo<TBehaviourCase>& info) { return info.param.Name; }
inline void PrintTo(const TBehaviourCase& c, std::ostream* out) { *out << c.Name; }

}  // namespace KestrovaTest
