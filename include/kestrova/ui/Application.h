// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TApplication
/// TApplication: the process's application object. It owns the window system, the screen's list of
/// forms and the forms it creates; it runs the message loop that turns window-system events into
/// messages, fires timers, paints ordinary forms and reports exceptions without ending the loop.
///
/// One thread: the application, its forms and its window system are used from the thread that
/// created it and runs its loop. Exceptions that handlers throw inside the loop are reported
/// through HandleException and do not end it.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/core/Component.h>
#include <kestrova/ui/Accessibility.h>
#include <kestrova/ui/Control.h>
#include <kestrova/ui/PlatformClasses.h>
#include <kestrova/ui/Screen.h>
#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {


class TCustomForm;
class TTimer;

/// Handles an exception that reached the message loop: sender, and the exception's message.
using TExceptionEvent = std::function<void(TObject* sender, const std::string& message)>;

class KESTROVA_API TApplication : public TComponent {
public:
    /// A new application becomes the current one (what Application() returns) until it is destroyed.
    /// Without a window system it creates the default one on first need.
    TApplication();
    /// An application using windowSystem, which it owns from now on.
    explicit TApplication(std::unique_ptr<TWindowSystem> windowSystem);
    ~TApplication() override;

    /// The window system; the default one (CreateDefaultWindowSystem) is made on first need, and its
    /// errors (no backend could start) are thrown from here.
    TWindowSystem& WindowSystem();
    /// Replaces the window system; only while no form has a window.
    void SetWindowSystem(std::unique_ptr<TWindowSystem> windowSystem);
    /// The screen: the forms that exist and the active one.
    TScreen& Screen() { return FScreen; }
    /// The accessibility tree's registry and the road of its events to assistive technologies.
    TAccessibility& Accessibility() { return FAccessibility; }
    /// The classes form descriptions may name: the platform's from the start; each unit adds its own.
    TClassRegistry& Classes() { return FClasses; }

    /// Does nothing; kept so that programs read as the framework's programs read.
    void Initialize() {}
    /// Creates a form of class T owned by the application; the first form created is the main form.
    template <class T>
    T* CreateForm(T** reference = nullptr) {
        T* form = Create<T>();
        if (reference != nullptr) *reference = form;
        if (FMainForm == nullptr) FMainForm = form;
        if (form->OnCreate) Guarded([form] { form->OnCreate(form); });
        return form;
    }
    /// The main form: the first form CreateForm made; nullptr before. Closing it ends Run.
    TCustomForm* MainForm() const { return FMainForm; }
    /// The application's title (UTF-8); the library itself shows it nowhere.
    const std::string& Title() const { return FTitle; }
    /// Sets the title.
    void SetTitle(const std::string& value) { FTitle = value; }
    /// Whether Run shows the main form first (default true).
    bool ShowMainForm() const { return FShowMainForm; }
    /// Sets whether Run shows the main form.
    void SetShowMainForm(bool value) { FShowMainForm = value; }

    /// Shows the main form and handles messages until Terminate (closing the main form calls it).
    void Run();
    /// Asks the loop to end: Run returns once the current message is handled.
    void Terminate() { FTerminated = true; }
    /// True once Terminate was called.
    bool Terminated() const { return FTerminated; }
    /// Handles every event that is waiting, fires due timers and paints changed forms; never waits.
    void ProcessMessages();
    /// Waits for one event (or the next timer) and handles it, then fires timers and paints.
    void HandleMessage();
    /// Minimizes every visible form.
    void Minimize();
    /// Restores every minimized form.
    void Restore();

    /// Shows the message of the exception being handled (standard error, OnException, the list
    /// below); the loop goes on.
    void HandleException(TObject* sender);
    /// Called for every exception HandleException reports, after it is written to standard error.
    TExceptionEvent OnException;
    /// Every message HandleException reported, oldest first.
    const std::vector<std::string>& ExceptionMessages() const { return FExceptionMessages; }

