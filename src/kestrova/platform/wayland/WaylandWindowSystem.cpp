// SPDX-License-Identifier: MIT
// The core of the Wayland backend: the connection and its globals, the seat's pointer and keyboard,
// the window table and the event loop.
#include <kestrova/platform/wayland/WaylandWindowSystem.h>

#include <kestrova/platform/wayland/WaylandCalls.h>
#include <linux/input-event-codes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/platform/wayland/WaylandCursors.h>
#include <kestrova/platform/wayland/WaylandKeyboard.h>
#include <kestrova/platform/wayland/WaylandWindow.h>

namespace Kestrova::Platform {

namespace {

// Milliseconds of the steady clock, which a change of the system's time cannot set back. Key
// presses, repeats and the deadlines in NextEvent are all measured with it, so their values can be
// subtracted from each other; the number itself is no time of day.
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Fills the listener slots of events the backend has no use for. libwayland aborts the program
// when an event arrives whose slot is null, so a slot may not simply be left out. The template
// arguments are the event's parameters after the data pointer.
template <typename... A>
void IgnoreEvent(void*, A...) {}

// Does nothing on purpose: an error from libdecor costs the window its frame, not the program its
// connection.
void OnDecorError(libdecor*, libdecor_error, const char*) {
    // libdecor reports a compositor it cannot decorate for; the window then stays without a frame.
}

}  // namespace

// ---- connection and globals ----------------------------------------------------------------------------

TWaylandWindowSystem::TWaylandWindowSystem(const std::string& displayName)
    : FClientLibrary(TWaylandClientLibrary::Acquire()),
      FXkbCommonLibrary(TXkbCommonLibrary::Acquire()),
      FDecorLibrary(TDecorLibrary::Acquire()) {
    // A null name lets libwayland choose: WAYLAND_DISPLAY if it is set, else wayland-0. The error
    // text below follows the same order, so it names the display that was really tried.
    FDisplay = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (FDisplay == nullptr) {
        const char* env = std::getenv("WAYLAND_DISPLAY");
        throw EWaylandError("Wayland display \"" +
                            (displayName.empty() ? std::string(env != nullptr ? env : "wayland-0") : displayName) +
                            "\" cannot be reached");
    }
    // Static because libwayland keeps the pointer to a listener and does not copy the struct; the
    // same holds for each listener table below.
    static const wl_registry_listener registryListener = {.global = &TWaylandWindowSystem::OnGlobal,
                                                          .global_remove = &TWaylandWindowSystem::OnGlobalRemove};
    FRegistry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(FRegistry, &registryListener, this);
    // The globals, then what they send on binding (seat capabilities, output modes, the keymap).
    wl_display_roundtrip(FDisplay);
    // OnGlobal binds while the first roundtrip is dispatched, so the answers to those binds can
    // come after that roundtrip's end. The second one waits for them, and the constructor returns
    // with seat and outputs known.
    wl_display_roundtrip(FDisplay);
    // Only these three are required, and the first one absent is named. A compositor offering a
    // wl_compositor older than version 4 ends here too, since OnGlobal does not take it. Seat,
    // decorations, viewporter and fractional scale may stay null.
    const char* missing = FCompositor == nullptr ? "wl_compositor"
                          : FShm == nullptr      ? "wl_shm"
                          : FWmBase == nullptr   ? "xdg_wm_base"
                                                 : nullptr;
    if (missing != nullptr) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here before the exception leaves.
        wl_registry_destroy(FRegistry);
        wl_display_disconnect(FDisplay);
        throw EWaylandError(std::string("Wayland compositor offers no ") + missing);
    }
    // Made only after the check above, because it is given the compositor and the shared memory
    // global, which could be null before.
    FCursors = std::make_unique<TWaylandCursors>(FCompositor, FShm);
}

// Tears down from the users to what they use: windows first, as they hold objects made from the
// globals and callbacks into this object, then cursors, keyboard and libdecor, then the devices
// and globals, and the display last. The flush sends the buffered destroy requests before the
// socket closes.
TWaylandWindowSystem::~TWaylandWindowSystem() {
    DestroyAllWindows();
    FCursors.reset();
    FKeyboard.reset();
    if (FDecor != nullptr) libdecor_unref(FDecor);
    if (FPointer != nullptr) wl_pointer_destroy(FPointer);
    if (FKeyboardDevice != nullptr) wl_keyboard_destroy(FKeyboardDevice);
    if (FSeat != nullptr) wl_seat_destroy(FSeat);
    for (const TOutput& o : FOutputs) ReleaseOutput(o.Output);
    if (FDecorations != nullptr) zxdg_decoration_manager_v1_destroy(FDecorations);
    if (FFractionalScale != nullptr) wp_fractional_scale_manager_v1_destroy(FFractionalScale);
    if (FViewporter != nullptr) wp_viewporter_destroy(FViewporter);
    if (FWmBase != nullptr) xdg_wm_base_destroy(FWmBase);
    if (FShm != nullptr) wl_shm_destroy(FShm);
    if (FCompositor != nullptr) wl_compositor_destroy(FCompositor);
    wl_registry_destroy(FRegistry);
    wl_display_flush(FDisplay);
    wl_display_disconnect(FDisplay);
}

