// kvs pack DIR -o FILE: builds a container from DIR/skin.txt and the PNG files it names.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/KestrovaFS.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/SkinSource.h"

namespace Kestrova::Kvs {

namespace {

std::string ReadText(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) throw EKvsError(path + ": cannot open: " + std::strerror(errno));
    std::string text;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) text.append(block, n);
    if (std::ferror(in.get())) throw EKvsError(path + ": cannot read");
    return text;
}

#ifdef _WIN32
// Replaces only what pack may replace: nothing, or a regular file.
void CheckTarget(const std::string& target) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(std::filesystem::path(std::u8string(target.begin(), target.end())), error);
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (error) throw EKvsError(target + ": cannot examine the target: " + error.message());
    if (status.type() == std::filesystem::file_type::symlink)
        throw EKvsError(target + ": is a symbolic link; pack writes only regular files");
    if (status.type() != std::filesystem::file_type::regular)
        throw EKvsError(target + ": is not a regular file; pack replaces only regular files");
}

// A temporary file beside the target, removed unless it was renamed into place (a process ended
// from outside may leave it behind: Windows has no termination signals to catch).
class TTempFile {
public:
    explicit TTempFile(const std::string& target) {
        for (unsigned n = 0; n < 1000 && FPath.empty(); ++n) {
            const std::string candidate = target + ".tmp" + std::to_string(n);
            // Exclusive creation fails when the file exists, so no other file is taken over.
            const int fd = ::_open(candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
            if (fd < 0) continue;
            ::_close(fd);
            FPath = candidate;
        }
        if (FPath.empty()) throw EKvsError(target + ": cannot create a temporary file: " + std::strerror(errno));
    }
    ~TTempFile() {
        if (!FPath.empty()) std::remove(FPath.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const std::string& Path() const { return FPath; }
    void RenameTo(const std::string& target) {
        // Replaces an existing target in one step (MoveFileEx with replacing), unlike std::rename here.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(std::u8string(FPath.begin(), FPath.end())),
                                std::filesystem::path(std::u8string(target.begin(), target.end())), error);
        if (error) throw EKvsError(target + ": cannot rename the packed file into place: " + error.message());
        FPath.clear();
    }

private:
    std::string FPath;
};
#else
// The temporary file a signal handler removes: a signal can reach the process only through state it
// can find without allocating, so this one path is kept in static storage while a pack runs.
char SignalTempPath[4096];
constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void RemoveTempAndDie(int sig) {
    if (SignalTempPath[0] != '\0') ::unlink(SignalTempPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Replaces only what pack may replace: nothing, or a regular file. A device, a folder or a symbolic
// link (whose target would be replaced by a regular file) is refused.
void CheckTarget(const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        throw EKvsError(target + ": cannot examine the target: " + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) throw EKvsError(target + ": is a symbolic link; pack writes only regular files");
    if (!S_ISREG(st.st_mode)) throw EKvsError(target + ": is not a regular file; pack replaces only regular files");
}

// A temporary file beside the target, removed unless it was renamed into place, also when the
// process is ended by one of the usual termination signals.
class TTempFile {
public:
    explicit TTempFile(const std::string& target) {
        std::string pattern = target + ".XXXXXX";
        if (pattern.size() >= sizeof SignalTempPath) throw EKvsError(target + ": the path is too long");
        // Signals are held off until the handler knows the path, so no moment leaves the file behind.
        sigset_t block, previous;
        sigemptyset(&block);
        for (int sig : CleanupSignals) sigaddset(&block, sig);
        ::sigprocmask(SIG_BLOCK, &block, &previous);
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            const int error = errno;
            ::sigprocmask(SIG_SETMASK, &previous, nullptr);
            throw EKvsError(target + ": cannot create a temporary file: " + std::strerror(error));
        }
        std::memcpy(SignalTempPath, pattern.c_str(), pattern.size() + 1);
        struct sigaction action {};
        action.sa_handler = RemoveTempAndDie;
        sigemptyset(&action.sa_mask);
        for (int sig : CleanupSignals) ::sigaction(sig, &action, nullptr);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        FPath = pattern;
    }
    ~TTempFile() {
        if (!FPath.empty()) std::remove(FPath.c_str());
        Forget();
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const std::string& Path() const { return FPath; }
    void RenameTo(const std::string& target) {
        if (std::rename(FPath.c_str(), target.c_str()) != 0) {
            throw EKvsError(target + ": cannot rename the packed file into place: " + std::strerror(errno));
        }
        FPath.clear();
        Forget();
    }

private:
    static void Forget() {
        for (int sig : CleanupSignals) ::signal(sig, SIG_DFL);
        SignalTempPath[0] = '\0';
    }

    std::string FPath;
};
#endif

}  // namespace

int RunPack(TArgs args) {
    if (args.size() != 3 || args[1] != "-o") throw EUsageError("pack needs DIR -o FILE");
    const std::string dir = args[0];
    const std::string target = args[2];
    const std::string sourceName = (std::filesystem::path(dir) / "skin.txt").string();
    const std::vector<TSourceEntry> entries = ParseSkinSource(ReadText(sourceName), sourceName);
    CheckTarget(target);

    TTempFile temp(target);
    {
        TKestrovaFS fs(temp.Path(), false);
        for (const TSourceEntry& e : entries) {
            const std::string where = sourceName + ":" + std::to_string(e.Line) + ": ";
            try {
                switch (e.Kind) {
                    case skImage: {
                        auto image = std::make_unique<Platform::TPNGObject>();
                        const std::string png = (std::filesystem::path(dir) / e.File).string();
                        try {
                            image->LoadFromFile(png);
                        } catch (const std::exception& err) {
                            throw EKvsError(err.what());
                        }
                        fs.AddImage(e.Name, std::move(image));
                        break;
                    }
                    case skValue: fs.AddInteger(e.Name, static_cast<std::int32_t>(e.Value)); break;
                    case skText: fs.AddString(e.Name, e.Text); break;
                    case skFont:
                        fs.AddFont(e.Name, e.Text, e.Size, e.Value, FlagsToFontStyle(e.Style));
                        break;
                }
            } catch (const std::exception& err) {
                throw EKvsError(where + err.what());
            }
        }
        fs.Commit();
    }
    temp.RenameTo(target);
    return 0;
}

}  // namespace Kestrova::Kvs
