// SPDX-License-Identifier: MIT
#include <kestrova/ui/Application.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <kestrova/ui/CustomForm.h>
#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/ui/Timer.h>
#include <kestrova/ui/WinControl.h>
#ifdef KESTROVA_HAVE_ATSPI
#include "kestrova/ui/atspi/AtSpiBridge.h"
#endif
#ifdef KESTROVA_HAVE_MSAA
#include "kestrova/ui/msaa/MsaaBridge.h"
#endif

namespace Kestrova::Platform {

namespace {

// The current application object; every other piece of process state hangs off it.
TApplication* GCurrentApplication = nullptr;

std::uint32_t ButtonFlag(TMouseButton button) {
    switch (button) {
        case mbLeft: return mkLButton;
        case mbRight: return mkRButton;
        case mbMiddle: return mkMButton;
    }
    return 0;
}

}  // namespace

TApplication& Application() {
    if (GCurrentApplication != nullptr) return *GCurrentApplication;
    static TApplication process;
    return process;
}

TPoint GetCursorPos() { return Application().CursorPos(); }

TApplication::TApplication() : TComponent(nullptr), FPrevious(GCurrentApplication) { GCurrentApplication = this; }

TApplication::TApplication(std::unique_ptr<TWindowSystem> windowSystem) : TApplication() {
    FWindowSystem = std::move(windowSystem);
}

TApplication::~TApplication() {
    // The bridge goes first: it listens to the nodes the forms take with them.
    if (FBridge) {
        FWindowSystem->UnwatchDescriptor(FBridge->Descriptor());
        FBridge.reset();
    }
    // Forms use the window system and this object while they go.
    DestroyComponents();
    while (FScreen.FormCount() > 0) FScreen.Forms(FScreen.FormCount() - 1)->Free();
    if (GCurrentApplication == this) GCurrentApplication = FPrevious;
}

TWindowSystem& TApplication::WindowSystem() {
    if (!FWindowSystem) FWindowSystem = CreateDefaultWindowSystem();
    return *FWindowSystem;
}

void TApplication::SetWindowSystem(std::unique_ptr<TWindowSystem> windowSystem) {
    for (int i = 0; i < FScreen.FormCount(); ++i) {
        if (FScreen.Forms(i)->HandleAllocated()) return;
    }
    FWindowSystem = std::move(windowSystem);
}

void TApplication::Run() {
    if (FMainForm == nullptr) return;
    // A program without a window system learns it here, from the chooser's error, rather than from
    // the main form's show handled as an event's exception.
    WindowSystem();
    if (FShowMainForm) Guarded([this] { FMainForm->Show(); });
    while (!FTerminated) HandleMessage();
}

void TApplication::HandleMessage() {
    TWindowSystem& ws = WindowSystem();
    ServeAccessibility();
    const int timeout = NextTimerTimeout();
    TWindowEvent event;
    if (ws.NextEvent(event, timeout)) {
        DispatchEvent(event);
    } else if (timeout < 0 && !FBridge) {
        // Nothing timed and the window system will deliver nothing more: the loop cannot go on.
        FTerminated = true;
    }
    FireTimers();
    FreeReleasedForms();
    PaintForms();
}

void TApplication::ProcessMessages() {
    TWindowSystem& ws = WindowSystem();
    ServeAccessibility();
    TWindowEvent event;
    while (ws.NextEvent(event, 0)) DispatchEvent(event);
    FireTimers();
    FreeReleasedForms();
    PaintForms();
}

void TApplication::ServeAccessibility() {
    if (FBridge) {
        FBridge->Serve();
        return;
    }
    if (FAccessibilityTried) return;
    FAccessibilityTried = true;
    // Only a real desktop has assistive technologies to tell; the headless screen has none.
    [[maybe_unused]] const std::string name = FWindowSystem->Name();
#ifdef KESTROVA_HAVE_ATSPI
    if (name == "x11" || name == "wayland") FBridge = TAtSpiBridge::Start(FAccessibility, *FWindowSystem);
#endif
#ifdef KESTROVA_HAVE_MSAA
    if (name == "win32") FBridge = TMsaaBridge::Start(FAccessibility, *FWindowSystem);
#endif
    if (FBridge) {
        FWindowSystem->WatchDescriptor(FBridge->Descriptor());
        FBridge->Serve();
    }
}

void TApplication::Minimize() {
    for (int i = 0; i < FScreen.FormCount(); ++i) {
        TCustomForm* form = FScreen.Forms(i);
        if (form->Visible()) form->SetWindowState(wsMinimized);
    }
}

void TApplication::Restore() {
    for (int i = 0; i < FScreen.FormCount(); ++i) {
        TCustomForm* form = FScreen.Forms(i);
        if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
    }
}

void TApplication::HandleException(TObject* sender) {
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    FExceptionMessages.push_back(message);
    std::cerr << message << '\n';
    if (OnException) OnException(sender, message);
}

void TApplication::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        HandleException(this);
    }
}