// Runs once for each global the compositor announces, at start and again whenever one appears
// later, such as a monitor plugged in. Interfaces that match no branch, or come in too old a
// version, are left unbound.
void TWaylandWindowSystem::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                    std::uint32_t version) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    // Binding a higher version than the one announced is a protocol error that ends the
    // connection, hence the smaller of the two: an output announced at 4 and wanted at 3 is bound
    // at 3, one announced at 2 stays at 2.
    auto bind = [&](const wl_interface* kind, std::uint32_t wanted) {
        return wl_registry_bind(registry, name, kind, std::min(version, wanted));
    };
    // As a std::string, so that the comparisons below look at the characters and not at the
    // pointers.
    const std::string id = interface;
    if (id == wl_compositor_interface.name && version >= 4) {
        // Version 4 is the first whose surfaces accept damage in buffer pixels.
        self->FCompositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (id == wl_shm_interface.name) {
        self->FShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (id == xdg_wm_base_interface.name) {
        static const xdg_wm_base_listener baseListener = {.ping = &TWaylandWindowSystem::OnPing};
        self->FWmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(self->FWmBase, &baseListener, self);
    } else if (id == zxdg_decoration_manager_v1_interface.name) {
        self->FDecorations = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (id == wp_viewporter_interface.name && self->FViewporter == nullptr) {
        self->FViewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (id == wp_fractional_scale_manager_v1_interface.name && self->FFractionalScale == nullptr) {
        self->FFractionalScale = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (id == wl_seat_interface.name && self->FSeat == nullptr && version >= 4) {
        static const wl_seat_listener seatListener = {.capabilities = &TWaylandWindowSystem::OnSeatCapabilities,
                                                      .name = &TWaylandWindowSystem::OnSeatName};
        // Only the first seat is used; later ones are passed over. Version 4 is the least that
        // reports the key repeat rate, and it also has the release requests OnSeatCapabilities
        // relies on.
        self->FSeat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(self->FSeat, &seatListener, self);
    } else if (id == wl_output_interface.name && version >= 2) {
        // Version 2 tells the scale, and done after each change.
        static const wl_output_listener outputListener = {
            .geometry = &IgnoreEvent<wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     const char*, const char*, std::int32_t>,
            .mode = &TWaylandWindowSystem::OnOutputMode,
            .done = &TWaylandWindowSystem::OnOutputDone,
            .scale = &TWaylandWindowSystem::OnOutputScale,
            .name = &IgnoreEvent<wl_output*, const char*>,
            .description = &IgnoreEvent<wl_output*, const char*>};
        TOutput output;
        output.Output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        // The registry's number for this global, not a readable name. OnGlobalRemove gets nothing
        // but this number to tell which output went away.
        output.Name = name;
        wl_output_add_listener(output.Output, &outputListener, self);
        self->FOutputs.push_back(output);
    }
}

// Numbers that belong to no known output fall through without effect, so only a vanished output is
// handled.
void TWaylandWindowSystem::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    const auto gone = std::find_if(self->FOutputs.begin(), self->FOutputs.end(),
                                   [name](const TOutput& o) { return o.Name == name; });
    if (gone == self->FOutputs.end()) return;
    // Copied out first, because erasing the entry makes the iterator invalid.
    wl_output* output = gone->Output;
    // The entry goes before the windows are told, so a scale worked out meanwhile no longer finds
    // this output. The object itself is released last, when the windows have dropped their
    // pointers to it.
    self->FOutputs.erase(gone);
    // Windows on it are on it no more (the compositor may not say so with leave).
    self->ForEachRecord<TWaylandWindow>([output](TWaylandWindow& w) { w.ForgetOutput(output); });
    ReleaseOutput(output);
}

void TWaylandWindowSystem::ReleaseOutput(wl_output* output) {
    // Version 3 tells the compositor it may forget the object; older ones only go on the client side.
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
    } else {
        wl_output_destroy(output);
    }
}

// Gives null for an output not in the table. The pointer leads into the vector and holds only
// until an output is added or removed, so callers use it at once and do not keep it.
TWaylandWindowSystem::TOutput* TWaylandWindowSystem::FindOutput(wl_output* output) {
    const auto found = std::find_if(FOutputs.begin(), FOutputs.end(),
                                    [output](const TOutput& o) { return o.Output == output; });
    return found != FOutputs.end() ? &*found : nullptr;
}

// One entry for each output in the table's order, equal scales repeated.
std::vector<std::int32_t> TWaylandWindowSystem::OutputScales() const {
    std::vector<std::int32_t> scales;
    for (const TOutput& o : FOutputs) scales.push_back(o.Scale);
    return scales;
}

// Works out the scale a window should draw at and hands it to ChangeScale. A fractional window
// goes by the compositor's preference in 120ths, so 180 gives 1.5, and by 1.0 while none has
// arrived.
void TWaylandWindowSystem::UpdateScale(TWaylandWindow& window) {
    if (window.Fractional()) {
        // The compositor's preferred scale replaces the outputs' integer ones.
        ChangeScale(window, window.PreferredScale() > 0 ? window.PreferredScale() / 120.0 : 1.0);
        return;
    }
    // Without fractional scales the largest scale among the window's outputs wins: a window lying
    // across outputs of scale 1 and 2 draws at 2, and one on no output yet at 1.
    std::int32_t scale = 1;
    for (wl_output* on : window.Outputs()) {
        if (const TOutput* o = FindOutput(on)) scale = std::max(scale, o->Scale);
    }
    ChangeScale(window, scale);
}

// A compositor treats a client that leaves pings unanswered as hung. The ping is seen only when
// the queue is dispatched, so a program that stays out of the event loop for long does not answer.
void TWaylandWindowSystem::OnPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

// An output can announce several modes; only the current one counts, and sizes that are not
// positive are dropped. The value stays pending until OnOutputDone.
void TWaylandWindowSystem::OnOutputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                                        std::int32_t height, std::int32_t) {
    TOutput* o = static_cast<TWaylandWindowSystem*>(data)->FindOutput(output);
    if (o != nullptr && (flags & WL_OUTPUT_MODE_CURRENT) != 0 && width > 0 && height > 0)
        o->PendingSize = TSize{width, height};
}

// Held at 1 or more, since WorkArea divides by the scale once OnOutputDone has taken it over.
void TWaylandWindowSystem::OnOutputScale(void* data, wl_output* output, std::int32_t factor) {
    if (TOutput* o = static_cast<TWaylandWindowSystem*>(data)->FindOutput(output)) o->PendingScale = std::max(factor, 1);
}

// Puts the pending size and scale in force together, so nobody sees the new mode with the old
// scale. Going from 1920 x 1080 at scale 1 to 3840 x 2160 at scale 2, a half-applied change would
// give a wrong work area.
void TWaylandWindowSystem::OnOutputDone(void* data, wl_output* output) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    TOutput* o = self->FindOutput(output);
    if (o == nullptr) return;
    o->Size = o->PendingSize;
    // A new size alone matters to WorkArea but not to how windows draw, so they are visited only
    // for a new scale.
    if (o->PendingScale == o->Scale) return;
    o->Scale = o->PendingScale;
    // The windows on it may take another scale.
    self->ForEachRecord<TWaylandWindow>([self, output](TWaylandWindow& w) {
        const auto& on = w.Outputs();
        if (std::find(on.begin(), on.end(), output) != on.end()) self->UpdateScale(w);
    });
}

