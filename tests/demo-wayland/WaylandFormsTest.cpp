// The skinned form on a real Wayland compositor (weston in Xvfb): its pixels read back exactly over
// the desktop, pictures paced by the compositor's frames, the caption drag and the corner drag handed
// to the compositor, the system buttons, and activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/ui/Timer.h>
#include <kestrova/platform/wayland/WaylandWindowSystem.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

#include "tests/demo-wayland/WestonSession.h"

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

// The backend, counting the moves and sizes handed to the compositor.
class TWatchedWayland : public TWaylandWindowSystem {
public:
    using TWaylandWindowSystem::TWaylandWindowSystem;
    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override {
        ++Moves;
        TWaylandWindowSystem::RunMoveLoop(window, dispatch);
    }
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override {
        ++Sizes;
        return TWaylandWindowSystem::RunSizeLoop(window, edge, dispatch);
    }
    int Moves = 0;
    int Sizes = 0;
};

// One colour channel of a premultiplied pixel over an opaque one, as pixman's OVER rounds it.
std::uint32_t Over(std::uint32_t source, std::uint32_t alpha, std::uint32_t below) {
    const std::uint32_t t = below * (255 - alpha) + 0x80;
    return std::min<std::uint32_t>(255, source + ((t + (t >> 8)) >> 8));
}

}  // namespace

class WaylandSkinnedFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TWestonSession::Installed()) GTEST_FAIL() << TWestonSession::NotInstalledMessage;
        Weston = std::make_unique<TWestonSession>();
        auto backend = std::make_unique<TWatchedWayland>(Weston->Socket());
        Wayland = backend.get();
        App = std::make_unique<TApplication>(std::move(backend));
        Form = App->CreateForm<TForm>();
        Form->SetBounds(150, 120, 345, 287);
        Form->SetCaption("Skinned form");
        Lib = new TKestrovaLib(Form);
        Skinned = new TKestrovaForm(Form);
        Skinned->SetKLibrary(Lib);
        Form->Show();
        Lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        ASSERT_GT(Lib->Items()->Count(), 0) << "the default skin did not load from " << KESTROVA_DEFAULT_SKIN;
        Skinned->Attach();
        ASSERT_TRUE(Skinned->Attached());
        Weston->PointerAway();
        // weston activates a new window; every test starts from the active frame.
        ASSERT_TRUE(Until([&] { return Form->Active(); }));
        ASSERT_TRUE(ShowsComposite());
    }
    void TearDown() override {
        App.reset();
        Weston.reset();
    }

    // Handles messages until condition holds or timeoutMs passes; returns whether it held.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        return TWestonSession::WaitFor(
            [&] {
                App->ProcessMessages();
                return condition();
            },
            timeoutMs);
    }

    // The composite surface over the desktop colour, as weston shows it.
    std::vector<std::uint32_t> Expected() const {
        const TDIBSection& c = *Skinned->Composite();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < c.Height(); ++y) {
            const std::uint8_t* p = c.ScanLine(y);
            for (int x = 0; x < c.Width(); ++x, p += 4) {
                const std::uint32_t b = Over(p[0], p[3], TWestonSession::Desktop & 0xFF);
                const std::uint32_t g = Over(p[1], p[3], (TWestonSession::Desktop >> 8) & 0xFF);
                const std::uint32_t r = Over(p[2], p[3], (TWestonSession::Desktop >> 16) & 0xFF);
                out.push_back(b | g << 8 | r << 16);
            }
        }
        return out;
    }

    // Where weston shows the window (its top-left corner in weston's output), found as the place of
    // everything that is not desktop, and whether the window's pixels there are exactly the composite
    // over the desktop; Difference says where they are not.
    bool Locate(TPoint& origin) {
        const TDIBSection* c = Skinned->Composite();
        if (c == nullptr) {
            Difference = "no composite";
            return false;
        }
        const int w = c->Width(), h = c->Height();
        const auto want = Expected();
        const auto shown = Weston->ReadAll();
        auto firstNonDesktop = [](const std::vector<std::uint32_t>& pixels, int width, int& left, int& top) {
            left = top = -1;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                if (pixels[i] == TWestonSession::Desktop) continue;
                const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
                if (width == TWestonSession::Width && TWestonSession::UnderParkedPointer(x, y)) continue;
                if (top < 0) top = y;
                if (left < 0 || x < left) left = x;
            }
            return top >= 0;
        };
        int wl = 0, wt = 0, sl = 0, st = 0;
        if (!firstNonDesktop(want, w, wl, wt) || !firstNonDesktop(shown, TWestonSession::Width, sl, st)) {
            Difference = "nothing but desktop";
            return false;
        }
        origin = TPoint{sl - wl, st - wt};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int sx = origin.X + x, sy = origin.Y + y;
                if (sx < 0 || sy < 0 || sx >= TWestonSession::Width || sy >= TWestonSession::Height ||
                    TWestonSession::UnderParkedPointer(sx, sy))
                    continue;
                const std::uint32_t got = shown[static_cast<std::size_t>(sy * TWestonSession::Width + sx)];
                const std::uint32_t expected = want[static_cast<std::size_t>(y * w + x)];
                if (got != expected) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel %d,%d: %06x instead of %06x", x, y, got, expected);
                    Difference = text;
                    return false;
                }
            }
        }
        return true;
    }
    ::testing::AssertionResult ShowsComposite(int timeoutMs = 5000) {
        if (Until([&] { return Locate(Origin); }, timeoutMs)) return ::testing::AssertionSuccess();
        // What weston showed instead, for looking at.
        Weston->Save(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
        return ::testing::AssertionFailure() << "weston does not show the composite: " << Difference;
    }
    std::vector<std::uint32_t> Region(const TRect& r) {
        return Weston->Read(Origin.X + r.Left, Origin.Y + r.Top, r.Width(), r.Height());
    }
    // The pointer to a point of the window (window coordinates) where weston shows it now.
    void PointAt(int x, int y) { Weston->MoveTo(Origin.X + x, Origin.Y + y); }

    std::unique_ptr<TWestonSession> Weston;
    TWatchedWayland* Wayland = nullptr;
    std::unique_ptr<TApplication> App;
    TForm* Form = nullptr;
    TKestrovaLib* Lib = nullptr;
    TKestrovaForm* Skinned = nullptr;
    TPoint Origin;
    std::string Difference;
};