TPoint TApplication::CursorPos() {
    TWindowSystem& ws = WindowSystem();
    return ws.Capabilities().GlobalPointer ? ws.CursorPos() : FPointerPos;
}

void TApplication::SetCaptureControl(TControl* control) {
    if (control == FCaptureControl) return;
    FCaptureControl = control;
    if (!FWindowSystem) return;
    TCustomForm* form = control != nullptr ? control->ParentForm() : nullptr;
    if (form != nullptr && form->HandleAllocated()) {
        FWindowSystem->SetCapture(form->Handle());
    } else {
        FWindowSystem->ReleaseCapture();
    }
}

void TApplication::ControlDestroying(TControl* control) {
    if (FCaptureControl == control) SetCaptureControl(nullptr);
    if (FMouseControl == control) FMouseControl = nullptr;
}

void TApplication::FormDestroying(TCustomForm* form) {
    FScreen.RemoveForm(form);
    if (FMainForm == form) FMainForm = nullptr;
    std::erase(FReleasedForms, form);
}

void TApplication::ReleaseForm(TCustomForm* form) {
    form->Hide();
    if (std::find(FReleasedForms.begin(), FReleasedForms.end(), form) == FReleasedForms.end()) {
        FReleasedForms.push_back(form);
    }
}

void TApplication::FreeReleasedForms() {
    while (!FReleasedForms.empty()) {
        TCustomForm* form = FReleasedForms.back();
        FReleasedForms.pop_back();
        Guarded([form] { form->Free(); });
    }
}

void TApplication::AddTimer(TTimer* timer) {
    if (std::find(FTimers.begin(), FTimers.end(), timer) == FTimers.end()) FTimers.push_back(timer);
}

void TApplication::RemoveTimer(TTimer* timer) { std::erase(FTimers, timer); }

int TApplication::NextTimerTimeout() {
    std::uint64_t soonest = std::numeric_limits<std::uint64_t>::max();
    bool any = false;
    for (TTimer* timer : FTimers) {
        if (!timer->Running()) continue;
        any = true;
        soonest = std::min(soonest, timer->DueTick());
    }
    if (!any) return -1;
    const std::uint64_t now = WindowSystem().TickCount();
    if (soonest <= now) return 0;
    return static_cast<int>(std::min<std::uint64_t>(soonest - now, std::numeric_limits<int>::max()));
}

void TApplication::FireTimers() {
    if (FTimers.empty()) return;
    const std::uint64_t now = WindowSystem().TickCount();
    // A handler may create or destroy timers; only those still registered fire.
    const std::vector<TTimer*> timers = FTimers;
    for (TTimer* timer : timers) {
        if (std::find(FTimers.begin(), FTimers.end(), timer) == FTimers.end()) continue;
        if (timer->Running() && timer->DueTick() <= now) Guarded([timer, now] { timer->Fire(now); });
    }
}

void TApplication::PaintForms() {
    for (int i = 0; i < FScreen.FormCount(); ++i) {
        TCustomForm* form = FScreen.Forms(i);
        Guarded([form] { form->PaintIfNeeded(); });
    }
}