    /// Mouse state shared by all forms.
    /// The pointer in screen coordinates: the window system's answer where it knows the pointer's
    /// place on the whole screen, else the last place a pointer event gave, on its form.
    TPoint CursorPos();
    /// The control that holds the mouse capture: it gets every pointer event; nullptr when none does.
    TControl* CaptureControl() const { return FCaptureControl; }
    /// Gives control the mouse capture (nullptr releases it), and its form's window the pointer capture.
    void SetCaptureControl(TControl* control);
    /// The control under the pointer, which got the last cmMouseEnter; nullptr when none is.
    TControl* MouseControl() const { return FMouseControl; }
    /// The modifier keys held at the key event being handled.
    TShiftState KeyShift() const { return FKeyShift; }
    /// Milliseconds and pixels within which a second press counts as a double click.
    std::uint32_t DoubleClickTime() const { return FDoubleClickTime; }
    /// Sets the double-click time in milliseconds (default 500).
    void SetDoubleClickTime(std::uint32_t value) { FDoubleClickTime = value; }
    /// The double-click distance in pixels: each coordinate may differ this much.
    static constexpr int DoubleClickDistance = 2;

    /// Told by controls, forms and timers as they come and go.
    void ControlDestroying(TControl* control);
    /// Told by a form as it goes: it leaves the screen's list and stops being the main form.
    void FormDestroying(TCustomForm* form);
    /// Timers register themselves while enabled; a timer is added once.
    void AddTimer(TTimer* timer);
    /// Removes timer from the timers fired.
    void RemoveTimer(TTimer* timer);

    /// Handles one window-system event: routes pointer events to controls, the rest to the form.
    void DispatchEvent(const TWindowEvent& event);
    /// Runs the window system's move loop for form's window; returns when the button is released.
    void RunMoveLoop(TCustomForm& form);
    /// Hands a size drag of the edge (an se code of Messages.h) to the window system; false when it did not
    /// take it, and the form sizes itself.
    bool RunSizeLoop(TCustomForm& form, std::uint32_t edge);
    /// Frees form once the current message is handled.
    void ReleaseForm(TCustomForm* form);

private:
    TCustomForm* FindForm(TWindowHandle window) const;
    void DispatchPointer(TCustomForm& form, const TWindowEvent& event);
    void UpdateMouseControl(TControl* control);
    void UpdateCursor(TCustomForm& form, TControl* control);
    void FireTimers();
    void FreeReleasedForms();
    void PaintForms();
    int NextTimerTimeout();
    void Guarded(const std::function<void()>& action);
    /// What a system move or size loop hands on while it runs, and the clean-up after it.
    std::function<void(const TWindowEvent&)> SystemLoopDispatch(TCustomForm& form);
    void EndSystemLoop(TCustomForm& form);

    // Declared first: the nodes of the forms and controls leave it when they go.
    TAccessibility FAccessibility;
    std::unique_ptr<TWindowSystem> FWindowSystem;
    // The platform's accessibility bridge, started on the first round of the loop: AT-SPI (Linux)
    // when an accessibility bus is announced, MSAA on Windows; null otherwise.
    void ServeAccessibility();
    bool FAccessibilityTried = false;
    std::unique_ptr<TAccessibilityBridge> FBridge;
    TScreen FScreen;
    TClassRegistry FClasses = PlatformClassRegistry();
    TApplication* FPrevious = nullptr;
    TCustomForm* FMainForm = nullptr;
    std::string FTitle;
    bool FShowMainForm = true;
    bool FTerminated = false;
    std::vector<std::string> FExceptionMessages;
    std::vector<TTimer*> FTimers;
    std::vector<TCustomForm*> FReleasedForms;

    TControl* FCaptureControl = nullptr;
    TControl* FMouseControl = nullptr;
    TPoint FPointerPos;          ///< the last pointer position an event gave, in screen coordinates
    std::uint32_t FButtons = 0;  ///< mk flags of the buttons held
    TShiftState FKeyShift;
    std::uint32_t FDoubleClickTime = 500;
    bool FLastPressValid = false;
    std::uint64_t FLastPressTime = 0;
    TPoint FLastPressPos;
    TWindowHandle FLastPressWindow = NoWindow;
};

/// The current application: the most recently created one still alive, else the process's own.
KESTROVA_API TApplication& Application();

/// The pointer position in screen coordinates (TApplication::CursorPos of the current application).
KESTROVA_API TPoint GetCursorPos();

}  // namespace Kestrova::Platform