TEST_F(WaylandSkinnedFormTest, PicturesArePacedByFramesReuseTheirBuffersAndDamageWhatChanged) {
    EXPECT_EQ(App->WindowSystem().Name(), "wayland");
    const TWaylandWindowFigures start = Wayland->Figures(Form->Handle());
    EXPECT_FALSE(start.ServerSideFrame);
    EXPECT_FALSE(start.ClientSideFrame) << "a skinned window has no frame but its skin";

    // A burst of pictures between two frames of the compositor: the first is committed, the rest
    // replace each other, and the latest is shown at the next frame.
    for (int i = 0; i < 20; ++i) Form->SetCaption("Caption number " + std::to_string(i));
    const TWaylandWindowFigures burst = Wayland->Figures(Form->Handle());
    EXPECT_LE(burst.Commits - start.Commits, 1u);
    ASSERT_TRUE(ShowsComposite());
    const TWaylandWindowFigures after = Wayland->Figures(Form->Handle());
    EXPECT_LE(after.Commits - start.Commits, 2u);
    EXPECT_FALSE(after.PictureWaiting);
    EXPECT_LE(after.Buffers, 3u) << "buffers are reused once released";

    // A new caption damages the caption's band only.
    const TRect whole = Bounds(0, 0, Form->Width(), Form->Height());
    Form->SetCaption("Short");
    ASSERT_TRUE(ShowsComposite());
    const TRect damage = Wayland->Figures(Form->Handle()).LastDamage;
    EXPECT_FALSE(damage.IsEmpty());
    EXPECT_LT(damage.Height(), whole.Height() / 4) << "damage " << damage.Top << ".." << damage.Bottom;
}

TEST_F(WaylandSkinnedFormTest, DraggingTheCaptionMovesTheWindowByThePointersTravel) {
    const TPoint start = Origin;
    const TRect bounds = Form->BoundsRect();
    PointAt(60, 15);
    Weston->Press();
    ASSERT_TRUE(Until([&] { return Wayland->Moves == 1; })) << "the caption press started no move";
    Weston->MoveTo(start.X + 60 + 70, start.Y + 15 + 50);
    Weston->Release();
    Weston->PointerAway();
    ASSERT_TRUE(ShowsComposite());
    EXPECT_EQ(Origin.X, start.X + 70);
    EXPECT_EQ(Origin.Y, start.Y + 50);
    // Wayland tells no client where its window is: the form keeps the position it had.
    EXPECT_EQ(Form->BoundsRect(), bounds);
}