// Makes the libdecor context on the first call and returns the same one afterwards. A null result
// is not remembered: the next call tries again.
libdecor* TWaylandWindowSystem::Decor() {
    if (FDecor == nullptr) {
        static libdecor_interface decorInterface = {.error = &OnDecorError,
                                                    .reserved0 = nullptr, .reserved1 = nullptr,
                                                    .reserved2 = nullptr, .reserved3 = nullptr,
                                                    .reserved4 = nullptr, .reserved5 = nullptr,
                                                    .reserved6 = nullptr, .reserved7 = nullptr,
                                                    .reserved8 = nullptr, .reserved9 = nullptr};
        FDecor = libdecor_new(FDisplay, &decorInterface);
    }
    return FDecor;
}

// ---- the seat ----------------------------------------------------------------------------------------

void TWaylandWindowSystem::OnSeatName(void*, wl_seat*, const char*) {}

// The event carries the full set of capabilities each time, so it is compared with the devices
// held: one gained is created, one lost is released. When a mouse is unplugged and the keyboard
// stays, the pointer goes and the keyboard object is not touched.
void TWaylandWindowSystem::OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && self->FPointer == nullptr) {
        static const wl_pointer_listener pointerListener = {
            .enter = &TWaylandWindowSystem::OnPointerEnter,
            .leave = &TWaylandWindowSystem::OnPointerLeave,
            .motion = &TWaylandWindowSystem::OnPointerMotion,
            .button = &TWaylandWindowSystem::OnPointerButton,
            .axis = &IgnoreEvent<wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t>,
            .frame = &IgnoreEvent<wl_pointer*>,
            .axis_source = &IgnoreEvent<wl_pointer*, std::uint32_t>,
            .axis_stop = &IgnoreEvent<wl_pointer*, std::uint32_t, std::uint32_t>,
            .axis_discrete = &IgnoreEvent<wl_pointer*, std::uint32_t, std::int32_t>,
            .axis_value120 = &IgnoreEvent<wl_pointer*, std::uint32_t, std::int32_t>};
        self->FPointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->FPointer, &pointerListener, self);
    } else if (!pointer && self->FPointer != nullptr) {
        wl_pointer_release(self->FPointer);
        self->FPointer = nullptr;
    }
    const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && self->FKeyboardDevice == nullptr) {
        static const wl_keyboard_listener keyboardListener = {.keymap = &TWaylandWindowSystem::OnKeymap,
                                                              .enter = &TWaylandWindowSystem::OnKeyboardEnter,
                                                              .leave = &TWaylandWindowSystem::OnKeyboardLeave,
                                                              .key = &TWaylandWindowSystem::OnKey,
                                                              .modifiers = &TWaylandWindowSystem::OnModifiers,
                                                              .repeat_info = &TWaylandWindowSystem::OnRepeatInfo};
        // Made before the listener is added, because the keyboard handlers use FKeyboard without a
        // null check. It stays when the device goes and serves the next one.
        if (!self->FKeyboard) self->FKeyboard = std::make_unique<TWaylandKeyboard>();
        self->FKeyboardDevice = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->FKeyboardDevice, &keyboardListener, self);
    } else if (!keyboard && self->FKeyboardDevice != nullptr) {
        wl_keyboard_release(self->FKeyboardDevice);
        self->FKeyboardDevice = nullptr;
    }
}

