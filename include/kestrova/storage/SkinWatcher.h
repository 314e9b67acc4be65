// SPDX-License-Identifier: MIT
/// \class Kestrova::TSkinWatcher
/// TSkinWatcher: keeps a skin library loaded from a skin file or skin folder while its author edits
/// it. When a file the skin was read from changes (a skin folder's skin.txt or one of its pictures,
/// or the container file), the skin is loaded again with ReloadSkin, so every skinned form using
/// the library shows the change; a state that cannot be used is reported through OnReload and leaves
/// the last good skin in place. The files are watched with the system's change notification (inotify
/// on Linux, change notifications on Windows), looked at from a timer of the message loop: no thread,
/// and nothing added to the window system's wait.
///
/// The watcher is a component owned by its owner and destroyed with it; it owns its timer and does
/// not own the library. Used from the application's thread, whose message loop runs the timer.
/// Defects of the skin are reported through OnReload, not thrown.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/core/Component.h>
#include <kestrova/storage/SkinLoad.h>

namespace Kestrova {

namespace Platform {
class TTimer;
}

class TKestrovaLib;
class TFileChangeMonitor;

/// \class Kestrova::TSkinWatcher
/// TSkinWatcher: keeps a skin library loaded from a skin file or skin folder while its author edits
/// it. When a file the skin was read from changes (a skin folder's skin.txt or one of its pictures,
/// or the container file), the skin is loaded again with ReloadSkin, so every skinned form using
/// the library shows the change; a state that cannot be used is reported through OnReload and leaves
/// the last good skin in place. The files are watched with the system's change notification (inotify
/// on Linux, change notifications on Windows), looked at from a timer of the message loop: no thread,
/// and nothing added to the window system's wait.
///
/// A component of the thread that runs the message loop; it owns its timer and change monitor, not
/// the library.
class KESTROVA_API TSkinWatcher : public Platform::TComponent {
public:
    /// An inactive watcher owned by owner, with no library and no skin path, looking every 200
    /// milliseconds once active.
    explicit TSkinWatcher(Platform::TComponent* owner);
    /// Stops watching; the library keeps what it holds.
    ~TSkinWatcher() override;

    /// The library the skin is loaded into (not owned; cleared when it is destroyed).
    TKestrovaLib* Library() const { return FLibrary; }
    /// Sets the library (null: none); the watcher is told when it is destroyed first. Loads nothing
    /// by itself.
    void SetLibrary(TKestrovaLib* value);
    /// The skin: a container file or a skin folder, as LoadSkin takes it.
    const std::string& SkinPath() const { return FSkinPath; }
    /// Sets the skin; a changed path forgets the files watched and, while active, loads it at once
    /// (Reload).
    void SetSkinPath(const std::string& value);
    /// Watching on: the skin is loaded at once (Reload), then again after every change. Off: the
    /// files are left alone and the library keeps what it holds.
    bool Active() const { return FActive; }
    /// Turns watching on (loading the skin at once) or off, by the rules of Active.
    void SetActive(bool value);
    /// How often, in milliseconds, the timer looks for changes (200 unless set).
    std::uint32_t Interval() const;
    /// Sets how often, in milliseconds, the timer looks for changes.
    void SetInterval(std::uint32_t value);

    /// Loads the skin now (ReloadSkin: a failure keeps the library as it was), watches the files it
    /// was read from, and reports the result through OnReload. Without a library the result is
    /// FileMissing and nothing is loaded. Passes on what OnReload throws.
    TSkinLoadResult Reload();
    /// Reloads when a watched file changed since the last look; true when it did. The timer calls it.
    bool CheckForChanges();
    /// The files watched, as the last load read them.
    const std::vector<std::string>& WatchedFiles() const { return FFiles; }

    /// After every load: the result names the file and the defect when the skin could not be used.
    /// Raised on the application's thread, by Reload.
    std::function<void(Platform::TObject* sender, const TSkinLoadResult& result)> OnReload;

protected:
    void Notification(Platform::TComponent* component, Platform::TOperation operation) override;

private:
    // The files of the skin before anything is read: the container, or the folder's skin.txt.
    std::vector<std::string> FirstFiles() const;

    TKestrovaLib* FLibrary = nullptr;
    std::string FSkinPath;
    bool FActive = false;
    Platform::TTimer* FTimer = nullptr;  // owned, as a component
    std::unique_ptr<TFileChangeMonitor> FMonitor;
    std::vector<std::string> FFiles;
};

}  // namespace Kestrova
