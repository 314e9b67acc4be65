// SPDX-License-Identifier: MIT
// TRegularFile: a file from outside (a skin, its skin.txt, a picture) opened for reading with the care
// such files need. Only regular files are read: the open does not wait (a FIFO in the file's place
// cannot hold it), the file's type is examined on the open file before anything is read from it (a
// folder, FIFO or device is refused, so /dev/zero is never read), and reads never pass the size the
// file had when it was opened, nor a limit the caller gives.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestrova::Platform {

// A file that cannot be read: the message names the file and the defect.
class KESTROVA_API EFileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KESTROVA_API TRegularFile {
public:
    // Opens path for reading; raises EFileReadError when it is missing, unreadable or not a
    // regular file.
    explicit TRegularFile(const std::string& path);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // The size when opened.
    std::uint64_t Size() const { return FSize; }
    const std::string& Path() const { return FPath; }
    // Up to length bytes from pos, fewer where the file (as opened) ends.
    std::vector<std::uint8_t> Read(std::uint64_t pos, std::size_t length);
    // The whole file; one larger than maxBytes is refused before anything is read, the message
    // saying that what (for example "a skin.txt") may have at most maxBytes.
    std::vector<std::uint8_t> ReadAll(std::uint64_t maxBytes, const std::string& what);

private:
    std::string FPath;
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// What kind of file path names, without following a symbolic link at its end.
enum class TPathKind : std::uint8_t { Missing, Regular, Folder, SymbolicLink, Other };
TPathKind PathKind(const std::string& path);

// The file's type as a message puts it ("a folder", "a FIFO"...), for the kinds that are refused.
std::string DescribeFileType(const std::string& path);

}  // namespace Kestrova::Platform
