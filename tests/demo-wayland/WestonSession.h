// SPDX-License-Identifier: MIT
// TWestonSession runs a private Wayland compositor for tests: weston with its X11 backend and the
// pixman renderer, in a window of a private Xvfb (TXSession), with a private runtime folder (mode
// 0700) and socket. xdotool on the Xvfb display drives weston's pointer and keyboard; XGetImage of
// weston's window reads back what weston shows. The desktop is one known colour, without a panel
// and without animations, so a window's pixels over it are exact. Both processes are stopped, and
// the folder removed, when the session ends.
//
// By default weston has one output of Width x Height at scale 1. A session may ask for other
// outputs (TWestonOutput): each is an X window of its mode times its scale in device pixels, put
// side by side on the Xvfb screen in weston's own order (left to right), so that the pointer moves
// from one to the next as in weston's layout. Weston draws an output only where it changed, and its
// windows come up over each other, so the screen's windows are redirected (Composite): each keeps
// its whole picture, which reads back wherever it was covered before it was put in its place.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/gfx/PNGObject.h>

#include "tests/platform/x11/XSession.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace KestrovaTest {

// One of weston's outputs: its mode in logical pixels and its integer scale. The outputs of a
// session differ in device size (mode times scale), by which their X windows are told apart.
struct TWestonOutput {
    int Width = 800;
    int Height = 600;
    int Scale = 1;
};

