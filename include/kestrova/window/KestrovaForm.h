// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaForm
/// TKestrovaForm: a component that turns the form owning it into a borderless window with per-pixel
/// alpha. While attached it composes the frame, caption, system buttons and registered skinned
/// controls from its skin library into off-screen surfaces and hands the picture to the window system
/// in one call; its window hook supplies what the missing native frame would: system buttons with
/// hover and push feedback, moving by the caption and sizing by the edges with a minimum size.
///
/// Owned by the form it skins (placed in the form's description or created with the form as owner);
/// it refers to its library without owning it and forgets it when the library is destroyed.
/// Positions and sizes are the form's logical pixels. Used from the application's thread; metric
/// errors of the skin (EMetricError) propagate from the drawing calls.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <kestrova/core/Component.h>
#include <kestrova/core/SystemColors.h>
#include <kestrova/ui/AccessiblePartsLink.h>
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

/// System-button kinds, their set bits for DrawSystemButtons, states and pressed-button codes.
/// @{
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
/// @}

class KESTROVA_API TKestrovaForm : public Platform::TComponent,
                                   public TSkinnedFormLink,
                                   public Platform::TAccessiblePartsLink {
public:
    /// A skinning component owned by owner, which must be the form to skin; nothing changes until Attach.
    explicit TKestrovaForm(Platform::TComponent* owner);
    ~TKestrovaForm() override;

    void ReadState(Platform::TReader& reader) override;

    /// Published properties.
    /// Whether reading the form's description attaches the form at once (default true).
    bool AutoInit() const { return FAutoInit; }
    /// Sets AutoInit.
    void SetAutoInit(bool value) { FAutoInit = value; }
    /// The skin library the form is drawn from; nullptr when none (Attach then does nothing).
    TKestrovaLib* KLibrary() const { return FKLibrary; }
    /// Sets the skin library. An attached form is detached from the old library and attached to the
    /// new one at once (with nullptr it stays detached); the form forgets a library that is destroyed.
    void SetKLibrary(TKestrovaLib* value);

    /// True while the owner form is skinned.
    bool Attached() const { return FAttached; }

    /// Switches the owner form into the skinned layered window, and back. Attach does nothing without
    /// a library or an owner form, or while designing; a failing metric of the skin (EMetricError)
    /// leaves the form detached.
    void Attach();
    /// Gives the owner form back its own window: unhooks it, restores its border style and moves its
    /// children back.
    void Detach();
    /// Recomposes the picture (frame only when it is not valid) and shows it.
    void Redraw();
    /// Shows the composite surface as the owner's layered window, at the form's position and size.
    void UpdateLayer();

    /// Composition steps; each draws into the composite surface and pushes nothing.
    void ComposeBackground();
    /// Draws the skin's frame for the form's size and activity into the background surface.
    void ComposeFrame();
    /// Draws the form's caption over the frame into the composite surface.
    void DrawCaption();
    /// buttons: bit 1 close, 2 minimize, 4 maximize.
    void DrawSystemButtons(std::uint32_t buttons);
    /// Where system button kind is drawn, in the form's coordinates, for its current state.
    Platform::TRect GetButtonRect(TSystemButton kind) const;
    /// Draws every registered skinned control, when any asked to be drawn.
    void DrawControls();
    /// Draws control's picture into the composite surface, kept inside the frame's inner area.
    void DrawSkinnedControl(TSkinnedControlLink& control);
    /// Rebuilds both surfaces at the owner's new size and scale and redraws.
    void WMSize();

    /// The registry of skinned controls; list order is drawing order.
    void AddSkinnedControl(TSkinnedControlLink* control);
    /// Registers control at index (clamped to the list); a control registered already stays where it is.
    void InsertSkinnedControl(int index, TSkinnedControlLink* control);
    /// The number of registered skinned controls.
    int SkinnedControlCount() const { return static_cast<int>(FControls.size()); }
    /// The registered control at index. Throws std::out_of_range for a bad index.
    TSkinnedControlLink* SkinnedControls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
    /// Destroys every registered control, last first.
    void FreeSkinnedControls();
    /// Takes control out of the list (first occurrence); used by a control leaving this form.
    void RemoveSkinnedControl(TSkinnedControlLink* control);

    /// The window hook installed as the owner's WindowProc while attached.
    void HookWndProc(Platform::TMessage& message);

    /// The system colours while attached: the form's own, with the skin's palette items (color_...)
    /// over them, as of the last composition. The owner form paints its plain controls in them,
    /// and the skinned controls resolve their fonts' system colours through them.
    const Platform::TSystemColors& Palette() const { return FPalette; }

    /// Surfaces while attached (null otherwise): the frame alone, and everything shown. Both are in
    /// device pixels at Scale: round(size x Scale) a side.
    /// The background surface: the frame alone; owned by the form component.
    TDIBSection* Background() const { return FBackground.get(); }
    /// The composite surface: everything shown; owned by the form component.
    TDIBSection* Composite() const { return FComposite.get(); }
    /// The scale the surfaces are composed at (device pixels a logical pixel): the owner's scale at
    /// the last Attach, size or scale change. Metrics, bounds and mouse positions stay logical.
    double Scale() const { return FScale; }
    /// How logical coordinates of the window become the surfaces' device pixels, at Scale.
    Platform::TPixelGrid Grid() const { return Platform::TPixelGrid(FScale); }

    /// Interaction state, readable for callers that show or test it.
    /// The state of system button kind: bsNormalState, bsHoverState, bsPushState or bsDisableState.
    std::uint8_t ButtonState(TSystemButton kind) const;
    /// The system button the left button went down on (pbClose, pbMinimize, pbMaximize), or pbNone.
    std::int32_t PressedButton() const { return FPressedButton; }
    /// 1 while the form is drawn active, 0 while inactive.
    std::uint8_t ActiveIndex() const { return FActiveIndex; }
    /// True while the user sizes the form by an edge.
    bool Sizing() const { return FSizing; }
    /// The edge being sized, 0 for none.
    std::int32_t SizeEdge() const { return FSizeEdge; }
    /// Where the left button went down, in the form's coordinates.
    Platform::TPoint DownPoint() const { return FDownPoint; }
    /// False when the frame must be composed again before the next picture.
    bool FrameValid() const { return FFrameValid; }
    /// The owner's border style before Attach, restored by Detach.
    Platform::TFormBorderStyle SavedBorderStyle() const { return FSavedBorderStyle; }
    /// The size of the picture last shown.
    Platform::TSize LayerSize() const { return FLayerSize; }
    /// Where the picture was last shown, in screen coordinates.
    Platform::TPoint LayerPosition() const { return FLayerPosition; }

    /// The library loaded a new skin: compose the frame anew and redraw.
    void SkinChanged() override;

    /// What a click on an enabled system button does: close, minimize (the application, for its
    /// main form), or maximize and restore the owner form. Does nothing without an owner form or
    /// for a disabled button; throws what the form's OnCloseQuery and OnClose handlers throw.
    void PressSystemButton(TSystemButton kind);
    /// The three system buttons as accessibility nodes (close, minimize, maximize), listed among the
    /// owner form's children while the form is attached; made on first demand and owned by this
    /// component.
    int AccessiblePartCount() const override { return 3; }
    Platform::TAccessibleNode* AccessiblePart(int index) const override;

protected:
    void Notification(Platform::TComponent* component, Platform::TOperation operation) override;

private:
    Platform::TCustomForm* OwnerForm() const;
    TKestrovaLibItem* Item(std::string_view name) const;
    std::int32_t Metric(std::string_view name, std::uint32_t field) const;
    /// The skin's smallest form size (window_size_min).
    Platform::TSize MinimumSize() const;
    Platform::TRect RectOf(std::string_view name) const;
    // Sizes both surfaces for the layer's size at the current scale (pixels left undefined when
    // uncleared); false, with both left empty, when no surface can have that size.
    bool SizeSurfaces(bool uncleared);
    std::string_view FrameItem(int piece) const;
    std::uint8_t& StateField(TSystemButton kind);
    /// The active left width and top height: how far Attach moves the owner's children.
    Platform::TPoint ChildOffset() const;
    // The form's colours from before Attach with the skin's palette items over them.
    Platform::TSystemColors SkinPalette() const;
    // Gives the owner form the skin's palette (after a skin change, too).
    void ApplyPalette();
    // The widths of the current activity state's left, top, right and bottom frame edges: the
    // owner's client area lies inside them.
    Platform::TRect FrameEdges() const;
    // Where the visible frame lies inside the window: the widths of the skin's shadow on each side
    // (window_size_shadow; 0 where the skin has none, never negative).
    Platform::TRect ShadowExtents() const;
    // Gives the owner the client insets and frame extents of the skin and activity state.
    void ApplyFrameGeometry();
    // Composes the composite inside area (its device pixels) as a whole composition shows it now
    // (caption, system buttons and, with withControls, skinned controls), widening area by every
    // element it meets.
    void RecomposeArea(std::vector<Platform::TRect> area, bool withControls);
    // Where control is drawn in the layer (logical): its bounds moved into and cut to the frame's
    // inner area; ControlLayerRect is that part's device pixels inside the composite.
    Platform::TRect ControlPlace(TSkinnedControlLink& control) const;
    Platform::TRect ControlLayerRect(TSkinnedControlLink& control) const;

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
    /// Set by the re-creation pre-step: the Attach that follows keeps the first Attach's border style
    /// and leaves the children where they are.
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
    Platform::TSystemColors FSavedSystemColors;
    Platform::TSystemColors FPalette;
    bool FControlsPending = false;
    std::uint8_t FCloseState = 0;
    std::uint8_t FMinimizeState = 0;
    std::uint8_t FMaximizeState = 0;
    std::int32_t FPressedButton = pbNone;
    // Where each system button's picture was last drawn into the composite, device pixels (empty:
    // nowhere).
    Platform::TRect FButtonShown[3];
    std::vector<TSkinnedControlLink*> FControls;
    bool FFrameValid = false;
    std::uint8_t FActiveIndex = 0;
    mutable std::unique_ptr<Platform::TAccessibleNode> FButtonNodes[3];
};

}  // namespace Kestrova
