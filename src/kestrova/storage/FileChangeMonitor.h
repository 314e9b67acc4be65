// SPDX-License-Identifier: MIT
// TFileChangeMonitor: tells whether files changed (written and closed, replaced by a rename, renamed
// away or removed) since it last looked, without waiting and without a thread. It watches the
// folders that hold the files through the system's change notification (inotify on Linux,
// FindFirstChangeNotification on Windows) and tells the files' changes from those of other files in
// the same folders (by name on Linux, by size and time on Windows), so that a program writing its
// output beside a watched file does not wake itself.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestrova {

class KESTROVA_API TFileChangeMonitor {
public:
    TFileChangeMonitor();
    ~TFileChangeMonitor();
    TFileChangeMonitor(const TFileChangeMonitor&) = delete;
    TFileChangeMonitor& operator=(const TFileChangeMonitor&) = delete;

    // Watches exactly these files from now on; a file may be missing (its creation is a change),
    // and a folder that is missing is looked for again at every Changed.
    void Watch(const std::vector<std::string>& files);
    // Whether a watched file changed since the last call (or since Watch); never waits.
    bool Changed();
    // Waits up to timeoutMs milliseconds for a change (-1: without a limit); true when one came.
    bool WaitForChange(int timeoutMs);

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace Kestrova
