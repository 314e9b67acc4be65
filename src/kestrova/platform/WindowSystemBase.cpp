// SPDX-License-Identifier: MIT
#include <kestrova/platform/WindowSystemBase.h>

#include <algorithm>
#include <utility>

#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova::Platform {

// Keeps one record for each native window, found by its handle, and one queue of events that the
// backends fill and the program drains. A setter stores the new value in the record and then calls
// a virtual hook that lets the backend act on it; a value equal to the stored one stops there.
// Events enter through Push or PushAt, leave through TakeEvent, and are dropped when their window
// is destroyed.
TWindowSystemBase::~TWindowSystemBase() = default;

TWindowHandle TWindowSystemBase::CreateNativeWindow(const TWindowParams& params) {
    // The backend supplies the record, so it may be a derived type with fields of its own.
    std::unique_ptr<TWindowRecord> record = NewWindow();
    record->Handle = FNextHandle++;
    record->Bounds = params.Bounds;
    record->Title = params.Title;
    record->Decorated = params.Decorated;
    record->Sizeable = params.Sizeable;
    record->Layered = params.Layered;
    const TWindowHandle handle = record->Handle;
    // The reference stays good after the move below, since only the owning pointer moves. The
    // record goes into the map before CreateNative, so the backend can already look it up by
    // handle.
    TWindowRecord& window = *record;
    FWindows.emplace(handle, std::move(record));
    try {
        CreateNative(window);
    } catch (...) {
        // DestroyNative is not called on this path: a backend that throws must have undone its own
        // work.
        FWindows.erase(handle);
        throw;
    }
    // Visibility goes through SetVisible instead of being copied above, so that ApplyVisible runs.
    if (params.Visible) SetVisible(handle, true);
    return handle;
}

void TWindowSystemBase::DestroyNativeWindow(TWindowHandle window) {
    const auto it = FWindows.find(window);
    if (it == FWindows.end()) return;
    DestroyNative(*it->second);
    // The record may still report while it goes (a backend's window leaving the focus, say); what
    // it reports goes with it.
    FWindows.erase(it);
    std::erase_if(FEvents, [window](const TWindowEvent& e) { return e.Window == window; });
}

// Calls the virtual DestroyNative, so a backend has to call this from its own destructor, while
// its overrides still exist.
void TWindowSystemBase::DestroyAllWindows() {
    while (!FWindows.empty()) DestroyNativeWindow(FWindows.begin()->first);
}

void TWindowSystemBase::SetTitle(TWindowHandle window, const std::string& title) {
    TWindowRecord* w = FindRecord(window);
    if (w == nullptr || w->Title == title) return;
    // Stored before the hook runs, because ApplyTitle gets only the record and reads the new title
    // there.
    w->Title = title;
    ApplyTitle(*w);
}

void TWindowSystemBase::SetVisible(TWindowHandle window, bool visible) {
    TWindowRecord* w = FindRecord(window);
    if (w == nullptr || w->Visible == visible) return;
    w->Visible = visible;
    ApplyVisible(*w);
}

void TWindowSystemBase::SetCursor(TWindowHandle window, TCursor cursor) {
    TWindowRecord* w = FindRecord(window);
    if (w == nullptr || w->Cursor == cursor) return;
    w->Cursor = cursor;
    ApplyCursor(*w);
}

void TWindowSystemBase::SetMinimumSize(TWindowHandle window, TSize size) {
    TWindowRecord* w = FindRecord(window);
    if (w == nullptr || w->MinimumSize == size) return;
    w->MinimumSize = size;
    ApplyMinimumSize(*w);
}

void TWindowSystemBase::SetFrameExtents(TWindowHandle window, const TRect& extents) {
    TWindowRecord* w = FindRecord(window);
    if (w == nullptr) return;
    // A margin is never negative.
    const TRect margin{std::max(extents.Left, 0), std::max(extents.Top, 0), std::max(extents.Right, 0),
                       std::max(extents.Bottom, 0)};
    if (w->FrameExtents == margin) return;
    w->FrameExtents = margin;
    ApplyFrameExtents(*w);
}

double TWindowSystemBase::WindowScale(TWindowHandle window) const {
    const TWindowRecord* w = FindRecord(window);
    return w != nullptr ? w->Scale : 1.0;
}

void TWindowSystemBase::ChangeScale(TWindowRecord& window, double scale) {
    // Cleaned before the comparison, so a value that comes out as the current scale raises no
    // event.
    scale = TPixelGrid::Sanitize(scale);
    if (window.Scale == scale) return;
    window.Scale = scale;
    TWindowEvent event;
    event.Kind = TEventKind::ScaleChange;
    event.Window = window.Handle;
    event.Scale = scale;
    Push(std::move(event));
}

// The hooks do nothing by default; a backend overrides those it has work for.
void TWindowSystemBase::ApplyTitle(TWindowRecord&) {}
void TWindowSystemBase::ApplyVisible(TWindowRecord&) {}
void TWindowSystemBase::ApplyCursor(TWindowRecord&) {}
void TWindowSystemBase::ApplyMinimumSize(TWindowRecord&) {}
void TWindowSystemBase::ApplyFrameExtents(TWindowRecord&) {}

TWindowRecord* TWindowSystemBase::FindRecord(TWindowHandle window) const {
    const auto it = FWindows.find(window);
    return it == FWindows.end() ? nullptr : it->second.get();
}

void TWindowSystemBase::Push(TWindowEvent event) { PushAt(std::move(event), TickCount()); }

void TWindowSystemBase::PushAt(TWindowEvent event, std::uint64_t time) {
    // Replaces whatever time the caller left in the event.
    event.Time = time;
    FEvents.push_back(std::move(event));
}

// With moves 1 and 2, a press and move 3 queued for one window, successive calls give move 2, the
// press and move 3.
bool TWindowSystemBase::TakeEvent(TWindowEvent& event) {
    if (FEvents.empty()) return false;
    // Motion compression: of a run of pointer moves over one window, only the latest position is
    // handled, so a flood of moves costs one handling per turn of the loop rather than one each.
    // Any other event ends the run, so presses, releases and leaves keep their place and position.
    while (FEvents.size() > 1 && FEvents[0].Kind == TEventKind::PointerMove && FEvents[1].Kind == TEventKind::PointerMove &&
           FEvents[0].Window == FEvents[1].Window) {
        FEvents.pop_front();
    }
    event = std::move(FEvents.front());
    FEvents.pop_front();
    return true;
}

// Runs until the queue is empty, so events that dispatch itself causes are delivered too. Without
// a dispatch function the queue is simply emptied.
void TWindowSystemBase::DeliverQueued(const std::function<void(const TWindowEvent&)>& dispatch) {
    TWindowEvent event;
    while (TakeEvent(event))
        if (dispatch) dispatch(event);
}

}  // namespace Kestrova::Platform
