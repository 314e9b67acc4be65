// SPDX-License-Identifier: MIT
// A shown form at (100, 100), 300 x 200, on a headless screen, with a skin library it owns (so the
// skin's metrics follow its size) and a skinned form component; plus a minimal skinned control.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include <kestrova/ui/Control.h>
#include <kestrova/gfx/DIBSection.h>
#include "tests/ui/HeadlessFixture.h"
#include "tests/window/TestSkin.h"
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Testing {

// A control that registers like a skinned one and shows a picture whose pixel (x, y) is
// blue x, green y, red Red, alpha 255; it records its destruction.
class TTestSkinnedControl : public Platform::TControl, public TSkinnedControlLink {
public:
    static constexpr std::uint8_t Red = 77;
    explicit TTestSkinnedControl(Platform::TComponent* owner) : TControl(owner) {}
    ~TTestSkinnedControl() override {
        SetKestrovaForm(nullptr);
        if (Destroyed != nullptr) ++*Destroyed;
    }
    Platform::TControl& LinkedControl() override { return *this; }
    bool LayerVisible() const override { return ShowInLayer; }
    std::unique_ptr<TDIBSection> RenderSurface() override {
        if (OnRender) OnRender();
        if (!HasPicture) return nullptr;
        auto s = std::make_unique<TDIBSection>();
        if (!s->SetSize(Width(), Height(), 32)) return nullptr;
        for (int y = 0; y < Height(); ++y) {
            std::uint8_t* row = s->ScanLine(y);
            for (int x = 0; x < Width(); ++x) {
                row[x * 4] = static_cast<std::uint8_t>(x);
                row[x * 4 + 1] = static_cast<std::uint8_t>(y);
                row[x * 4 + 2] = Red;
                row[x * 4 + 3] = 255;
            }
        }
        return s;
    }
    TKestrovaForm* KestrovaForm() const override { return FForm; }
    void SetKestrovaForm(TKestrovaForm* value) override {
        if (FForm == value) return;
        if (FForm != nullptr) FForm->RemoveSkinnedControl(this);
        FForm = value;
        if (FForm != nullptr) FForm->AddSkinnedControl(this);
    }

    bool ShowInLayer = true;
    bool HasPicture = true;
    int* Destroyed = nullptr;
    std::function<void()> OnRender;  // runs while the form draws the control

private:
    TKestrovaForm* FForm = nullptr;
};

inline std::uint32_t PixelAt(const TDIBSection& s, int x, int y) {
    const std::uint8_t* p = s.ScanLine(y) + x * 4;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

class SkinnedFormTest : public Platform::Testing::HeadlessTest {
protected:
    void SetUp() override {
        Form = ShownForm();
        Lib = Form->Create<TKestrovaLib>();
        Skinned = Form->Create<TKestrovaForm>();
        Skinned->SetKLibrary(Lib);
    }
    // The test skin, attached.
    void AttachTestSkin() {
        BuildTestSkin(*Lib);
        Skinned->Attach();
        ASSERT_TRUE(Skinned->Attached());
    }
    const Platform::THeadlessWindow& Window() { return *Ws->Window(Form->Handle()); }
    // Sends a mouse message in client coordinates through the form's window procedure.
    void Mouse(std::uint32_t msg, Platform::TPoint p) { Form->Perform(msg, 0, Platform::PointToLParam(p)); }
    // Whether every pixel of r in s has colour c.
    static bool Uniform(const TDIBSection& s, const Platform::TRect& r, std::uint32_t c) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (PixelAt(s, x, y) != c) return false;
        return true;
    }

    Platform::TForm* Form = nullptr;
    TKestrovaLib* Lib = nullptr;
    TKestrovaForm* Skinned = nullptr;
};

}  // namespace Kestrova::Testing
