// SPDX-License-Identifier: MIT
// TXServer: a private Xvfb for a benchmark, on a display the server picks and reports through
// -displayfd, optionally with xcompmgr. Both are stopped by their process ids when it goes.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Runs throwaway server processes and ends them again. The constructor returns only once the
// server has written its display number into a pipe; StartCompositor can then start a second
// process on that display and wait for it. Spawn supplies the process ids, and Stop ends them,
// either from the destructor or from a constructor that gives up.
extern char** environ;

namespace KestrovaBench {

class TXServer {
public:
    TXServer() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        FServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-noreset",
                         "+extension", "Composite", "-nolisten", "tcp"},
                        fds[0]);
        // With this copy closed, only the child holds the write end, so its early exit shows as
        // end of file instead of using up the whole deadline.
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The number is complete only at its newline: "99\n" gives the name ":99". Polling in 200
        // ms slices lets a silent server still meet the deadline.
        while ((number.empty() || number.back() != '\n') && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) < 0) break;
            char c = 0;
            if ((p.revents & (POLLIN | POLLHUP)) != 0) {
                if (read(fds[0], &c, 1) != 1) break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            // The destructor does not run when the constructor throws, so the child is ended here.
            Stop();
            throw std::runtime_error("Xvfb did not start");
        }
        number.pop_back();
        FName = ":" + number;
    }
    ~TXServer() { Stop(); }
    // Two copies would signal and reap the same process ids.
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    const std::string& Name() const { return FName; }

    // Starts xcompmgr and waits (up to ten seconds) until it owns the compositing selection.
    void StartCompositor() {
        FCompositor = Spawn({"xcompmgr", "-d", FName}, -1);
        Display* probe = XOpenDisplay(FName.c_str());
        if (probe == nullptr) throw std::runtime_error("Xvfb " + FName + " accepts no connection");
        // False creates the atom if no client has done so yet, so the owner can be asked for
        // before the compositor claims it.
        const Atom selection = XInternAtom(probe, "_NET_WM_CM_S0", False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool running = false;
        while (!(running = XGetSelectionOwner(probe, selection) != None) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XCloseDisplay(probe);
        if (!running) throw std::runtime_error("xcompmgr did not start");
    }

private:
    static pid_t Spawn(const std::vector<std::string>& args, int closeInChild) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
        return pid;
    }
    static void Kill(pid_t& pid) {
        // To kill, 0 and -1 mean a group or every reachable process, so neither may get through.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        // Reaps the child, so no zombie stays behind.
        waitpid(pid, &status, 0);
        pid = -1;
    }
    void Stop() {
        // The compositor is a client of the server, so it goes first.
        Kill(FCompositor);
        Kill(FServer);
    }

    std::string FName;
    pid_t FServer = -1;
    pid_t FCompositor = -1;
};

}  // namespace KestrovaBench
