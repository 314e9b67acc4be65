// SPDX-License-Identifier: MIT
// TX11Desk: an application whose window system is the X11 backend on a private Xvfb (with or without
// openbox), recorded so the pictures pushed can be compared with what the server shows; plus the
// read-back helpers the end-to-end tests share, and X11DeskTest, the fixture that opens one per test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/gfx/DIBSection.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/platform/x11/X11WindowSystem.h>
#include "tests/demo-x11/RecordingWindowSystem.h"
#include "tests/gfx/SurfacePixels.h"

// Xlib's macros (None, Status...) clash with names above, so its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/platform/x11/XSession.h"

namespace KestrovaTest {

enum class TDesk { Bare, Managed };

inline std::string DeskLabel(const testing::TestParamInfo<TDesk>& desk) {
    return desk.param == TDesk::Bare ? "NoWindowManager" : "Openbox";
}

// Pixels of a drawable as 0xAARRGGBB (alpha only for 32-bit drawables).
inline std::vector<std::uint32_t> ReadPixels(Display* d, Drawable drawable, int x, int y, int w, int h) {
    std::vector<std::uint32_t> result;
    XImage* image = XGetImage(d, drawable, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return result;
    result.reserve(static_cast<std::size_t>(w * h));
    const unsigned long mask = image->depth == 32 ? 0xFFFFFFFFul : 0xFFFFFFul;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) result.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j) & mask));
    XDestroyImage(image);
    return result;
}

// The first pixel where got differs from want (both row-major, width w), described; empty when equal.
inline std::string FirstDifference(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                                   int w) {
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel %d,%d: %08x instead of %08x", static_cast<int>(i) % w,
                          static_cast<int>(i) / w, got[i], want[i]);
            return text;
        }
    return {};
}

class TX11Desk {
public:
    // Starts the server (and openbox on a managed desk) and the application on it; a failure when
    // Xvfb is not installed. prepare, if given, runs on the server before the application connects
    // (to set the root's resources, say).
    void Open(TDesk desk, const std::function<void(TXSession&)>& prepare = {}) {
        if (!TXSession::ServerInstalled()) GTEST_FAIL() << TXSession::NotInstalledMessage;
        Kind = desk;
        Session = std::make_unique<TXSession>();
        if (desk == TDesk::Managed) Session->StartWindowManager();
        if (prepare) prepare(*Session);
        auto x11 = std::make_unique<Kestrova::Platform::TX11WindowSystem>(Session->Name());
        X11 = x11.get();
        X11->OnError = [this](const std::string& text) { Errors.push_back(text); };
        auto recording = std::make_unique<TRecordingWindowSystem>(std::move(x11));
        Recorder = recording.get();
        App = std::make_unique<Kestrova::Platform::TApplication>(std::move(recording));
    }
    // Ends the application, then the server; the server may have reported no error meanwhile.
    void Close() {
        if (App) {
            X11->Sync();
            App.reset();
        }
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        Session.reset();
    }

    Display* Probe() const { return Session->Probe(); }

    // Handles messages until condition holds or timeoutMs passes; returns whether it held.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            App->ProcessMessages();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    Window Native(Kestrova::Platform::TCustomForm& form) const { return X11->NativeWindow(form.Handle()); }
    XWindowAttributes Attributes(Kestrova::Platform::TCustomForm& form) {
        XWindowAttributes a{};
        XSync(Probe(), False);
        XGetWindowAttributes(Probe(), Native(form), &a);
        return a;
    }
    bool Viewable(Kestrova::Platform::TCustomForm& form) { return Attributes(form).map_state == IsViewable; }
    // The window's area in root coordinates, as the server sees it.
    Kestrova::Platform::TRect ServerBounds(Kestrova::Platform::TCustomForm& form) {
        const XWindowAttributes a = Attributes(form);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Probe(), Native(form), DefaultRootWindow(Probe()), 0, 0, &x, &y, &child);
        return Kestrova::Platform::Bounds(x, y, a.width, a.height);
    }
    // The whole window as the server shows it.
    std::vector<std::uint32_t> WindowPixels(Kestrova::Platform::TCustomForm& form) {
        const XWindowAttributes a = Attributes(form);
        return ReadPixels(Probe(), Native(form), 0, 0, a.width, a.height);
    }
    // Whether the window manager put a frame around the window (always false without one).
    bool Framed(Kestrova::Platform::TCustomForm& form) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(Probe(), Native(form), &root, &parent, &children, &count);
        if (children) XFree(children);
        if (parent == root) return false;
        XWindowAttributes frame{}, client = Attributes(form);
        XGetWindowAttributes(Probe(), parent, &frame);
        return frame.width > client.width || frame.height > client.height;
    }
    // Whether the window asks for no decorations through _MOTIF_WM_HINTS.
    bool Undecorated(Kestrova::Platform::TCustomForm& form) {
        const Atom hints = XInternAtom(Probe(), "_MOTIF_WM_HINTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool off = false;
        if (XGetWindowProperty(Probe(), Native(form), hints, 0, 5, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 32 && items >= 3) {
            const long* fields = reinterpret_cast<const long*>(data);
            off = (fields[0] & 2) != 0 && fields[2] == 0;  // decorations flag set, no decorations
        }
        if (data) XFree(data);
        return off;
    }
    void SendDeleteWindow(Kestrova::Platform::TCustomForm& form) {
        Display* d = Probe();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Native(form);
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        XFlush(d);
    }
    // Moves the pointer to a point of the form's window given in window coordinates.
    void PointAt(Kestrova::Platform::TCustomForm& form, int x, int y) {
        const Kestrova::Platform::TRect b = ServerBounds(form);
        Session->Xdotool({"mousemove", std::to_string(b.Left + x), std::to_string(b.Top + y)});
    }

    TDesk Kind = TDesk::Bare;
    std::unique_ptr<TXSession> Session;
    Kestrova::Platform::TX11WindowSystem* X11 = nullptr;
    TRecordingWindowSystem* Recorder = nullptr;
    std::unique_ptr<Kestrova::Platform::TApplication> App;
    std::vector<std::string> Errors;
};

class X11DeskTest : public ::testing::TestWithParam<TDesk>, protected TX11Desk {
protected:
    void SetUp() override { Open(GetParam()); }
    void TearDown() override { Close(); }
};

}  // namespace KestrovaTest