namespace {

// A pointer position of the wire (surface-local, fixed point) in the window's own coordinates.
TPoint WindowPoint(wl_fixed_t x, wl_fixed_t y) {
    return TPoint{static_cast<std::int32_t>(wl_fixed_to_double(x)), static_cast<std::int32_t>(wl_fixed_to_double(y))};
}

}  // namespace

void TWaylandWindowSystem::OnPointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                                          std::int32_t x, std::int32_t y) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    // Kept even for surfaces that are not ours, before the lookup below. A cursor can be set only
    // with the serial of the latest enter, and ApplyCursor uses it later.
    self->FEnterSerial = serial;
    TWaylandWindow* w = self->FindSurface(surface);
    // libdecor's frame surfaces are not ours; their pointer handling is libdecor's.
    if (w == nullptr) return;
    // A handle and not a pointer, so that after the window is destroyed a lookup gives null
    // instead of a dangling object.
    self->FPointerWindow = w->Handle;
    // The pointer's image is undefined after an enter until the client sets one, so the window's
    // cursor is applied each time.
    self->FCursors->Apply(pointer, serial, w->Cursor);
    TWindowEvent event;
    // The platform hears of an enter as a move, which gives it the position without waiting for
    // the first motion.
    event.Kind = TEventKind::PointerMove;
    event.Window = w->Handle;
    event.Position = self->FCursorPos = WindowPoint(x, y);
    self->Push(event);
}

// The surface can be null when it was destroyed before the event was read; FindSurface then finds
// no window. A leave for a window other than the tracked one is dropped, so it cannot clear a
// newer enter.
void TWaylandWindowSystem::OnPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    TWaylandWindow* w = self->FindSurface(surface);
    if (w == nullptr || self->FPointerWindow != w->Handle) return;
    self->FPointerWindow = NoWindow;
    TWindowEvent event;
    event.Kind = TEventKind::PointerLeave;
    event.Window = w->Handle;
    self->Push(event);
}

// The motion event names no surface; it belongs to the one last entered, which OnPointerEnter
// recorded.
void TWaylandWindowSystem::OnPointerMotion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    TWaylandWindow* w = self->Find(self->FPointerWindow);
    if (w == nullptr) return;
    TWindowEvent event;
    event.Kind = TEventKind::PointerMove;
    event.Window = w->Handle;
    event.Position = self->FCursorPos = WindowPoint(x, y);
    self->Push(event);
}

