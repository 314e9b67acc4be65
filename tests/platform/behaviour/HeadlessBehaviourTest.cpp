// SPDX-License-Identifier: MIT
// The behaviour cases on the virtual screen, both as a screen that puts windows where the program
// says and as one that places them itself and keeps the pointer's place to itself (as Wayland does).
// Input is queued at the screen; a move loop asks the hand for each next step, so that a drag is
// followed step by step here as on a real server.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

#include "tests/platform/behaviour/BehaviourCases.h"

using namespace Kestrova;
using namespace Kestrova::Platform;

namespace KestrovaTest {
namespace {

class THeadlessDriver : public TBehaviourDriver {
public:
    explicit THeadlessDriver(THeadlessPlacement placement) {
        auto screen = std::make_unique<THeadlessWindowSystem>(TSize{1024, 768}, placement);
        FScreen = screen.get();
        FApp = std::make_unique<TApplication>(std::move(screen));
    }
    ~THeadlessDriver() override { FApp.reset(); }

    TApplication& App() override { return *FApp; }

    void MoveTo(TPoint at) override {
        FScreen->MovePointer(OnScreen(at));
        FApp->ProcessMessages();
    }
    void Press() override {
        FScreen->PressButton(FScreen->CursorPos());
        FApp->ProcessMessages();
    }
    void Release() override {
        FScreen->ReleaseButton(FScreen->CursorPos());
        FApp->ProcessMessages();
    }

    bool Drag(TPoint from, const std::vector<TDragStop>& path) override {
        const TPoint origin = Origin();
        const auto screen = [origin](TPoint p) { return TPoint{origin.X + p.X, origin.Y + p.Y}; };
        FScreen->MovePointer(screen(TPoint{from.X - 1, from.Y}));
        FScreen->MovePointer(screen(from));
        FScreen->PressButton(screen(from));
        // Each step is queued when the one before it is handled: by the screen's move loop asking
        // for more input, or here, once the program has handled the step before.
        std::size_t next = 0;
        bool released = false;
        bool arrived = true;
        const auto step = [&]() {
            if (next > 0 && path[next - 1].Arrived && !path[next - 1].Arrived(ShownBounds())) arrived = false;
            if (next < path.size()) {
                FScreen->MovePointer(screen(path[next++].At));
                return true;
            }
            if (released) return false;
            FScreen->ReleaseButton(screen(path.back().At));
            released = true;
            return true;
        };
        FScreen->OnInputWanted = step;
        FApp->ProcessMessages();
        while (step()) FApp->ProcessMessages();
        FScreen->OnInputWanted = nullptr;
        return arrived;
    }

    void DoubleClick(TPoint at) override {
        FScreen->DoubleClick(OnScreen(at));
        FApp->ProcessMessages();
    }

    TRect ShownBounds() override { return FScreen->Window(Form().Handle())->Bounds; }

    ::testing::AssertionResult ShowsComposite() override {
        const THeadlessPicture& shown = FScreen->Window(Form().Handle())->LayeredPicture;
        const TDIBSection* c = Skinned().Composite();
        if (c == nullptr) return ::testing::AssertionFailure() << "no composite";
        if (shown.Width != c->Width() || shown.Height != c->Height())
            return ::testing::AssertionFailure() << "the screen shows " << shown.Width << " x " << shown.Height
                                                 << ", the composite is " << c->Width() << " x " << c->Height();
        for (int y = 0; y < c->Height(); ++y)
            if (std::memcmp(shown.Pixel(0, y), c->ScanLine(y), static_cast<std::size_t>(c->Width()) * 4) != 0)
                return ::testing::AssertionFailure() << "row " << y << " differs from the composite";
        return ::testing::AssertionSuccess();
    }

protected:
    void Shown() override {
        FApp->ProcessMessages();
        ASSERT_TRUE(Form().Active());
        ASSERT_TRUE(ShowsComposite());
    }
    // Everything queued is handled at once; waiting lets the virtual clock run.
    void Wait() override { FScreen->AdvanceClock(10); }

private:
    TPoint Origin() { return TPoint{ShownBounds().Left, ShownBounds().Top}; }
    TPoint OnScreen(TPoint at) { return TPoint{Origin().X + at.X, Origin().Y + at.Y}; }

    THeadlessWindowSystem* FScreen = nullptr;
    std::unique_ptr<TApplication> FApp;
};

}  // namespace
}  // namespace KestrovaTest

namespace Kestrova::Platform {
inline void PrintTo(THeadlessPlacement placement, std::ostream* out) {
    *out << (placement == THeadlessPlacement::ByProgram ? "placed by the program" : "placed by the screen");
}
}  // namespace Kestrova::Platform

namespace KestrovaTest {
namespace {

class HeadlessBehaviour : public ::testing::TestWithParam<std::tuple<THeadlessPlacement, TBehaviourCase>> {};

TEST_P(HeadlessBehaviour, Holds) {
    THeadlessDriver driver(std::get<0>(GetParam()));
    std::get<1>(GetParam()).Run(driver);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<THeadlessPlacement, TBehaviourCase>>& param) {
    const bool byProgram = std::get<0>(param.param) == THeadlessPlacement::ByProgram;
    return std::string(byProgram ? "PlacedByProgram_" : "PlacedByScreen_") + std::get<1>(param.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessBehaviour,
                         ::testing::Combine(::testing::Values(THeadlessPlacement::ByProgram, THeadlessPlacement::ByScreen),
                                            ::testing::ValuesIn(Behaviour::Cases)),
                         Name);

}  // namespace
}  // namespace KestrovaTest
