// SPDX-License-Identifier: MIT
// How kvs writes files, in one place: never in place. Each file is written to a new temporary file
// beside its target (created exclusively, so no existing file is taken over), flushed, and renamed
// over the target once complete; a failure (a full disk, the file-size limit, a signal) leaves the
// target as it was and removes the temporary. Targets are names inside one folder, which is opened
// once; a symbolic link in a target's place is replaced as a name, never followed, so nothing is
// written outside the folder. Errors name the target and give the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Kestrova::Kvs {

// A folder that files are written into: the real one, or a stand-in (the fuzz target's).
class TOutputFolder {
public:
    enum class TKind { Missing, Regular, SymbolicLink, Folder, Other };

    virtual ~TOutputFolder() = default;
    // The folder as messages name it ("out/"); empty for the working folder.
    virtual std::string Prefix() const = 0;
    // What name is in the folder now, without following a symbolic link.
    virtual TKind Examine(const std::string& name) = 0;
    // Writes bytes into a new temporary file beside name, flushed to the disk and closed, with the
    // permissions name has (or the usual ones for a new file); returns the temporary's name. A
    // failure removes the temporary and raises EKvsError naming name.
    virtual std::string WriteTemporary(const std::string& name, std::span<const std::uint8_t> bytes) = 0;
    // Makes the temporary the file name, in one step, replacing what name was (a file or a link).
    virtual void Rename(const std::string& temporary, const std::string& name) = 0;
    // Removes a name this program made (a temporary, or a file it renamed into place); no error.
    virtual void Remove(const std::string& name) noexcept = 0;
    // Removes the folder itself if it is empty (a folder this program made); no error.
    virtual void RemoveIfEmpty() noexcept = 0;
};

// The folder path as it is on the disk. With create, a missing folder (and its missing parents) is
// made and created says so; otherwise a missing folder raises EKvsError.
std::unique_ptr<TOutputFolder> OpenOutputFolder(const std::string& path, bool create, bool* created = nullptr);

// A set of files written together: each is written to its temporary as it is added, and Commit
// renames them all into place; a batch destroyed before Commit (an error, a signal) removes its
// temporaries, so a failed command leaves none of its files.
class TFileBatch {
public:
    explicit TFileBatch(TOutputFolder& folder) : FFolder(folder) {}
    ~TFileBatch();
    TFileBatch(const TFileBatch&) = delete;
    TFileBatch& operator=(const TFileBatch&) = delete;

    void Add(const std::string& name, std::span<const std::uint8_t> bytes);
    // Renames every temporary into place, the first added first. Should a rename fail, the files
    // already renamed that did not exist before are removed again and the rest are left as they
    // were, and EKvsError names the file.
    void Commit();

private:
    struct TPending {
        std::string Name;
        std::string Temporary;
        bool Existed = false;
    };
    TOutputFolder& FFolder;
    std::vector<TPending> FPending;
};

// Writes one file of kvs's output: "-" is standard output; any other path is a file replaced
// through a temporary, refusing a target that is a symbolic link, a folder or another special
// file. what says what the file is, for messages ("the packed skin").
void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Splits "dir/name" into the folder ("dir", or "." for a bare name) and the name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);

}  // namespace Kestrova::Kvs
