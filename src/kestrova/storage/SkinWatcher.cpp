// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinWatcher.h>

#include <filesystem>

#include <kestrova/storage/FileChangeMonitor.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinFolder.h>
#include <kestrova/ui/Timer.h>

namespace Kestrova {

// Keeps a skin library in step with its files by polling. The timer calls CheckForChanges, which
// asks the monitor and runs Reload if something changed. Reload loads the skin, remembers which
// files the load reported, watches those and then calls OnReload. The timer starts disabled;
// activating the watcher, or changing the path while it is active, reloads at once.
TSkinWatcher::TSkinWatcher(Platform::TComponent* owner)
    : TComponent(owner), FTimer(Create<Platform::TTimer>()), FMonitor(std::make_unique<TFileChangeMonitor>()) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](Platform::TObject*) { CheckForChanges(); };
}

TSkinWatcher::~TSkinWatcher() = default;

void TSkinWatcher::SetLibrary(TKestrovaLib* value) {
    if (FLibrary == value) return;
    if (FLibrary != nullptr) FLibrary->RemoveFreeNotification(this);
    FLibrary = value;
    if (FLibrary != nullptr) FLibrary->FreeNotification(this);
}

void TSkinWatcher::SetSkinPath(const std::string& value) {
    if (FSkinPath == value) return;
    FSkinPath = value;
    // The old list belongs to the previous path; once it is empty, Reload starts from FirstFiles.
    FFiles.clear();
    if (FActive) Reload();
}

void TSkinWatcher::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    FTimer->SetEnabled(value);
    if (value) Reload();
}

std::uint32_t TSkinWatcher::Interval() const { return FTimer->Interval(); }

void TSkinWatcher::SetInterval(std::uint32_t value) { FTimer->SetInterval(value); }

std::vector<std::string> TSkinWatcher::FirstFiles() const {
    std::error_code error;
    // Building the path from char8_t makes it read as UTF-8 whatever the system's narrow encoding
    // is.
    const std::filesystem::path path(std::u8string(FSkinPath.begin(), FSkinPath.end()));
    // With the error argument a missing path yields false instead of an exception, and the path
    // itself is watched.
    if (std::filesystem::is_directory(path, error)) return {SkinSourcePath(FSkinPath)};
    return {FSkinPath};
}

TSkinLoadResult TSkinWatcher::Reload() {
    // The folders are watched before anything is read, so that a change made while the skin is
    // being read is seen at the next look and loaded then.
    FMonitor->Watch(FFiles.empty() ? FirstFiles() : FFiles);
    TSkinLoadResult result;
    if (FLibrary == nullptr) {
        result = TSkinLoadResult{TSkinLoadStatus::FileMissing, FSkinPath + ": no skin library to load it into", {}};
    } else {
        result = ReloadSkin(*FLibrary, FSkinPath);
    }
    // A load that reports no files still leaves something to watch, so a skin that appears later
    // can be picked up.
    FFiles = result.Files.empty() ? FirstFiles() : result.Files;
    FMonitor->Watch(FFiles);
    if (OnReload) OnReload(this, result);
    return result;
}

bool TSkinWatcher::CheckForChanges() {
    if (!FMonitor->Changed()) return false;
    Reload();
    return true;
}

void TSkinWatcher::Notification(Platform::TComponent* component, Platform::TOperation operation) {
    TComponent::Notification(component, operation);
    // Clearing the pointer makes later reloads report FileMissing instead of using a destroyed
    // library.
    if (operation == Platform::opRemove && component == FLibrary) FLibrary = nullptr;
}

}  // namespace Kestrova
