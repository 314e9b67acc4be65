// SPDX-License-Identifier: MIT
#include "tools/kvs/OutputFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tools/kvs/Commands.h"

namespace Kestrova::Kvs {

namespace {

// Writes output files so that a failure before the rename leaves an existing file as it was: the
// bytes go to a temporary in the same folder, which is then renamed over the target.
// OpenOutputFolder returns the folder object for the platform, TFileBatch collects temporaries
// through it and renames them together in Commit, and WriteOutputFile does this for one path or
// writes to standard output. On POSIX systems a static table of live temporaries is shared with a
// signal handler, and changes to it are made with those signals blocked. A batch must be destroyed
// before its folder, since its destructor removes leftovers through it.
std::filesystem::path PathOf(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

#ifndef _WIN32
// The temporaries a signal handler removes. A handler may only touch what it can find without
// allocating, so their folder descriptors and names are kept in static storage while they exist.
constexpr int MaxTemporaries = 64;
// One temporary the handler may have to remove. FolderFd and Name mean something only while Used
// is nonzero; the descriptor is borrowed from a TPosixFolder, which has to stay open that long.
struct TSignalTemp {
    volatile sig_atomic_t Used = 0;
    int FolderFd = -1;
    char Name[256] = {};
};
TSignalTemp SignalTemps[MaxTemporaries];
// The same list is handled and blocked: a signal that was handled but not blocked could interrupt
// a change to the table.
constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
bool HandlersInstalled = false;

// Uses only calls allowed in a signal handler. The signal is blocked while its own handler runs,
// so the raised one is delivered on return, with the default action restored, and the parent
// process sees that the signal ended the program.
extern "C" void RemoveTemporariesAndDie(int sig) {
    for (TSignalTemp& t : SignalTemps)
        if (t.Used != 0) ::unlinkat(t.FolderFd, t.Name, 0);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Signals are held off while the table changes, so that no moment leaves a temporary unknown.
class TSignalHold {
public:
    // Saves the previous mask, which the destructor puts back, so signals the caller had already
    // blocked stay blocked. A signal arriving meanwhile is held pending until then.
    TSignalHold() {
        sigset_t block;
        sigemptyset(&block);
        for (int sig : CleanupSignals) sigaddset(&block, sig);
        ::sigprocmask(SIG_BLOCK, &block, &FPrevious);
    }
    ~TSignalHold() { ::sigprocmask(SIG_SETMASK, &FPrevious, nullptr); }
    TSignalHold(const TSignalHold&) = delete;
    TSignalHold& operator=(const TSignalHold&) = delete;

private:
    sigset_t FPrevious;
};

// Called from WriteTemporary under a TSignalHold, so a command that writes no file keeps its
// signal handling unchanged.
void InstallHandlers() {
    if (HandlersInstalled) return;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : CleanupSignals) ::sigaction(sig, &action, nullptr);
    HandlersInstalled = true;
}

// Needs a TSignalHold in the caller. Both descriptor and name must match, because two open folders
// can hold temporaries of the same name. A name that is not in the table changes nothing.
void Forget(int folderFd, const std::string& name) {
    for (TSignalTemp& t : SignalTemps) {
        if (t.Used != 0 && t.FolderFd == folderFd && name == t.Name) t.Used = 0;
    }
}

// The folder opened once: every name is looked up and written relative to its descriptor, so a
// symbolic link in the folder's path changing meanwhile cannot send a file elsewhere, and names
// never hold a '/' (the callers' names are single path components).
class TPosixFolder final : public TOutputFolder {
public:
    // Takes ownership of fd, which the destructor closes.
    TPosixFolder(std::string path, int fd) : FPath(std::move(path)), FFd(fd) {}
    ~TPosixFolder() override { ::close(FFd); }

    // With the current folder, messages read "a.png" rather than "./a.png".
    std::string Prefix() const override { return FPath == "." ? std::string() : FPath + "/"; }

    TKind Examine(const std::string& name) override {
        struct stat st {};
        // The link itself is examined, not its target, so that callers can tell a link from a
        // regular file.
        if (::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only a name that does not exist counts as missing; other failures, such as denied
            // access, are raised rather than taken for a free name.
            if (errno == ENOENT) return TKind::Missing;
            throw EKvsError(Prefix() + name + ": cannot examine: " + std::strerror(errno));
        }
        if (S_ISLNK(st.st_mode)) return TKind::SymbolicLink;
        if (S_ISDIR(st.st_mode)) return TKind::Folder;
        if (S_ISREG(st.st_mode)) return TKind::Regular;
        return TKind::Other;
    }

    // Returns the name of a finished temporary, which the caller must pass to Rename or Remove.
    // Errors name the target, since the temporary's name would tell the user nothing.
    std::string WriteTemporary(const std::string& name, std::span<const std::uint8_t> bytes) override {
        const std::string target = Prefix() + name;
        // The permissions of the file replaced, else those of a new file under the umask.
        mode_t mode = 0;
        struct stat st {};
        if (::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            mode = st.st_mode & 07777;
        } else {
            // The umask can be read only by setting it, so it is put back at once. With a umask of
            // 022 a new file gets 0666 & ~022 = 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        std::string temporary;
        int fd = -1;
        {
            // Held from the search for a slot until Used is set, so a signal cannot arrive between
            // creating the file and recording it. The slot is found first, so a full table fails
            // before a file exists.
            TSignalHold hold;
            InstallHandlers();
            TSignalTemp* slot = nullptr;
            for (TSignalTemp& t : SignalTemps) {
                if (t.Used == 0) {
                    slot = &t;
                    break;
                }
            }
            if (slot == nullptr) throw EKvsError(target + ": too many files written at once");
            // Short names fit the table whatever the target's length.
            for (unsigned n = 0; n < 1000 && fd < 0; ++n) {
                temporary = ".kvs-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
                // O_EXCL makes an existing name fail with EEXIST, the one error that tries the
                // next number. Mode 0600 keeps the contents private until fchmod sets the final
                // permissions.
                fd = ::openat(FFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) throw EKvsError(target + ": cannot create a temporary file beside it: " + std::strerror(errno));
            slot->FolderFd = FFd;
            std::memcpy(slot->Name, temporary.c_str(), temporary.size() + 1);
            // Set last, so that a slot in use has its descriptor and name filled in.
            slot->Used = 1;
        }
        int error = 0;
        std::size_t done = 0;
        while (done < bytes.size() && error == 0) {
            // A write may take only part of the bytes, and the loop continues from there. An
            // interrupted call (EINTR) matches none of the branches and is simply repeated; a
            // result of 0 becomes EIO, as the loop might otherwise not end.
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR) {
                error = errno;
            } else if (n == 0) {
                error = EIO;
            }
        }
        // fchmod is not subject to the umask, which is why the mask was applied by hand above.
        if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on an incomplete file. EINVAL means that the file does not support syncing and is let
        // pass.
        if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
        // Closing can report a delayed write error, so it counts too, but the first error is the
        // one kept.
        if (::close(fd) != 0 && error == 0) error = errno;
        if (error != 0) {
            Remove(temporary);
            // EFBIG is the file-size limit (the signal it would raise is ignored), ENOSPC a full disk.
            throw EKvsError(target + ": cannot write: " + std::strerror(error) + " (the file is left as it was)");
        }
        return temporary;
    }

    // Replaces the target in one step within the folder. If it fails, the temporary stays recorded
    // and is left for the caller to remove. A signal between the rename and Forget finds the old
    // name gone and removes nothing.
    void Rename(const std::string& temporary, const std::string& name) override {
        if (::renameat(FFd, temporary.c_str(), FFd, name.c_str()) != 0) {
            throw EKvsError(Prefix() + name + ": cannot rename the new file into place: " + std::strerror(errno));
        }
        TSignalHold hold;
        Forget(FFd, temporary);
    }

    // Failures are ignored because this runs in destructors and while errors are handled. The file
    // is unlinked before its slot is freed, so a signal in between still knows of it.
    void Remove(const std::string& name) noexcept override {
        ::unlinkat(FFd, name.c_str(), 0);
        TSignalHold hold;
        Forget(FFd, name);
    }

    void RemoveIfEmpty() noexcept override {
        // rmdir refuses a folder that still has entries, and that refusal is the test for
        // emptiness.
        if (FPath != ".") ::rmdir(FPath.c_str());
    }

private:
    std::string FPath;
    int FFd = -1;
};
#else
// Windows: names are joined to the folder's path; replacing a name is MoveFileEx's, through
// std::filesystem::rename. A process ended from outside may leave a temporary behind.
class TWindowsFolder final : public TOutputFolder {
public:
    explicit TWindowsFolder(std::string path) : FPath(std::move(path)) {}

    std::string Prefix() const override { return FPath == "." ? std::string() : FPath + "/"; }

    TKind Examine(const std::string& name) override {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(PathOf(Prefix() + name), error);
        // The type is looked at before the error code, since a missing file may set both.
        switch (status.type()) {
            case std::filesystem::file_type::not_found: return TKind::Missing;
            case std::filesystem::file_type::regular: return TKind::Regular;
            case std::filesystem::file_type::symlink: return TKind::SymbolicLink;
            case std::filesystem::file_type::directory: return TKind::Folder;
            default: break;
        }
        if (error) throw EKvsError(Prefix() + name + ": cannot examine: " + error.message());
        return TKind::Other;
    }

    std::string WriteTemporary(const std::string& name, std::span<const std::uint8_t> bytes) override {
        const std::string target = Prefix() + name;
        for (unsigned n = 0; n < 1000; ++n) {
            const std::string temporary = name + ".tmp" + std::to_string(n);
            // _O_BINARY keeps 0x0A bytes from being expanded, and _O_EXCL refuses a name already
            // taken, upon which the next number is tried.
            const int fd = ::_wopen(PathOf(Prefix() + temporary).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                                    _S_IREAD | _S_IWRITE);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                break;
            }
            std::size_t done = 0;
            int error = 0;
            while (done < bytes.size() && error == 0) {
                // _write returns an int, so a chunk is at most 1 << 30 bytes, which an int can
                // hold; 2.5 GiB take at least three calls.
                const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
                const int w = ::_write(fd, bytes.data() + done, chunk);
                if (w > 0) done += static_cast<std::size_t>(w);
                else error = w < 0 ? errno : EIO;
            }
            // The file has to be closed before Remove, as Windows does not delete it while this
            // descriptor is open.
            if (::_close(fd) != 0 && error == 0) error = errno;
            if (error != 0) {
                Remove(temporary);
                throw EKvsError(target + ": cannot write: " + std::strerror(error) + " (the file is left as it was)");
            }
            return temporary;
        }
        throw EKvsError(target + ": cannot create a temporary file beside it: " + std::strerror(errno));
    }

    void Rename(const std::string& temporary, const std::string& name) override {
        std::error_code error;
        std::filesystem::rename(PathOf(Prefix() + temporary), PathOf(Prefix() + name), error);
        if (error) throw EKvsError(Prefix() + name + ": cannot rename the new file into place: " + error.message());
    }

    void Remove(const std::string& name) noexcept override {
        std::error_code error;
        std::filesystem::remove(PathOf(Prefix() + name), error);
    }

    void RemoveIfEmpty() noexcept override {
        std::error_code error;
        if (FPath != ".") std::filesystem::remove(PathOf(FPath), error);
    }

private:
    std::string FPath;
};
#endif

}  // namespace

// An empty path means the current folder. Links are followed here, so a link to a folder is
// accepted. The created flag becomes true only when this call made the folder, which tells the
// caller whether it is its own to remove.
std::unique_ptr<TOutputFolder> OpenOutputFolder(const std::string& path, bool create, bool* created) {
    if (created != nullptr) *created = false;
    const std::string folder = path.empty() ? std::string(".") : path;
    std::error_code error;
    const auto status = std::filesystem::status(PathOf(folder), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (!create) throw EKvsError(folder + ": no such folder");
        std::filesystem::create_directories(PathOf(folder), error);
        if (error) throw EKvsError(folder + ": cannot create the folder: " + error.message());
        if (created != nullptr) *created = true;
    } else if (status.type() != std::filesystem::file_type::directory) {
        throw EKvsError(folder + ": is not a folder");
    }
#ifndef _WIN32
    // O_DIRECTORY makes the open fail if the path has stopped being a folder since the check
    // above.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EKvsError(folder + ": cannot open the folder: " + std::strerror(errno));
    return std::make_unique<TPosixFolder>(folder, fd);
#else
    return std::make_unique<TWindowsFolder>(folder);
#endif
}

// Removes what was not renamed: Commit clears the name of each temporary it has moved, and an Add
// that failed left it empty.
TFileBatch::~TFileBatch() {
    for (const TPending& p : FPending)
        if (!p.Temporary.empty()) FFolder.Remove(p.Temporary);
}

// Nothing appears under the final name until Commit. A caller that must refuse symbolic links
// checks for them first, as WriteOutputFile does.
void TFileBatch::Add(const std::string& name, std::span<const std::uint8_t> bytes) {
    const TOutputFolder::TKind kind = FFolder.Examine(name);
    if (kind == TOutputFolder::TKind::Folder || kind == TOutputFolder::TKind::Other) {
        throw EKvsError(FFolder.Prefix() + name + ": is a folder or a special file; only regular files are replaced");
    }
    TPending pending{name, std::string(), kind != TOutputFolder::TKind::Missing};
    // The entry is stored before the file is written: if growing the vector failed afterwards, the
    // temporary would be in no list and the destructor would miss it.
    FPending.push_back(pending);
    FPending.back().Temporary = FFolder.WriteTemporary(name, bytes);
}

// If the third of three renames fails, where the first file was new and the second replaced one,
// the first is removed, the second keeps its new contents, and the destructor takes away the
// third's temporary.
void TFileBatch::Commit() {
    for (std::size_t i = 0; i < FPending.size(); ++i) {
        try {
            FFolder.Rename(FPending[i].Temporary, FPending[i].Name);
        } catch (...) {
            // Files this batch created are taken away again; files it replaced cannot be restored.
            for (std::size_t k = 0; k < i; ++k)
                if (!FPending[k].Existed) FFolder.Remove(FPending[k].Name);
            throw;
        }
        FPending[i].Temporary.clear();
    }
    FPending.clear();
}

// "out/a.png" gives "out" and "a.png", "a.png" gives "." and "a.png", and "out/" gives an empty
// name, which WriteOutputFile rejects. The u8string calls keep the text in UTF-8 on Windows as
// well.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::filesystem::path p = PathOf(path);
    const std::u8string f = p.parent_path().u8string();
    const std::u8string n = p.filename().u8string();
    folder = f.empty() ? std::string(".") : std::string(f.begin(), f.end());
    name = std::string(n.begin(), n.end());
}

void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
#ifdef _WIN32
        // Standard output is in text mode by default, which would turn every 0x0A into 0x0D 0x0A.
        ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
        std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        // The stream may fail without setting errno, and EIO then stands in so that the message
        // does not report success.
        if (!std::cout) throw EKvsError(std::string("standard output: cannot write: ") + std::strerror(errno != 0 ? errno : EIO));
        return;
    }
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (name.empty() || name == "." || name == "..") throw EKvsError(path + ": names a folder, not a file");
    // The folder is not created here: a mistyped path is an error rather than a new folder.
    std::unique_ptr<TOutputFolder> out = OpenOutputFolder(folder, false);
    const TOutputFolder::TKind kind = out->Examine(name);
    if (kind == TOutputFolder::TKind::SymbolicLink) throw EKvsError(path + ": is a symbolic link; kvs writes only regular files");
    if (kind != TOutputFolder::TKind::Missing && kind != TOutputFolder::TKind::Regular)
        throw EKvsError(path + ": is not a regular file; kvs replaces only regular files");
    // Declared after the folder and so destroyed before it, while the folder can still remove a
    // leftover temporary.
    TFileBatch batch(*out);
    batch.Add(name, bytes);
    batch.Commit();
}

}  // namespace Kestrova::Kvs
