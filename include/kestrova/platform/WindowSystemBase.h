// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TWindowSystemBase
/// TWindowSystemBase: what every window-system backend keeps the same way, kept once: the record of
/// each window (what the platform asked for and what the window system last reported), the table of
/// handles, and one queue of timestamped events waiting for NextEvent. A backend derives its window
/// type from TWindowRecord, adding only its native part (an X window, a wl_surface, an HWND...), and
/// fills in the hooks that make, change and destroy the native window.
///
/// A backend derives from it and is owned by the application that uses it.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

/// One top-level window as the platform sees it; backends derive their windows from it.
struct KESTROVA_API TWindowRecord {
    TWindowRecord() = default;
    virtual ~TWindowRecord() = default;
    TWindowRecord(const TWindowRecord&) = delete;
    TWindowRecord& operator=(const TWindowRecord&) = delete;

    /// The handle CreateNativeWindow returned.
    TWindowHandle Handle = NoWindow;
    /// The client area (decorations lie outside): where the window system shows it, as last asked
    /// for or reported. Without PlacesWindows only its size is the window system's.
    TRect Bounds;
    std::string Title;  ///< UTF-8
    /// False: no frame or title bar from the window system.
    bool Decorated = true;
    /// The window system's frame may size the window.
    bool Sizeable = true;
    /// Shows pictures with per-pixel alpha.
    bool Layered = false;
    /// Shown.
    bool Visible = false;
    /// Normal, minimized or maximized, as last asked for or reported.
    TWindowState State = wsNormal;
    TSize MinimumSize;  ///< as SetMinimumSize gave it (0 x 0: no limit)
    /// As SetFrameExtents gave it: the widths of the margin around the visible frame (logical pixels).
    TRect FrameExtents;
    /// The cursor shown over the window.
    TCursor Cursor = crDefault;
    /// Device pixels a logical pixel, as the window system last reported it (ScaleChange).
    double Scale = 1.0;
};

class KESTROVA_API TWindowSystemBase : public TWindowSystem {
public:
    ~TWindowSystemBase() override;

    /// Kept here for every backend: the record is made, filled from params and entered in the table,
    /// then the backend makes the native window (CreateNative) and the window is shown if asked.
    TWindowHandle CreateNativeWindow(const TWindowParams& params) override;
    /// The backend lets its native window go (DestroyNative), then the record and every event still
    /// queued for the window go: nothing more is reported for a window that is gone.
    void DestroyNativeWindow(TWindowHandle window) override;
    /// Each compares with the record first, does nothing for an unchanged value, stores the new one
    /// and lets the backend apply it.
    /// @{
    void SetTitle(TWindowHandle window, const std::string& title) override;
    void SetVisible(TWindowHandle window, bool visible) override;
    void SetCursor(TWindowHandle window, TCursor cursor) override;
    void SetMinimumSize(TWindowHandle window, TSize size) override;
    void SetFrameExtents(TWindowHandle window, const TRect& extents) override;
    /// @}
    /// The record's scale (1 for a window that is not there).
    double WindowScale(TWindowHandle window) const override;

protected:
    TWindowSystemBase() = default;

    /// A fresh record of the backend's own window type.
    virtual std::unique_ptr<TWindowRecord> NewWindow() = 0;
    /// Makes the native window for a record filled from the window's parameters (Visible false: it
    /// is shown afterwards through ApplyVisible).
    virtual void CreateNative(TWindowRecord& window) = 0;
    /// Lets the native window go, and whatever else the backend holds of it (capture, focus...).
    virtual void DestroyNative(TWindowRecord& window) = 0;
    /// Apply the record's new value to the native window.
    /// @{
    virtual void ApplyTitle(TWindowRecord& window);
    virtual void ApplyVisible(TWindowRecord& window);
    virtual void ApplyCursor(TWindowRecord& window);
    virtual void ApplyMinimumSize(TWindowRecord& window);
    virtual void ApplyFrameExtents(TWindowRecord& window);
    /// @}

    /// The record of window; null when there is none.
    TWindowRecord* FindRecord(TWindowHandle window) const;
    /// The first record (in handle order) for which match holds, as the backend's window type T.
    template <class T, class P>
    T* FindRecordIf(P&& match) const {
        for (const auto& [handle, record] : FWindows)
            if (match(static_cast<T&>(*record))) return static_cast<T*>(record.get());
        return nullptr;
    }
    /// Calls visit for every record, in handle order, as the backend's window type T.
    template <class T, class F>
    void ForEachRecord(F&& visit) const {
        for (const auto& [handle, record] : FWindows) visit(static_cast<T&>(*record));
    }
    /// True while any window exists.
    bool HasWindows() const { return !FWindows.empty(); }
    /// Destroys every window; a backend's destructor calls it while its native side still works.
    void DestroyAllWindows();

    /// Gives window a new scale (brought into the range a pixel grid takes) and queues ScaleChange for
    /// it; nothing for an unchanged one.
    void ChangeScale(TWindowRecord& window, double scale);

    /// Queues event, stamped with the backend's clock now (Push) or at time (PushAt).
    /// @{
    void Push(TWindowEvent event);
    void PushAt(TWindowEvent event, std::uint64_t time);
    /// @}
    /// Takes the oldest queued event; false when none is queued. A run of pointer moves over one
    /// window counts as one event, its latest (motion compression).
    bool TakeEvent(TWindowEvent& event);
    /// True while any event is queued.
    bool EventsQueued() const { return !FEvents.empty(); }
    /// Hands every queued event to dispatch (if any), oldest first, events queued meanwhile included.
    void DeliverQueued(const std::function<void(const TWindowEvent&)>& dispatch);

private:
    std::map<TWindowHandle, std::unique_ptr<TWindowRecord>> FWindows;
    TWindowHandle FNextHandle = 1;
    std::deque<TWindowEvent> FEvents;
};

}  // namespace Kestrova::Platform