TCustomForm* TApplication::FindForm(TWindowHandle window) const {
    if (window == NoWindow) return nullptr;
    for (int i = 0; i < FScreen.FormCount(); ++i) {
        TCustomForm* form = FScreen.Forms(i);
        if (form->HandleAllocated() && form->FHandle == window) return form;
    }
    return nullptr;
}

void TApplication::DispatchEvent(const TWindowEvent& event) {
    Guarded([this, &event] {
        TCustomForm* form = FindForm(event.Window);
        if (form == nullptr) return;
        switch (event.Kind) {
            case TEventKind::PointerMove:
            case TEventKind::ButtonDown:
            case TEventKind::ButtonUp:
            case TEventKind::PointerLeave: DispatchPointer(*form, event); break;
            case TEventKind::KeyDown:
            case TEventKind::KeyUp:
            case TEventKind::TextInput:
                FKeyShift = TShiftState{};
                if ((event.Modifiers & kmShift) != 0) FKeyShift.Include(ssShift);
                if ((event.Modifiers & kmCtrl) != 0) FKeyShift.Include(ssCtrl);
                if ((event.Modifiers & kmAlt) != 0) FKeyShift.Include(ssAlt);
                form->HandleKeyEvent(event);
                break;
            default: form->HandleWindowEvent(event); break;
        }
    });
}

void TApplication::UpdateMouseControl(TControl* control) {
    if (control == FMouseControl) return;
    TControl* previous = FMouseControl;
    FMouseControl = control;
    if (previous != nullptr) previous->Perform(cmMouseLeave, 0, 0);
    // The leave handler may have destroyed the new control.
    if (control != nullptr && FMouseControl == control) control->Perform(cmMouseEnter, 0, 0);
}

void TApplication::UpdateCursor(TCustomForm& form, TControl* control) {
    // A windowed control shows its own cursor (crDefault: the arrow, not its parent's); a control
    // without a window of its own shows its parent's when it has none.
    TCursor cursor = control != nullptr ? control->Cursor() : crDefault;
    if (cursor == crDefault && control != nullptr && control->Parent() != nullptr &&
        dynamic_cast<TWinControl*>(control) == nullptr) {
        cursor = control->Parent()->Cursor();
    }
    WindowSystem().SetCursor(form.Handle(), cursor);
}

void TApplication::DispatchPointer(TCustomForm& form, const TWindowEvent& event) {
    if (event.Kind == TEventKind::PointerLeave) {
        UpdateMouseControl(nullptr);
        return;
    }
    // Without a global pointer the position is in the form's own coordinates, whose origin is the
    // place the program gave the form; from here on it is a screen point like any other.
    const TPoint screen =
        WindowSystem().Capabilities().GlobalPointer ? event.Position : form.ClientToScreen(event.Position);
    FPointerPos = screen;
    // The enabled control under the pointer: a disabled one passes its input to its parent.
    const TPoint p = form.ScreenToClient(screen);
    TControl* hit = nullptr;
    if (PtInRect(form.ClientRect(), p)) {
        // Outside the client area the form's own frame takes the pointer, as it is shown there.
        if (PtInRect(form.InnerClientRect(), p)) hit = form.ControlAtPos(p, true);
        if (hit == nullptr) hit = &form;
        while (hit != nullptr && !hit->Enabled()) hit = hit->Parent();
    }
    UpdateMouseControl(hit);
    TControl* target = FCaptureControl != nullptr ? FCaptureControl : hit;

    switch (event.Kind) {
        case TEventKind::PointerMove:
            if (target == nullptr) return;
            UpdateCursor(form, hit);
            target->Perform(wmMouseMove, FButtons, PointToLParam(target->ScreenToClient(screen)));
            break;
        case TEventKind::ButtonDown: {
            FButtons |= ButtonFlag(event.Button);
            if (target == nullptr) return;
            std::uint32_t msg = event.Button == mbLeft ? wmLButtonDown
                                : event.Button == mbRight ? wmRButtonDown
                                                          : wmMButtonDown;
            if (event.Button == mbLeft) {
                // A press on a control that takes part in the keyboard order gives it the focus.
                for (TControl* c = target; c != nullptr && c != &form; c = c->Parent()) {
                    auto* w = dynamic_cast<TWinControl*>(c);
                    if (w != nullptr && w->TabStop() && w->CanFocus()) {
                        w->SetFocus();
                        break;
                    }
                }
                const bool doubleClick = FLastPressValid && FLastPressWindow == event.Window &&
                                         event.Time >= FLastPressTime && event.Time - FLastPressTime <= FDoubleClickTime &&
                                         std::abs(screen.X - FLastPressPos.X) <= DoubleClickDistance &&
                                         std::abs(screen.Y - FLastPressPos.Y) <= DoubleClickDistance;
                if (doubleClick) {
                    // A third quick press starts over as a plain press.
                    FLastPressValid = false;
                    msg = wmLButtonDblClk;
                } else {
                    FLastPressValid = true;
                    FLastPressTime = event.Time;
                    FLastPressPos = screen;
                    FLastPressWindow = event.Window;
                }
            }
            target->Perform(msg, FButtons, PointToLParam(target->ScreenToClient(screen)));
            break;
        }
        case TEventKind::ButtonUp: {
            FButtons &= ~ButtonFlag(event.Button);
            if (target == nullptr) return;
            const std::uint32_t msg = event.Button == mbLeft ? wmLButtonUp
                                      : event.Button == mbRight ? wmRButtonUp
                                                                : wmMButtonUp;
            target->Perform(msg, FButtons, PointToLParam(target->ScreenToClient(screen)));
            break;
        }
        default: break;
    }
}