class TWestonSession {
public:
    static constexpr std::uint32_t Desktop = 0x336699;  // the desktop's colour, as XGetImage reads it
    // The default output's size; the first output's X window must be at least this large for Read
    // and ReadAll (output 0 of another session: ReadOutput).
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    explicit TWestonSession(std::vector<TWestonOutput> outputs = {TWestonOutput{}}) : FLayout(std::move(outputs)) {
        char folder[] = "/tmp/kestrova-weston-XXXXXX";
        if (mkdtemp(folder) == nullptr) throw std::runtime_error("no runtime folder for weston");
        FFolder = folder;
        chmod(FFolder.c_str(), 0700);
        FSocket = "kestrova-" + std::to_string(getpid());
        std::ofstream(FFolder + "/weston.ini") << "[core]\nidle-time=0\n"
                                               << "[shell]\nbackground-color=0xff336699\npanel-position=none\n"
                                               << "locking=false\nanimation=none\nclose-animation=none\n"
                                               << "startup-animation=none\nfocus-animation=none\n"
                                               << "[input-method]\npath=\n" << OutputSections();
        // Weston and the programs a test starts inherit these.
        setenv("XDG_RUNTIME_DIR", FFolder.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        FX = std::make_unique<TXSession>();
        if (FLayout.size() > 1) {
            XCompositeRedirectSubwindows(Probe(), DefaultRootWindow(Probe()), CompositeRedirectAutomatic);
            XSync(Probe(), False);
        }
        std::vector<std::string> args{"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + FSocket,
                                      "--config=" + FFolder + "/weston.ini", "--log=" + FFolder + "/weston.log"};
        if (FLayout.size() == 1) {
            args.push_back("--width=" + std::to_string(FLayout[0].Width));
            args.push_back("--height=" + std::to_string(FLayout[0].Height));
            if (FLayout[0].Scale != 1) args.push_back("--scale=" + std::to_string(FLayout[0].Scale));
        } else {
            args.push_back("--output-count=" + std::to_string(FLayout.size()));
        }
        FX->StartProgram(args, FFolder);
        // Ready once its windows show the desktop (the shell client has drawn the background), side
        // by side: an output's window comes up at the screen's origin, over the others.
        const bool ready = WaitFor([&] {
            if (!std::filesystem::exists(FFolder + "/" + FSocket)) return false;
            if (!FindOutputs()) return false;
            // Side by side, every output's corners show the desktop once weston drew what the move
            // uncovered.
            for (int i = 0; i < static_cast<int>(FWindows.size()); ++i) {
                const auto first = ReadOutput(i, 0, 0, 1, 1);
                if (first.empty() || first[0] != Desktop) return false;
                if (FWindows.size() == 1) continue;
                const auto last = ReadOutput(i, OutputWidth(i) - 1, OutputHeight(i) - 1, 1, 1);
                if (last.empty() || last[0] != Desktop) return false;
            }
            return true;
        }, 20000);
        if (!ready) throw std::runtime_error("weston did not start on " + FX->Name());
        FOutput = FWindows[0];
        // Weston takes the pointer's absolute place only from an X pointer entering its window, and
        // maps it through the output's matrix, which exists only after the first repaint. Xvfb starts
        // the pointer at the screen's centre, inside weston's window, so the entry that mapping the
        // window sent may have been read before that repaint and placed the pointer at 0,0, after
        // which every move is a step relative to the wrong place. Now that the desktop is drawn, the
        // pointer leaves the window, and the first move of a test enters it afresh.
        MoveTo(Left(static_cast<int>(FWindows.size())), OutputHeight(0));
        setenv("WAYLAND_DISPLAY", FSocket.c_str(), 1);
    }
    ~TWestonSession() {
        FX.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
        unsetenv("WAYLAND_DISPLAY");
    }
    TWestonSession(const TWestonSession&) = delete;
    TWestonSession& operator=(const TWestonSession&) = delete;

    static bool Installed() {
        return TXSession::ServerInstalled() && std::system("command -v weston >/dev/null 2>&1") == 0;
    }

    static constexpr const char* NotInstalledMessage =
        "weston or Xvfb is not installed (packages weston and xvfb, installed by scripts/setup.sh)";

    const std::string& Socket() const { return FSocket; }
    const std::string& Folder() const { return FFolder; }
    TXSession& X() { return *FX; }
    Display* Probe() const { return FX->Probe(); }

    // What weston shows in the area, as 0x00RRGGBB values, row-major.
    std::vector<std::uint32_t> Read(int x, int y, int w, int h) const { return ReadWindow(FOutput, x, y, w, h); }
    std::vector<std::uint32_t> ReadWindow(Window window, int x, int y, int w, int h) const {
        std::vector<std::uint32_t> result;
        XImage* image = XGetImage(Probe(), window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return result;
        result.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        // Rows of 32-bit pixels are read directly: a call per pixel makes a read of the whole output
        // slow enough (under the sanitizers) to miss the quiet moments between two pictures.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int j = 0; j < h; ++j) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(j) *
                                                                                      image->bytes_per_line);
            for (int i = 0; i < w; ++i)
                result.push_back(direct ? row[i] & 0xFFFFFFu
                                        : static_cast<std::uint32_t>(XGetPixel(image, i, j) & 0xFFFFFF));
        }
        XDestroyImage(image);
        return result;
    }
    std::vector<std::uint32_t> ReadAll() const { return Read(0, 0, Width, Height); }
    // What output shows in the area of its device pixels, as Read does.
    std::vector<std::uint32_t> ReadOutput(int output, int x, int y, int w, int h) const {
        return ReadWindow(FWindows[static_cast<std::size_t>(output)], x, y, w, h);
    }
    // An output's X window: its size in device pixels, and where it starts on the Xvfb screen.
    int OutputWidth(int output) const { return Layout(output).Width * Layout(output).Scale; }
    int OutputHeight(int output) const { return Layout(output).Height * Layout(output).Scale; }
    int Left(int output) const {
        int x = 0;
        for (int i = 0; i < output; ++i) x += OutputWidth(i);
        return x;
    }
    const TWestonOutput& Layout(int output) const { return FLayout[static_cast<std::size_t>(output)]; }
    // Saves the area as an opaque PNG (for looking at what a test saw).
    void Save(const std::string& path, int x = 0, int y = 0, int w = Width, int h = Height) const {
        const auto pixels = Read(x, y, w, h);
        if (pixels.empty()) return;
        Kestrova::Platform::TPNGObject png;
        png.SetSize(w, h);
        for (int j = 0; j < h; ++j) {
            std::uint8_t* row = png.ScanLineForWrite(j);
            for (int i = 0; i < w; ++i, row += 4) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(j * w + i)];
                row[0] = static_cast<std::uint8_t>(p), row[1] = static_cast<std::uint8_t>(p >> 8);
                row[2] = static_cast<std::uint8_t>(p >> 16), row[3] = 255;
            }
        }
        png.SaveToFile(path);
    }

    // Pointer actions at points of weston's output (its window sits at the Xvfb screen's origin).
    void MoveTo(int x, int y) { FX->Xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }
    void Press() { FX->Xdotool({"mousedown", "1"}); }
    void Release() { FX->Xdotool({"mouseup", "1"}); }
    // Puts the pointer on the output's last pixel, where its cursor covers a few pixels of the corner
    // only (weston keeps showing the cursor where the pointer left its window, so leaving it is no way
    // to hide it). Read-backs leave that corner out.
    void PointerAway() { MoveTo(Width - 1, Height - 1); }
    static bool UnderParkedPointer(int x, int y) { return x >= Width - ParkedCorner && y >= Height - ParkedCorner; }
    static constexpr int ParkedCorner = 16;

    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    // The [output] sections of several outputs: weston's X11 backend names them X1, X2...
    std::string OutputSections() const {
        if (FLayout.size() == 1) return {};
        std::string text;
        for (std::size_t i = 0; i < FLayout.size(); ++i) {
            text += "[output]\nname=X" + std::to_string(i + 1) + "\nmode=" + std::to_string(FLayout[i].Width) + "x" +
                    std::to_string(FLayout[i].Height) + "\nscale=" + std::to_string(FLayout[i].Scale) + "\n";
        }
        return text;
    }

    // Finds each output's X window by its size (the outputs of a layout differ in size) and puts it
    // in its place; false while one is missing.
    bool FindOutputs() {
        XSync(Probe(), False);
        std::vector<Window> found(FLayout.size(), 0);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(Probe(), DefaultRootWindow(Probe()), &root, &parent, &children, &count)) {
            for (unsigned c = 0; c < count; ++c) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(Probe(), children[c], &a) || a.map_state != IsViewable) continue;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    if (a.width == OutputWidth(static_cast<int>(i)) && a.height == OutputHeight(static_cast<int>(i)))
                        found[i] = children[c];
                }
            }
        }
        if (children != nullptr) XFree(children);
        for (Window w : found) {
            if (w == 0) return false;
        }
        FWindows = found;
        for (std::size_t i = 1; i < FWindows.size(); ++i) XMoveWindow(Probe(), FWindows[i], Left(static_cast<int>(i)), 0);
        XSync(Probe(), False);
        return true;
    }

    std::vector<TWestonOutput> FLayout;
    std::vector<Window> FWindows;
    std::string FFolder;
    std::string FSocket;
    std::unique_ptr<TXSession> FX;
    Window FOutput = 0;
};

}  // namespace KestrovaTest
