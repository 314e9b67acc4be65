// SPDX-License-Identifier: MIT
#include <kestrova/core/RegularFile.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Kestrova::Platform {

namespace {

#ifdef _WIN32
// Opens a path as a regular file, refuses other kinds with EFileReadError and serves bounded reads
// from the descriptor. The constructor stores the size once in FSize, and Read and ReadAll take
// their limits from it, so later growth of the file is not seen. On POSIX systems the kind is
// checked on the open descriptor, on Windows by path before the open. PathKind and
// DescribeFileType open nothing: the first looks at a link itself, the second, outside Windows, at
// its target.
std::filesystem::path NativePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
#endif

#ifndef _WIN32
// Windows opens only what it can read as a file, so only the other systems name the kind.
std::string TypeWords(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
#ifdef S_ISFIFO
    if (S_ISFIFO(mode)) return "a FIFO";
#endif
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return "a socket";
#endif
#ifdef S_ISCHR
    if (S_ISCHR(mode)) return "a character device";
#endif
#ifdef S_ISBLK
    if (S_ISBLK(mode)) return "a block device";
#endif
    return "not a regular file";
}
#endif

}  // namespace

// A throw from a constructor skips the destructor, so each failure after the open closes the
// descriptor itself.
TRegularFile::TRegularFile(const std::string& path) : FPath(path) {
#ifdef _WIN32
    // Windows has no FIFOs in the file system; the type is examined before the open all the same.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(NativePath(path), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw EFileReadError(path + ": cannot open: No such file or directory");
    }
    if (status.type() == std::filesystem::file_type::directory) throw EFileReadError(path + ": is a folder, not a file");
    // A failed status query leaves a type other than regular, so it is refused here as well.
    if (status.type() != std::filesystem::file_type::regular) throw EFileReadError(path + ": is not a regular file");
    // Binary mode matters: text mode would turn CR LF into LF and stop at a 0x1A byte, and the
    // bytes read would no longer match the size.
    FFd = ::_wopen(NativePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (FFd < 0) throw EFileReadError(path + ": cannot open: " + std::strerror(errno));
    struct _stat64 st {};
    if (::_fstat64(FFd, &st) != 0) {
        const int e = errno;
        ::_close(FFd);
        throw EFileReadError(path + ": cannot examine: " + std::strerror(e));
    }
#else
    FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FFd < 0) throw EFileReadError(path + ": cannot open: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(FFd, &st) != 0) {
        // The close may overwrite errno, so it is kept first for the message.
        const int e = errno;
        ::close(FFd);
        throw EFileReadError(path + ": cannot examine: " + std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(FFd);
        const std::string type = TypeWords(st.st_mode);
        throw EFileReadError(path + ": is " + type + ", not a regular file; only regular files are read");
    }
#endif
    FSize = static_cast<std::uint64_t>(st.st_size);
}

TRegularFile::~TRegularFile() {
#ifdef _WIN32
    if (FFd >= 0) ::_close(FFd);
#else
    if (FFd >= 0) ::close(FFd);
#endif
}

std::vector<std::uint8_t> TRegularFile::Read(std::uint64_t pos, std::size_t length) {
    if (pos >= FSize) return {};
    // The test above keeps FSize - pos from wrapping. With FSize 100, pos 90 and length 50 this
    // leaves 10 bytes, so the buffer is never larger than what the file held.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, FSize - pos));
    std::vector<std::uint8_t> bytes(length);
    std::size_t done = 0;
    // One call may deliver fewer bytes than asked, so the loop goes on from done until the range
    // is full or the file ends.
    while (done < length) {
#ifdef _WIN32
        if (::_lseeki64(FFd, static_cast<long long>(pos + done), SEEK_SET) < 0) break;
        // The count is capped at 2^30 because _read returns an int, which could not hold a larger
        // result.
        const int n = ::_read(FFd, bytes.data() + done, static_cast<unsigned>(std::min<std::size_t>(length - done, 1u << 30)));
#else
        // pread takes its own offset and leaves the descriptor's position alone, so no seek is
        // needed.
        const ssize_t n = ::pread(FFd, bytes.data() + done, length - done, static_cast<off_t>(pos + done));
        // A signal arrived before any byte was read; the same range is asked for again.
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n < 0) throw EFileReadError(FPath + ": cannot read: " + std::strerror(errno));
        if (n == 0) break;  // the file became shorter since it was opened
        done += static_cast<std::size_t>(n);
    }
    // Drops the zero-filled tail when the reads ended early.
    bytes.resize(done);
    return bytes;
}

std::vector<std::uint8_t> TRegularFile::ReadAll(std::uint64_t maxBytes, const std::string& what) {
    if (FSize > maxBytes) {
        throw EFileReadError(FPath + ": " + std::to_string(FSize) + " bytes; " + what + " may have at most " +
                             std::to_string(maxBytes));
    }
    return Read(0, static_cast<std::size_t>(FSize));
}

TPathKind PathKind(const std::string& path) {
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(NativePath(path), error);
    switch (status.type()) {
        case std::filesystem::file_type::not_found: return TPathKind::Missing;
        case std::filesystem::file_type::regular: return TPathKind::Regular;
        case std::filesystem::file_type::directory: return TPathKind::Folder;
        case std::filesystem::file_type::symlink: return TPathKind::SymbolicLink;
        default: return error ? TPathKind::Missing : TPathKind::Other;
    }
#else
    struct stat st {};
    // Any failure counts as Missing, for example a folder on the way that may not be searched.
    if (::lstat(path.c_str(), &st) != 0) return TPathKind::Missing;
    if (S_ISREG(st.st_mode)) return TPathKind::Regular;
    if (S_ISDIR(st.st_mode)) return TPathKind::Folder;
    if (S_ISLNK(st.st_mode)) return TPathKind::SymbolicLink;
    return TPathKind::Other;
#endif
}

std::string DescribeFileType(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return "not a regular file";
#else
    struct stat st {};
    // stat follows links, so a link whose target is gone is reported as missing.
    if (::stat(path.c_str(), &st) != 0) return "missing";
    return TypeWords(st.st_mode);
#endif
}

}  // namespace Kestrova::Platform