void TApplication::RunMoveLoop(TCustomForm& form) {
    const TRect before = form.BoundsRect();
    SetCaptureControl(nullptr);
    WindowSystem().RunMoveLoop(form.Handle(), SystemLoopDispatch(form));
    EndSystemLoop(form);
    // A press that moved nothing stays the first half of a double click, as on the caption of
    // every desktop.
    if (form.BoundsRect() != before) FLastPressValid = false;
}

bool TApplication::RunSizeLoop(TCustomForm& form, std::uint32_t edge) {
    TSizeEdge side = TSizeEdge::BottomRight;
    switch (edge) {
        case seLeft: side = TSizeEdge::Left; break;
        case seRight: side = TSizeEdge::Right; break;
        case seTop: side = TSizeEdge::Top; break;
        case seTopLeft: side = TSizeEdge::TopLeft; break;
        case seTopRight: side = TSizeEdge::TopRight; break;
        case seBottom: side = TSizeEdge::Bottom; break;
        case seBottomLeft: side = TSizeEdge::BottomLeft; break;
        case seBottomRight: side = TSizeEdge::BottomRight; break;
        default: return false;
    }
    SetCaptureControl(nullptr);
    if (!WindowSystem().RunSizeLoop(form.Handle(), side, SystemLoopDispatch(form))) return false;
    EndSystemLoop(form);
    FLastPressValid = false;
    return true;
}

std::function<void(const TWindowEvent&)> TApplication::SystemLoopDispatch(TCustomForm& form) {
    const TWindowHandle handle = form.Handle();
    return [this, &form, handle](const TWindowEvent& event) {
        if (event.Window != handle) {
            DispatchEvent(event);
        } else if (event.Kind != TEventKind::PointerMove && event.Kind != TEventKind::ButtonDown &&
                   event.Kind != TEventKind::ButtonUp && event.Kind != TEventKind::PointerLeave) {
            // The loop owns the pointer: its moves and the release are not input for controls.
            Guarded([&form, &event] { form.HandleWindowEvent(event); });
        }
        // Timers keep running while the window is dragged.
        FireTimers();
    };
}

void TApplication::EndSystemLoop(TCustomForm& form) {
    // The loop ended with the release of the left button, which no control saw.
    FButtons &= ~mkLButton;
    form.SetControlState(form.ControlState() - TControlState{csLButtonDown, csClicked});
}

}  // namespace Kestrova::Platform
