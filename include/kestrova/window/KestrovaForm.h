// TKestrovaForm: a component that turns the form owning it into a borderless window with per-pixel
// alpha. While attached it composes the frame, caption, system buttons and registered skinned
// controls from its skin library into off-screen surfaces and hands the picture to the window system
// in one call; its window hook supplies what the missing native frame would: system buttons with
// hover and push feedback, moving by the caption and sizing by the edges with a minimum size.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <kestrova/core/Component.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Messages.h>
#include <kestrova/core/Types.h>
#include <kestrova/gfx/PixelGrid.h>
#include <string_view>

#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinnedFormLink.h>
#include <kestrova/window/SkinnedControlLink.h>

namespace Kestrova {

class TDIBSection;

// System-button kinds, their set bits for DrawSystemButtons, states and pressed-button codes.
enum TSystemButton : std::uint8_t { sbClose = 0, sbMinimize = 1, sbMaximize = 2 };
inline constexpr std::uint32_t SystemButtonsAll = 7;
inline constexpr std::uint8_t bsNormalState = 0;
inline constexpr std::uint8_t bsHoverState = 1;
inline constexpr std::uint8_t bsPushState = 2;
inline constexpr std::uint8_t bsDisableState = 3;
inline constexpr std::int32_t pbClose = -1;
inline constexpr std::int32_t pbMinimize = -2;
inline constexpr std::int32_t pbMaximize = -3;
inline constexpr std::int32_t pbNone = -4;

class KESTROVA_API TKestrovaForm : public Platform::TComponent, public TSkinnedFormLink {
public:
    explicit TKestrovaForm(Platform::TComponent* owner);
    ~TKestrovaForm() override;

    void ReadState(Platform::TReader& reader) override;

    // Published properties.
    bool AutoInit() const { return FAutoInit; }
    void SetAutoInit(bool value) { FAutoInit = value; }
    TKestrovaLib* KLibrary() const { return FKLibrary; }
    void SetKLibrary(TKestrovaLib* value);

    bool Attached() const { return FAttached; }

    // Switches the owner form into the skinned layered window, and back.
    void Attach();
    void Detach();
    // Recomposes the picture (frame only when it is not valid) and shows it.
    void Redraw();
    void UpdateLayer();

    // Composition steps; each draws into the composite surface and pushes nothing.
    void ComposeBackground();
    void ComposeFrame();
    void DrawCaption();
    // buttons: bit 1 close, 2 minimize, 4 maximize.
    void DrawSystemButtons(std::uint32_t buttons);
    Platform::TRect GetButtonRect(TSystemButton kind) const;
    void DrawControls();
    void DrawSkinnedControl(TSkinnedControlLink& control);
    // Rebuilds both surfaces at the owner's new size and scale and redraws.
    void WMSize();

    // The registry of skinned controls; list order is drawing order.
    void AddSkinnedControl(TSkinnedControlLink* control);
    void InsertSkinnedControl(int index, TSkinnedControlLink* control);
    int SkinnedControlCount() const { return static_cast<int>(FControls.size()); }
    TSkinnedControlLink* SkinnedControls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
    void FreeSkinnedControls();
    // Takes control out of the list (first occurrence); used by a control leaving this form.
    void RemoveSkinnedControl(TSkinnedControlLink* control);

    // The window hook installed as the owner's WindowProc while attached.
    void HookWndProc(Platform::TMessage& message);

    // Surfaces while attached (null otherwise): the frame alone, and everything shown. Both are in
    // device pixels at Scale: round(size x Scale) a side.
    TDIBSection* Background() const { return FBackground.get(); }
    TDIBSection* Composite() const { return FComposite.get(); }
    // The scale the surfaces are composed at: the owner's scale at the last Attach, size or scale
    // change. Metrics, bounds and mouse positions stay logical.
    double Scale() const { return FScale; }
    // How logical coordinates of the window become the surfaces' pixels.
    Platform::TPixelGrid Grid() const { return Platform::TPixelGrid(FScale); }