// The button event has neither surface nor position, so both come from the last enter or motion.
// The buttons held are kept as bits, left 1, right 2, middle 4: left and then right pressed give
// 3, and letting go of left leaves 2.
void TWaylandWindowSystem::OnPointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t,
                                           std::uint32_t button, std::uint32_t state) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    TWaylandWindow* w = self->Find(self->FPointerWindow);
    if (w == nullptr) return;
    TWindowEvent event;
    event.Window = w->Handle;
    event.Position = self->FCursorPos;
    unsigned bit = 0;
    switch (button) {
        case BTN_LEFT: event.Button = mbLeft; bit = 1; break;
        case BTN_RIGHT: event.Button = mbRight; bit = 2; break;
        case BTN_MIDDLE: event.Button = mbMiddle; bit = 4; break;
        // Other buttons leave before any state changes, so their serials never replace the one
        // kept for moves and menus.
        default: return;
    }
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (down) {
        // Moves, size drags and the window menu must show the compositor the serial of a press. A
        // release has a serial of its own and must not overwrite it.
        self->FPressSerial = serial;
        self->FButtonsDown |= bit;
    } else {
        self->FButtonsDown &= ~bit;
    }
    event.Kind = down ? TEventKind::ButtonDown : TEventKind::ButtonUp;
    self->Push(event);
}

void TWaylandWindowSystem::OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    static_cast<TWaylandWindowSystem*>(data)->FKeyboard->SetKeymap(format, fd, size);
}

// Focus on a surface that is not a window of ours counts as no focus, so OnKey drops its keys. The
// list of keys already held at the enter is ignored: they give no events.
void TWaylandWindowSystem::OnKeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    TWaylandWindow* w = self->FindSurface(surface);
    self->FKeyboardWindow = w != nullptr ? w->Handle : NoWindow;
}

void TWaylandWindowSystem::OnKeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    self->FKeyboardWindow = NoWindow;
    self->FKeyboard->Leave();
}

void TWaylandWindowSystem::OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                                 std::uint32_t state) {
    auto* self = static_cast<TWaylandWindowSystem*>(data);
    if (self->FKeyboardWindow == NoWindow) return;
    // The time is taken from NowMs and not from the event, whose clock has no defined start.
    // NextEvent compares the time of the next repeat with NowMs too.
    self->FKeyboard->Key(self->FKeyboardWindow, key, state == WL_KEYBOARD_KEY_STATE_PRESSED, NowMs(),
                         [self](TWindowEvent e) { self->Push(std::move(e)); });
}

void TWaylandWindowSystem::OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                       std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    static_cast<TWaylandWindowSystem*>(data)->FKeyboard->SetModifiers(depressed, latched, locked, group);
}

void TWaylandWindowSystem::OnRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    static_cast<TWaylandWindowSystem*>(data)->FKeyboard->SetRepeat(rate, delay);
}

// ---- windows -------------------------------------------------------------------------------------------

TWaylandWindow* TWaylandWindowSystem::Find(TWindowHandle window) const {
    // The cast holds because NewWindow makes no other kind of record; an unknown handle stays
    // null.
    return static_cast<TWaylandWindow*>(FindRecord(window));
}

TWaylandWindow* TWaylandWindowSystem::FindSurface(wl_surface* surface) const {
    // A null surface would otherwise match a window that has no surface at the moment.
    if (surface == nullptr) return nullptr;
    return FindRecordIf<TWaylandWindow>([surface](const TWaylandWindow& w) { return w.Surface() == surface; });
}

TRect TWaylandWindowSystem::WorkArea() const {
    // The mode is in the output's device pixels; the platform's sizes are logical.
    for (const TOutput& o : FOutputs) {
        // The first output with a known mode decides. A mode of 3840 x 2160 at scale 2 gives 1920
        // x 1080; a remainder is cut off.
        if (o.Size.cx > 0 && o.Size.cy > 0) return Bounds(0, 0, o.Size.cx / o.Scale, o.Size.cy / o.Scale);
    }
    // Used while no output has reported a mode, so callers get a usable area and not an empty one.
    return Bounds(0, 0, 1920, 1080);
}

TWindowSystemCapabilities TWaylandWindowSystem::Capabilities() const {
    // The compositor frames, places and blends every window and tells no client where a window or
    // the pointer is; moves and sizes can be handed to it from a seat's pointer.
    return {.WindowManager = true,
            .ManagerMoveSize = FSeat != nullptr,
            .Compositor = true,
            .PlacesWindows = false,
            .GlobalPointer = false};
}

