// SPDX-License-Identifier: MIT
#include <kestrova/storage/FileChangeMonitor.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace Kestrova {

namespace {

std::filesystem::path PathOf(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

// The folder of each file, and the names watched in it.
std::map<std::filesystem::path, std::set<std::filesystem::path>> ByFolder(const std::vector<std::string>& files) {
    std::map<std::filesystem::path, std::set<std::filesystem::path>> folders;
    for (const std::string& file : files) {
        const std::filesystem::path path = PathOf(file);
        std::filesystem::path folder = path.parent_path();
        if (folder.empty()) folder = ".";
        folders[folder].insert(path.filename());
    }
    return folders;
}

std::int64_t MsUntil(std::chrono::steady_clock::time_point deadline) {
    return std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
}

}  // namespace

#ifdef _WIN32

// One change notification per folder; a signal says something in the folder changed, and the
// watched files' sizes and times say whether it was one of them.
class TFileChangeMonitor::TImpl {
public:
    ~TImpl() { Clear(); }

    void Watch(const std::vector<std::string>& files) {
        // Folders and files watched before keep their notification and their last size and time, so
        // a change made between the previous look and now is still seen.
        std::vector<TFolder> kept;
        for (auto& [folder, names] : ByFolder(files)) {
            const auto old = std::find_if(FFolders.begin(), FFolders.end(), [&](const TFolder& f) { return f.Folder == folder; });
            TFolder f{folder, names, INVALID_HANDLE_VALUE, {}};
            if (old != FFolders.end()) {
                f.Handle = std::exchange(old->Handle, INVALID_HANDLE_VALUE);
                for (const auto& name : names)
                    if (old->Stamps.count(name) != 0) f.Stamps[name] = old->Stamps[name];
            } else {
                Arm(f);
            }
            for (const auto& name : names)
                if (f.Stamps.count(name) == 0) f.Stamps[name] = StampOf(folder / name);
            kept.push_back(std::move(f));
        }
        Clear();
        FFolders = std::move(kept);
    }

    bool Changed() {
        bool changed = false;
        for (TFolder& f : FFolders) {
            if (f.Handle == INVALID_HANDLE_VALUE) {
                Arm(f);
                if (f.Handle == INVALID_HANDLE_VALUE) continue;
            } else if (::WaitForSingleObject(f.Handle, 0) != WAIT_OBJECT_0) {
                continue;
            } else if (!::FindNextChangeNotification(f.Handle)) {
                ::FindCloseChangeNotification(f.Handle);
                f.Handle = INVALID_HANDLE_VALUE;
            }
            for (auto& [name, stamp] : f.Stamps) {
                const TStamp now = StampOf(f.Folder / name);
                if (now != stamp) {
                    stamp = now;
                    changed = true;
                }
            }
        }
        return changed;
    }

    bool WaitForChange(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            if (Changed()) return true;
            std::vector<HANDLE> handles;
            for (const TFolder& f : FFolders)
                if (f.Handle != INVALID_HANDLE_VALUE) handles.push_back(f.Handle);
            // Missing folders are looked for again every half second.
            std::int64_t wait = timeoutMs < 0 ? 500 : std::min<std::int64_t>(MsUntil(deadline), 500);
            if (timeoutMs >= 0 && MsUntil(deadline) == 0) return false;
            if (handles.empty()) {
                ::Sleep(static_cast<DWORD>(wait));
            } else {
                ::WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS)),
                                         handles.data(), FALSE, static_cast<DWORD>(wait));
            }
        }
    }