    // Interaction state, readable for callers that show or test it.
    std::uint8_t ButtonState(TSystemButton kind) const;
    std::int32_t PressedButton() const { return FPressedButton; }
    std::uint8_t ActiveIndex() const { return FActiveIndex; }
    bool Sizing() const { return FSizing; }
    std::int32_t SizeEdge() const { return FSizeEdge; }
    Platform::TPoint DownPoint() const { return FDownPoint; }
    bool FrameValid() const { return FFrameValid; }
    Platform::TFormBorderStyle SavedBorderStyle() const { return FSavedBorderStyle; }
    Platform::TSize LayerSize() const { return FLayerSize; }
    Platform::TPoint LayerPosition() const { return FLayerPosition; }

    // The library loaded a new skin: compose the frame anew and redraw.
    void SkinChanged() override;

protected:
    void Notification(Platform::TComponent* component, Platform::TOperation operation) override;

private:
    Platform::TCustomForm* OwnerForm() const;
    TKestrovaLibItem* Item(std::string_view name) const;
    std::int32_t Metric(std::string_view name, std::uint32_t field) const;
    // The skin's smallest form size (window_size_min).
    Platform::TSize MinimumSize() const;
    Platform::TRect RectOf(std::string_view name) const;
    const Platform::TPNGObject* SourceImage() const;
    // Sizes both surfaces for the layer's size at the current scale (pixels left undefined when
    // uncleared); false, with both left empty, when no surface can have that size.
    bool SizeSurfaces(bool uncleared);
    std::string_view FrameItem(int piece) const;
    std::uint8_t& StateField(TSystemButton kind);
    // The active left width and top height: how far Attach moves the owner's children.
    Platform::TPoint ChildOffset() const;

    void WMMouseMove(const Platform::TMessage& message);
    void WMLButtonDown(const Platform::TMessage& message);
    void WMLButtonDblClk(const Platform::TMessage& message);
    void WMLButtonUp(const Platform::TMessage& message);
    bool HitSystemButton(TSystemButton kind, std::uint8_t& state, Platform::TPoint p);
    void HoverSystemButton(TSystemButton kind, std::uint8_t& state, std::int32_t code, Platform::TPoint p);
    void RedrawSystemButton(TSystemButton kind);
    void ResizeLeft(Platform::TPoint p);
    void ResizeRight(Platform::TPoint p);
    void ResizeTop(Platform::TPoint p);
    void ResizeBottom(Platform::TPoint p);
    void RunSizingSteps(Platform::TPoint p);

    std::function<void(Platform::TMessage&)> FOldWindowProc;
    bool FAttached = false;
    bool FAttaching = false;
    // Set by the re-creation pre-step: the Attach that follows keeps the first Attach's border style
    // and leaves the children where they are.
    bool FReattaching = false;
    Platform::TSize FLayerSize;
    double FScale = 1.0;
    Platform::TPoint FSourcePoint;
    Platform::TBlendFunction FBlendFunction{0, 0, 0, 0};
    Platform::TPoint FLayerPosition;
    std::unique_ptr<TDIBSection> FBackground;
    std::unique_ptr<TDIBSection> FComposite;
    bool FAutoInit = true;
    TKestrovaLib* FKLibrary = nullptr;
    Platform::TPoint FDownPoint;
    bool FSizing = false;
    std::int32_t FSizeEdge = 0;
    Platform::TFormBorderStyle FSavedBorderStyle = Platform::bsNone;
    bool FControlsPending = false;
    std::uint8_t FCloseState = 0;
    std::uint8_t FMinimizeState = 0;
    std::uint8_t FMaximizeState = 0;
    std::int32_t FPressedButton = pbNone;
    std::vector<TSkinnedControlLink*> FControls;
    bool FFrameValid = false;
    std::uint8_t FActiveIndex = 0;
};

}  // namespace Kestrova