// Each window gets its own copy of the globals. Both callbacks and the event sink refer to this
// object, so a window may not outlive it; the destructor removes them all first.
std::unique_ptr<TWindowRecord> TWaylandWindowSystem::NewWindow() {
    TWaylandGlobals globals;
    globals.Display = FDisplay;
    globals.Compositor = FCompositor;
    globals.Shm = FShm;
    globals.WmBase = FWmBase;
    globals.Decorations = FDecorations;
    globals.Seat = FSeat;
    // Both are passed or neither, as a window needs the pair to show buffers at a fractional
    // scale.
    if (FractionalScales()) {
        globals.Viewporter = FViewporter;
        globals.FractionalScale = FFractionalScale;
    }
    // Passed as a function so that libdecor starts only when a window really needs a client-side
    // frame.
    globals.Decor = [this] { return Decor(); };
    globals.ScaleMayChange = [this](TWaylandWindow& w) { UpdateScale(w); };
    return std::make_unique<TWaylandWindow>(globals, [this](TWindowEvent e) { Push(std::move(e)); });
}

void TWaylandWindowSystem::CreateNative(TWindowRecord& window) {
    static_cast<TWaylandWindow&>(window).Create();
    // Requests collect in a client-side buffer. Without the flush here, and in the methods below,
    // they would wait until the program next enters the event loop.
    wl_display_flush(FDisplay);
}

// Clears the places that remember the window's handle before the surface goes, so later pointer
// and key events no longer go to it.
void TWaylandWindowSystem::DestroyNative(TWindowRecord& window) {
    const TWindowHandle handle = window.Handle;
    if (FCapture == handle) FCapture = NoWindow;
    if (FPointerWindow == handle) FPointerWindow = NoWindow;
    if (FKeyboardWindow == handle) FKeyboardWindow = NoWindow;
    static_cast<TWaylandWindow&>(window).Destroy();
    wl_display_flush(FDisplay);
}

// Does not flush; what it queues leaves with the next flush, such as that of the picture usually
// presented after it.
void TWaylandWindowSystem::SetBounds(TWindowHandle window, const TRect& bounds) {
    if (TWaylandWindow* w = Find(window)) w->SetBounds(bounds);
}

void TWaylandWindowSystem::ApplyTitle(TWindowRecord& window) {
    static_cast<TWaylandWindow&>(window).ApplyTitle();
    wl_display_flush(FDisplay);
}

void TWaylandWindowSystem::ApplyVisible(TWindowRecord& window) {
    static_cast<TWaylandWindow&>(window).ApplyVisible();
    wl_display_flush(FDisplay);
}

void TWaylandWindowSystem::SetWindowState(TWindowHandle window, TWindowState state) {
    if (TWaylandWindow* w = Find(window)) w->SetState(state);
    wl_display_flush(FDisplay);
}

void TWaylandWindowSystem::SetLayered(TWindowHandle window, bool layered) {
    if (TWaylandWindow* w = Find(window)) w->SetLayered(layered);
}

// Empty because a client cannot give itself focus with the protocols bound here; the compositor
// decides.
void TWaylandWindowSystem::Activate(TWindowHandle) {}

void TWaylandWindowSystem::PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) {
    TWaylandWindow* w = Find(window);
    if (w == nullptr) return;
    // The logical pixels the picture covers (with an integer buffer scale the window works them out).
    const TSize device{picture.Width, picture.Height};
    const TRect cover = TPixelGrid(scale).LogicalCover(device);
    // Shows the picture from its own top left, whole and opaque. With a picture 1500 device pixels
    // wide at scale 1.5 the surface is 1000 logical pixels wide.
    w->Present(picture, TPoint{0, 0}, device, TSize{cover.Width(), cover.Height()}, scale, 255, true);
    wl_display_flush(FDisplay);
}

void TWaylandWindowSystem::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                          TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) {
    TWaylandWindow* w = Find(window);
    if (w == nullptr) return;
    // The position is not applied: the compositor places the window.
    w->SetBounds(Bounds(position.X, position.Y, size.cx, size.cy));
    // A viewport shows the picture at any scale; a buffer scale is a whole number only.
    const double shownScale =
        w->Fractional() ? TPixelGrid::Sanitize(scale) : std::max(TPixelGrid::Round(TPixelGrid::Sanitize(scale)), 1);
    // The device size must follow from the scale really shown. A window of 200 x 100 at 1.75 takes
    // 350 x 175 pixels with a viewport, but 400 x 200 without one, as the scale is then rounded to
    // 2. The false asks for a buffer with alpha.
    w->Present(picture, sourceOrigin, TPixelGrid::DeviceSize(size, shownScale), size, shownScale, constantAlpha,
               false);
    wl_display_flush(FDisplay);
}

// A cursor can be set only while the pointer is over our surface. For another window nothing is
// sent: OnPointerEnter applies the record's cursor when the pointer next gets there.
void TWaylandWindowSystem::ApplyCursor(TWindowRecord& window) {
    if (FPointer != nullptr && FPointerWindow == window.Handle) {
        FCursors->Apply(FPointer, FEnterSerial, window.Cursor);
        wl_display_flush(FDisplay);
    }
}