private:
    struct TStamp {
        bool Exists = false;
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Time{};
        bool operator!=(const TStamp& o) const { return Exists != o.Exists || Size != o.Size || Time != o.Time; }
    };
    struct TFolder {
        std::filesystem::path Folder;
        std::set<std::filesystem::path> Names;
        HANDLE Handle;
        std::map<std::filesystem::path, TStamp> Stamps;
    };

    static TStamp StampOf(const std::filesystem::path& path) {
        std::error_code error;
        TStamp s;
        s.Exists = std::filesystem::is_regular_file(path, error);
        if (!s.Exists) return s;
        s.Size = std::filesystem::file_size(path, error);
        s.Time = std::filesystem::last_write_time(path, error);
        return s;
    }
    static void Arm(TFolder& f) {
        f.Handle = ::FindFirstChangeNotificationW(
            f.Folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
    }
    void Clear() {
        for (TFolder& f : FFolders)
            if (f.Handle != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(f.Handle);
        FFolders.clear();
    }

    std::vector<TFolder> FFolders;
};

#else

// One inotify instance; a watch per folder, and the names that matter in each.
class TFileChangeMonitor::TImpl {
public:
    TImpl() : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~TImpl() {
        if (FFd >= 0) ::close(FFd);
    }

    void Watch(const std::vector<std::string>& files) {
        // Folders watched before keep their watch and the events it has queued, which are told apart
        // by the new names when they are read: a change made between the previous look and now is
        // still seen.
        const auto wanted = ByFolder(files);
        for (auto it = FWatches.begin(); it != FWatches.end();) {
            if (wanted.count(it->second) == 0) {
                ::inotify_rm_watch(FFd, it->first);
                it = FWatches.erase(it);
            } else {
                ++it;
            }
        }
        FNames = wanted;
        FMissing.clear();
        for (const auto& [folder, names] : wanted) {
            const bool watched = std::any_of(FWatches.begin(), FWatches.end(), [&](const auto& w) { return w.second == folder; });
            if (!watched && !Arm(folder)) FMissing.insert(folder);
        }
    }

    bool Changed() {
        bool changed = Drain();
        // A folder that was missing (or went away) is watched again once it is there: its files
        // are new then.
        for (auto it = FMissing.begin(); it != FMissing.end();) {
            if (Arm(*it)) {
                changed = true;
                it = FMissing.erase(it);
            } else {
                ++it;
            }
        }
        return changed;
    }

    bool WaitForChange(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            if (Changed()) return true;
            if (timeoutMs >= 0 && MsUntil(deadline) == 0) return false;
            // Missing folders are looked for again every half second.
            const std::int64_t wait = timeoutMs < 0 ? 500 : std::min<std::int64_t>(MsUntil(deadline), 500);
            pollfd fd{FFd, POLLIN, 0};
            ::poll(&fd, FFd >= 0 ? 1 : 0, static_cast<int>(wait));
        }
    }

private:
    static constexpr std::uint32_t Events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

    bool Arm(const std::filesystem::path& folder) {
        if (FFd < 0) return false;
        const int wd = ::inotify_add_watch(FFd, folder.c_str(), Events | IN_ONLYDIR);
        if (wd < 0) return false;
        FWatches[wd] = folder;
        return true;
    }

    // Reads every queued event; true when one is about a watched file or folder.
    bool Drain() {
        if (FFd < 0) return false;
        bool changed = false;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(FFd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if ((e->mask & IN_Q_OVERFLOW) != 0) {
                    changed = true;  // events were lost: any of them may have been ours
                    continue;
                }
                const auto watch = FWatches.find(e->wd);
                if (watch == FWatches.end()) continue;
                if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                    // The folder itself went (or moved away): its files are gone from where they
                    // were, and the folder is looked for again.
                    ::inotify_rm_watch(FFd, watch->first);
                    FMissing.insert(watch->second);
                    FWatches.erase(watch);
                    changed = true;
                    continue;
                }
                if ((e->mask & IN_IGNORED) != 0) {
                    FMissing.insert(watch->second);
                    FWatches.erase(watch);
                    changed = true;
                    continue;
                }
                if (e->len == 0) continue;
                const auto names = FNames.find(watch->second);
                if (names != FNames.end() && names->second.count(std::filesystem::path(e->name)) != 0) changed = true;
            }
        }
        return changed;
    }

    int FFd;
    std::map<int, std::filesystem::path> FWatches;
    std::map<std::filesystem::path, std::set<std::filesystem::path>> FNames;
    std::set<std::filesystem::path> FMissing;
};

#endif

TFileChangeMonitor::TFileChangeMonitor() : FImpl(std::make_unique<TImpl>()) {}
TFileChangeMonitor::~TFileChangeMonitor() = default;

void TFileChangeMonitor::Watch(const std::vector<std::string>& files) { FImpl->Watch(files); }
bool TFileChangeMonitor::Changed() { return FImpl->Changed(); }
bool TFileChangeMonitor::WaitForChange(int timeoutMs) { return FImpl->WaitForChange(timeoutMs); }

}  // namespace Kestrova
