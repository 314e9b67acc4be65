// SPDX-License-Identifier: MIT
// TXSession runs a private X server for tests: Xvfb on a free display (the server picks it and
// reports it through -displayfd), optionally openbox and xcompmgr on it, and xdotool commands.
// Every process it starts is stopped by its process id when the session ends, and dies with the
// test process should that end first.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace KestrovaTest {

class TXSession {
public:
    TXSession() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        const std::string fd = std::to_string(fds[1]);
        FServer = Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-noreset", "+extension",
                         "Composite", "-nolisten", "tcp"},
                        false, fds[0]);
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.empty() || number.back() != '\n') {
            pollfd p{fds[0], POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || poll(&p, 1, 200) < 0) break;
            char c = 0;
            if (p.revents & (POLLIN | POLLHUP)) {
                if (read(fds[0], &c, 1) != 1) break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            Stop();
            throw std::runtime_error("Xvfb did not start");
        }
        number.pop_back();
        FName = ":" + number;
        // The probe reads windows of other clients that may be gone by the time the request
        // arrives; such an error means "not there", not a reason for Xlib to end the test.
        XSetErrorHandler(IgnoreError);
        FProbe = XOpenDisplay(FName.c_str());
        if (!FProbe) {
            Stop();
            throw std::runtime_error("Xvfb " + FName + " accepts no connection");
        }
    }
    ~TXSession() {
        if (FProbe) XCloseDisplay(FProbe);
        Stop();
    }
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // Whether an Xvfb program is on the PATH; without one the X11 tests skip with NotInstalledMessage.
    static bool ServerInstalled() { return !FindProgram("Xvfb").empty(); }
    static constexpr const char* NotInstalledMessage =
        "Xvfb is not installed, so no X server can be started (package xvfb, installed by scripts/setup.sh)";

    const std::string& Name() const { return FName; }
    // Ends the X server under every client, as a crash or a logout would; the probe is closed first.
    void StopServer() {
        if (FProbe) XCloseDisplay(FProbe);
        FProbe = nullptr;
        Kill(FServer);
        FServer.Pid = -1;
    }
    // The session's own connection, for reading pictures and properties back.
    Display* Probe() const { return FProbe; }

    void StartWindowManager() {
        FHelpers.push_back(Spawn({"openbox", "--sm-disable"}, false));
        Require([this] { return WindowManagerRunning(); }, "openbox did not start");
        // Announcing itself comes early in its start-up, and a window mapped during the rest of it
        // can go unmanaged; it is ready once it frames a new window (asked again until it does).
        const Window root = DefaultRootWindow(FProbe);
        const Window probe = XCreateSimpleWindow(FProbe, root, 0, 0, 10, 10, 0, 0, 0);
        auto framed = [&] {
            Window r = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(FProbe, probe, &r, &parent, &children, &count);
            if (children) XFree(children);
            return parent != root;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!framed()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox frames no window");
            XUnmapWindow(FProbe, probe);
            XMapWindow(FProbe, probe);
            XSync(FProbe, False);
            for (int i = 0; i < 25 && !framed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XDestroyWindow(FProbe, probe);
        XSync(FProbe, False);
    }
    // Stops or continues the window manager, as a busy one that reads nothing for a while.
    void PauseWindowManager(bool paused) {
        for (const TChild& helper : FHelpers)
            if (helper.Program == "openbox") kill(helper.Pid, paused ? SIGSTOP : SIGCONT);
    }
    // Starts xcompmgr and returns once it composites. It takes the compositing-manager selection
    // early in its start-up, before it redirects the windows and paints, so the selection alone
    // says too little: it composites once a window whose pixels are transparent shows the window
    // beneath it rather than its own black.
    void StartCompositor() {
        FHelpers.push_back(Spawn({"xcompmgr"}, false));
        Require([this] { return CompositorRunning(); }, "xcompmgr did not start");
        XVisualInfo argb{};
        if (!XMatchVisualInfo(FProbe, DefaultScreen(FProbe), 32, TrueColor, &argb))
            throw std::runtime_error("Xvfb offers no 32-bit visual, so nothing can be composited");
        const Window root = DefaultRootWindow(FProbe);
        const int x = DisplayWidth(FProbe, DefaultScreen(FProbe)) - 4;
        const int y = DisplayHeight(FProbe, DefaultScreen(FProbe)) - 4;
        const Window below = XCreateSimpleWindow(FProbe, root, x, y, 4, 4, 0, 0, WhitePixel(FProbe, DefaultScreen(FProbe)));
        XSetWindowAttributes a{};
        a.colormap = XCreateColormap(FProbe, root, argb.visual, AllocNone);
        a.background_pixel = 0;
        a.border_pixel = 0;
        a.override_redirect = True;
        const Window clear = XCreateWindow(FProbe, root, x, y, 4, 4, 0, 32, InputOutput, argb.visual,
                                           CWColormap | CWBackPixel | CWBorderPixel | CWOverrideRedirect, &a);
        XSetWindowAttributes o{};
        o.override_redirect = True;
        XChangeWindowAttributes(FProbe, below, CWOverrideRedirect, &o);
        XMapWindow(FProbe, below);
        XMapRaised(FProbe, clear);
        XSync(FProbe, False);
        auto composited = [&] {
            XImage* image = XGetImage(FProbe, root, x + 1, y + 1, 1, 1, AllPlanes, ZPixmap);
            if (!image) return false;
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
            XDestroyImage(image);
            return pixel == 0xFFFFFF;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ready = composited();
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ready = composited();
        }
        XDestroyWindow(FProbe, clear);
        XDestroyWindow(FProbe, below);
        XFreeColormap(FProbe, a.colormap);
        XSync(FProbe, False);
        if (!ready) throw std::runtime_error("xcompmgr owns the selection but composites nothing");
    }
    void StopCompositor() {
        for (auto it = FHelpers.begin(); it != FHelpers.end(); ++it) {
            if (it->Program != "xcompmgr") continue;
            Kill(*it);
            FHelpers.erase(it);
            break;
        }
        Require([this] { return !CompositorRunning(); }, "xcompmgr did not stop");
    }

    bool WindowManagerRunning() const {
        const Atom check = XInternAtom(FProbe, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(FProbe, DefaultRootWindow(FProbe), check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &items, &after, &data) == Success &&
                        data && items == 1;
        if (data) XFree(data);
        return ok;
    }
    bool CompositorRunning() const {
        return XGetSelectionOwner(FProbe, XInternAtom(FProbe, "_NET_WM_CM_S0", False)) != None;
    }

    // Starts a program on the session's display in folder (its standard error kept); it is stopped
    // with the session unless WaitProgram collected it first.
    pid_t StartProgram(const std::vector<std::string>& args, const std::string& folder) {
        FPrograms.push_back(Spawn(args, true, -1, folder));
        return FPrograms.back().Pid;
    }
    // Waits up to timeoutMs for a program started with StartProgram to end; its exit status, or -1
    // when it did not end in time (it is left running) or ended by a signal.
    int WaitProgram(pid_t pid, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                std::erase_if(FPrograms, [pid](const TChild& c) { return c.Pid == pid; });
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Runs xdotool with args and waits for it, at most 30 s (a --sync that never sees its event would
    // otherwise hang the test); returns its exit status, or -1 when it had to be stopped.
    int Xdotool(const std::vector<std::string>& args) { return WaitXdotool(Spawn(WithXdotool(args), true).Pid); }
    // Starts xdotool with args without waiting; WaitXdotool collects it.
    pid_t XdotoolAsync(const std::vector<std::string>& args) { return Spawn(WithXdotool(args), true).Pid; }
    // True once the xdotool run pid has ended, with its exit status in status; never waits.
    static bool XdotoolFinished(pid_t pid, int& status) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid) return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return true;
    }
    static int WaitXdotool(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (!XdotoolFinished(pid, status)) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

private:
    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    struct TChild {
        pid_t Pid = -1;
        std::string Program;
    };

    static std::vector<std::string> WithXdotool(const std::vector<std::string>& args) {
        std::vector<std::string> all{"xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    void Require(const std::function<bool()>& ready, const char* failure) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(failure);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Starts args[0], found on the PATH, with standard output (and unless keepStderr, standard
    // error) on /dev/null. The child dies with the test process: a test the runner stops at its
    // time limit leaves no server running, and no program holding the runner's output open (which
    // the runner would wait on until the test's time limit).
    TChild Spawn(const std::vector<std::string>& args, bool keepStderr, int closeInChild = -1,
                 const std::string& folder = {}) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
        if (!FName.empty()) env.push_back("DISPLAY=" + FName);
        // Programs started here run on this display, even from a desktop whose Wayland compositor
        // they would otherwise choose; a test that wants another backend names it.
        if (std::getenv("KESTROVA_BACKEND") == nullptr) env.emplace_back("KESTROVA_BACKEND=x11");
        const std::string program = FindProgram(args[0]);
        if (program.empty())
            throw std::runtime_error("cannot start " + args[0] +
                                     ": not found (the package that holds it is installed by scripts/setup.sh)");
        // Everything the child uses is made before the fork: between fork and exec only calls that
        // are safe in a copy of a process that may run other threads.
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        const pid_t pid = fork();
        if (pid < 0) {
            close(report[0]);
            close(report[1]);
            throw std::runtime_error("cannot start " + args[0] + ": fork failed");
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);  // the test ended before the line above took hold
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                if (!keepStderr) dup2(null, 2);
                if (null > 2) close(null);
            }
            if (closeInChild >= 0) close(closeInChild);
            int error = 0;
            if (!folder.empty() && chdir(folder.c_str()) != 0) error = errno;
            if (error == 0) {
                execve(program.c_str(), argv.data(), envp.data());
                error = errno;
            }
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        close(report[1]);
        // The report pipe closes on exec; an errno arrives on it only when the program did not start.
        int error = 0;
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        close(report[0]);
        if (got == sizeof error) {
            waitpid(pid, nullptr, 0);
            throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
        }
        return TChild{pid, args[0]};
    }

    // The executable file that name stands for: name itself when it holds a slash, else the first
    // on the PATH; empty when there is none.
    static std::string FindProgram(const std::string& name) {
        if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string{};
        const char* path = std::getenv("PATH");
        const std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return {};
    }

    // Stops a child: asked with SIGTERM, then, should it not end within 5 s (a program stuck in a
    // call), killed, so that a session's end never waits without a limit.
    static void Kill(const TChild& child) {
        if (child.Pid <= 0) return;
        kill(child.Pid, SIGTERM);
        kill(child.Pid, SIGCONT);  // a paused helper takes the signal only once it runs
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(child.Pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child.Pid, SIGKILL);
                waitpid(child.Pid, nullptr, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Stop() {
        for (const TChild& program : FPrograms) Kill(program);
        FPrograms.clear();
        for (auto it = FHelpers.rbegin(); it != FHelpers.rend(); ++it) Kill(*it);
        FHelpers.clear();
        Kill(FServer);
        FServer.Pid = -1;
    }

    std::string FName;
    Display* FProbe = nullptr;
    TChild FServer;
    std::vector<TChild> FHelpers;
    std::vector<TChild> FPrograms;
};

}  // namespace KestrovaTest