// An unknown handle clears the capture rather than leaving the former one in place.
void TWaylandWindowSystem::SetCapture(TWindowHandle window) { FCapture = Find(window) != nullptr ? window : NoWindow; }

void TWaylandWindowSystem::ReleaseCapture() { FCapture = NoWindow; }

// The last position seen over one of our windows, in that window's coordinates; it does not follow
// the pointer elsewhere.
TPoint TWaylandWindowSystem::CursorPos() const { return FCursorPos; }

void TWaylandWindowSystem::ApplyMinimumSize(TWindowRecord& window) {
    static_cast<TWaylandWindow&>(window).ApplyLimits();
    wl_display_flush(FDisplay);
}

void TWaylandWindowSystem::ApplyFrameExtents(TWindowRecord& window) {
    static_cast<TWaylandWindow&>(window).ApplyFrameExtents();
    wl_display_flush(FDisplay);
}

bool TWaylandWindowSystem::ShowWindowMenu(TWindowHandle window, TPoint position) {
    TWaylandWindow* w = Find(window);
    // The left or the right button must be held: with right down the bits are 2 and pass, with
    // only middle down they are 4 and do not.
    if (w == nullptr || FSeat == nullptr || (FButtonsDown & 3) == 0) return false;
    // Without a global pointer the position is in the window's own coordinates already.
    const bool shown = w->ShowMenu(FSeat, FPressSerial, position);
    wl_display_flush(FDisplay);
    return shown;
}

// ---- moves and sizes -------------------------------------------------------------------------------------

void TWaylandWindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    TWaylandWindow* w = Find(window);
    // The compositor takes a move only from the press of a button still held.
    if (w == nullptr || FSeat == nullptr || (FButtonsDown & 1) == 0) return;
    w->Move(FSeat, FPressSerial);
    // Once the compositor has the request it owns the pointer until the release, which it keeps.
    Roundtrip();
    // The release goes to the compositor and never reaches OnPointerButton, so the bit is cleared
    // by hand. Left set, the button would count as held, and a later call would offer a used
    // serial.
    FButtonsDown &= ~1u;
    DeliverQueued(dispatch);
}

bool TWaylandWindowSystem::RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                                       const std::function<void(const TWindowEvent&)>& dispatch) {
    TWaylandWindow* w = Find(window);
    if (w == nullptr || FSeat == nullptr || (FButtonsDown & 1) == 0) return false;
    // Without a toplevel nothing was handed over, so the button stays marked as held and the
    // caller learns that no drag began.
    if (!w->Resize(FSeat, FPressSerial, edge)) return false;
    Roundtrip();
    FButtonsDown &= ~1u;
    DeliverQueued(dispatch);
    // Means that the drag was handed over, not that it is finished; the new sizes arrive later as
    // ordinary events.
    return true;
}

// ---- the event loop --------------------------------------------------------------------------------------

std::uint64_t TWaylandWindowSystem::TickCount() const { return NowMs(); }

// An error on a Wayland connection is final: libwayland keeps it and the display cannot be used
// again, so each later check throws as well. Without an error the method simply returns.
void TWaylandWindowSystem::CheckConnection() {
    if (const int error = wl_display_get_error(FDisplay); error != 0)
        throw EWaylandError(std::string("Wayland connection lost: ") + std::strerror(error));
}

// Runs the handlers for events already read and never touches the socket, so it does not block.
// The handlers fill the platform's queue through Push.
void TWaylandWindowSystem::DispatchQueued() {
    if (wl_display_dispatch_pending(FDisplay) < 0) CheckConnection();
}

// Blocks until the compositor has handled all requests sent so far and its events up to then are
// dispatched.
void TWaylandWindowSystem::Roundtrip() {
    if (wl_display_roundtrip(FDisplay) < 0) CheckConnection();
    DispatchQueued();
}

// For an unknown window the figures keep their defaults.
TWaylandWindowFigures TWaylandWindowSystem::Figures(TWindowHandle window) const {
    TWaylandWindowFigures f;
    if (const TWaylandWindow* w = Find(window)) {
        f.Commits = w->Commits();
        f.Buffers = w->BufferCount();
        f.LastDamage = w->LastDamage();
        f.BufferSize = w->ShownBufferSize();
        f.BufferScale = w->ShownBufferScale();
        f.PictureWaiting = w->PictureWaiting();
        f.FramePending = w->FramePending();
        f.ServerSideFrame = w->ServerSideFrame();
        f.ClientSideFrame = w->ClientSideFrame();
        f.Geometry = w->SentGeometry();
        f.InputRegion = w->InputRegionSet();
        f.Destination = w->Destination();
    }
    return f;
}