TEST_F(WaylandSkinnedFormTest, CornerDragSizesThroughTheCompositorNotBelowTheMinimum) {
    const TPoint start = Origin;
    const int w = Form->Width(), h = Form->Height();
    PointAt(w - 5, h - 5);
    ASSERT_TRUE(Until([&] { return Form->Cursor() == crSizeNWSE; }));
    EXPECT_FALSE(Wayland->CursorImageName(crSizeNWSE).empty()) << "the cursor theme has a sizing cursor";
    Weston->Press();
    ASSERT_TRUE(Until([&] { return Wayland->Sizes == 1; })) << "the corner press started no size";
    Weston->MoveTo(start.X + w - 5 + 60, start.Y + h - 5 + 40);
    ASSERT_TRUE(Until([&] { return Form->Width() == w + 60 && Form->Height() == h + 40; }))
        << Form->Width() << " x " << Form->Height();
    // Pulled far up and left: the compositor holds the skin's minimum.
    Weston->MoveTo(std::max(0, start.X - 200), std::max(0, start.Y - 200));
    ASSERT_TRUE(Until([&] { return Form->Width() == 200 && Form->Height() == 120; }))
        << Form->Width() << " x " << Form->Height();
    Weston->Release();
    Weston->PointerAway();
    ASSERT_TRUE(ShowsComposite());
    EXPECT_EQ(Origin, start) << "the top-left corner stays where it was";
}

TEST_F(WaylandSkinnedFormTest, SystemButtonShowsHoverAndPushAndCloseEndsTheLoop) {
    const TRect close = Skinned->GetButtonRect(sbClose);
    const TPoint middle{(close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2};
    const auto normal = Region(close);
    PointAt(middle.X, middle.Y);
    ASSERT_TRUE(Until([&] { return Skinned->ButtonState(sbClose) == bsHoverState; }));
    const auto hoverComposite = Expected();
    Weston->Press();
    ASSERT_TRUE(Until([&] { return Skinned->ButtonState(sbClose) == bsPushState; }));
    EXPECT_NE(Expected(), hoverComposite);
    // Leaving the button while it is held gives it up.
    PointAt(170, 150);
    ASSERT_TRUE(Until([&] { return Skinned->ButtonState(sbClose) == bsNormalState; }));
    Weston->Release();
    Weston->PointerAway();
    ASSERT_TRUE(ShowsComposite());
    EXPECT_EQ(Region(close), normal);
    EXPECT_FALSE(App->Terminated());

    // A click on it ends the message loop; a timer ends it too, but only if the click did not.
    bool timedOut = false;
    auto* guard = new TTimer(Form);
    guard->SetInterval(10000);
    guard->OnTimer = [&](TObject*) {
        timedOut = true;
        App->Terminate();
    };
    const pid_t click = Weston->X().XdotoolAsync({"mousemove", std::to_string(Origin.X + middle.X),
                                                  std::to_string(Origin.Y + middle.Y), "click", "1"});
    App->Run();
    EXPECT_EQ(TXSession::WaitXdotool(click), 0);
    EXPECT_FALSE(timedOut) << "the close button did not end the loop";
}

TEST_F(WaylandSkinnedFormTest, ActivationFromTheCompositorChangesTheFrame) {
    const auto active = Expected();
    // Another window takes the focus: the skin's inactive frame is shown.
    TForm* other = App->CreateForm<TForm>();
    other->SetBorderStyle(bsNone);  // no frame: nothing but the focus matters here
    other->SetBounds(0, 0, 120, 80);
    other->Show();
    ASSERT_TRUE(Until([&] { return !Form->Active(); }));
    EXPECT_NE(Expected(), active);
    other->Hide();
    // A click on the form activates it again.
    ASSERT_TRUE(ShowsComposite());
    PointAt(170, 150);
    Weston->X().Xdotool({"click", "1"});
    ASSERT_TRUE(Until([&] { return Form->Active(); }));
    Weston->PointerAway();
    ASSERT_TRUE(ShowsComposite());
    EXPECT_EQ(Expected(), active);
}

TEST_F(WaylandSkinnedFormTest, DoubleClickOnTheCaptionMaximizesAndRestoresThroughTheCompositor) {
    const TRect start = Form->BoundsRect();
    // Maximized, the window fills weston's output; restored, it has its size again.
    PointAt(60, 15);
    Weston->X().Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(Until([&] {
        return Form->WindowState() == wsMaximized && Form->Width() == TWestonSession::Width &&
               Form->Height() == TWestonSession::Height;
    })) << Form->Width() << " x " << Form->Height();
    Weston->PointerAway();
    ASSERT_TRUE(ShowsComposite());
    EXPECT_EQ(Origin, (TPoint{0, 0}));
    // The restored picture waits for the compositor's configure that ends the maximized state: one
    // of another size before it would be a protocol error (the connection would end).
    Weston->MoveTo(60, 15);
    Weston->X().Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(Until([&] {
        return Form->WindowState() == wsNormal && Form->Width() == start.Width() && Form->Height() == start.Height();
    })) << Form->Width() << " x " << Form->Height();
    Weston->PointerAway();
    EXPECT_TRUE(ShowsComposite());
}