std::string TWaylandWindowSystem::CursorImageName(TCursor cursor) { return FCursors->ShapeName(cursor); }

// Waits for the next event. A negative timeout waits without limit, and 0 looks once without
// waiting. False means that the time is up or a watched descriptor needs the caller, so a caller
// that watches descriptors must check them on false.
bool TWaylandWindowSystem::NextEvent(TWindowEvent& event, int timeoutMs) {
    const std::uint64_t start = NowMs();
    for (;;) {
        CheckConnection();
        DispatchQueued();
        if (TakeEvent(event)) return true;
        // Read what the compositor sent, waiting for it at most until the deadline or the next
        // repeat of a held key.
        while (wl_display_prepare_read(FDisplay) != 0) DispatchQueued();
        // EAGAIN only says the socket is full; the rest stays buffered for a later flush. On any
        // other failure the prepared read is cancelled before the check, which may throw: a read
        // left prepared would block other readers of the display.
        if (wl_display_flush(FDisplay) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(FDisplay);
            CheckConnection();
        }
        const std::uint64_t now = NowMs();
        std::int64_t wait = -1;
        // Past the deadline the unsigned difference wraps, the cast makes it negative and the
        // maximum turns it into 0. With a timeout of 100 and 30 ms gone, 70 remain.
        if (timeoutMs >= 0) wait = std::max<std::int64_t>(0, static_cast<std::int64_t>(start + timeoutMs - now));
        // A due time of 0 means that no key repeats. Otherwise the nearer of the two ends the
        // wait: with 70 ms left and a repeat due in 25, poll waits 25.
        if (FKeyboard && FKeyboard->RepeatDue() != 0) {
            const std::int64_t untilRepeat = std::max<std::int64_t>(0, static_cast<std::int64_t>(FKeyboard->RepeatDue() - now));
            wait = wait < 0 ? untilRepeat : std::min(wait, untilRepeat);
        }
        // The display stays at index 0, which the loop over the watched descriptors below skips by
        // starting at 1.
        std::vector<pollfd> fds{pollfd{wl_display_get_fd(FDisplay), POLLIN, 0}};
        for (int watched : FWatched) fds.push_back(pollfd{watched, POLLIN, 0});
        // Limited to 1 << 30 so that a long wait fits poll's int; waking early is harmless, as the
        // outer loop starts again.
        const int ready = poll(fds.data(), fds.size(), wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
        // A watched descriptor with something to read: the caller serves it once this round is done.
        bool watchedReady = false;
        // Any flag counts, not just readable data, so a hangup or error on a watched descriptor
        // also reaches its owner.
        for (std::size_t i = 1; i < fds.size(); ++i) watchedReady = watchedReady || fds[i].revents != 0;
        // A prepared read must end in exactly one read or cancel, which the two branches ensure. A
        // hangup on the socket takes the reading branch too, where the failure is noticed.
        if (ready > 0 && fds[0].revents != 0) {
            if (wl_display_read_events(FDisplay) < 0) CheckConnection();
        } else {
            wl_display_cancel_read(FDisplay);
            // A held key repeats only once everything the compositor sent is read: a release
            // still waiting in the socket would otherwise come after repeats it should have stopped.
            if (FKeyboard) FKeyboard->Repeat(NowMs(), [this](TWindowEvent e) { Push(std::move(e)); });
        }
        // Reading only sorts the events into libwayland's queue; this runs their handlers.
        DispatchQueued();
        // Events go before watched descriptors: the loop returns to TakeEvent at its top. A
        // descriptor not yet served is still ready at the next poll, so nothing is lost.
        if (EventsQueued()) continue;
        if (watchedReady) return false;
        // Reached when the wait ended with nothing for the platform, for instance after a ping
        // alone. If time is left, the loop waits again for the remainder.
        if (timeoutMs >= 0 && NowMs() - start >= static_cast<std::uint64_t>(timeoutMs)) return false;
    }
}

// Negative and already watched descriptors are ignored, so a single UnwatchDescriptor ends the
// watching however often this was called. The descriptor still belongs to the caller and is not
// closed here.
void TWaylandWindowSystem::WatchDescriptor(int descriptor) {
    if (descriptor >= 0 && std::find(FWatched.begin(), FWatched.end(), descriptor) == FWatched.end()) FWatched.push_back(descriptor);
}

// To be called before the descriptor is closed: poll flags a closed one at once, and NextEvent
// would then keep returning false without waiting.
void TWaylandWindowSystem::UnwatchDescriptor(int descriptor) { std::erase(FWatched, descriptor); }

}  // namespace Kestrova::Platform
