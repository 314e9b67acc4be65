// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaFS
/// TKestrovaFS: the skin container file, a header, a directory of named and typed entries, their
/// UTF-16 names and their payloads (PNG images, 32-bit values, texts, fonts). Read-only mode checks the
/// file against its magic and its checksum and reads the directory at once, decoding images only on
/// request; write mode collects entries in memory and writes the whole file at the end. Either mode
/// also works on bytes in memory instead of a file (FromBytes, InMemory).
///
/// The container owns every payload it hands out views of; one container is used from one thread at
/// a time.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <kestrova/gfx/Font.h>
#include <kestrova/core/Object.h>
#include <kestrova/gfx/PNGObject.h>

namespace Kestrova {

/// A container that cannot be written, or an entry that cannot be represented in one.
class KESTROVA_API EKestrovaFSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Entry kinds as stored in the directory.
/// @{
inline constexpr std::uint8_t kfImage = 1;
inline constexpr std::uint8_t kfInteger = 2;
inline constexpr std::uint8_t kfString = 3;
inline constexpr std::uint8_t kfFont = 4;
/// @}

/// The size of the file header in bytes.
inline constexpr std::size_t KestrovaFSHeaderSize = 34;
/// The size of one directory entry in bytes.
inline constexpr std::size_t KestrovaFSEntrySize = 16;
/// The text that opens every container file.
inline constexpr char KestrovaFSMagic[14] = "Kestrova SKIN";

/// What one skin may cost, whatever its file says: the pixels of all its decoded images together
/// (64 Mpx, 256 MB as BGRA), the bytes of all its names and texts together, and its entries.
/// @{
inline constexpr std::int64_t KestrovaFSPixelBudget = std::int64_t{1} << 26;
inline constexpr std::uint64_t KestrovaFSTextBudget = std::uint64_t{16} << 20;
inline constexpr std::size_t KestrovaFSMaxEntries = 65536;
/// @}
/// Directory entries examined; the rest of a longer directory is left out as one skip.
inline constexpr std::uint64_t KestrovaFSMaxDirectory = std::uint64_t{1} << 20;

/// A directory entry the reader left out, and why.
struct TKestrovaFSSkip {
    std::uint64_t Entry = 0;  ///< position in the directory, from 0
    /// What was wrong with the entry.
    std::string Reason;
};

/// The font of a kind-4 entry; Style holds only bits 0 to 3 (bold, italic, underline, strike-out).
struct KESTROVA_API TKestrovaFSFont {
    /// The face name (UTF-8).
    std::string Name;
    /// The size in points.
    std::int32_t Size = 0;
    /// The colour, 0x00BBGGRR.
    std::uint32_t Color = 0;
    /// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
    std::uint16_t Style = 0;
};

/// A view of an entry's payload; the container keeps owning what it points to.
using TKestrovaFSData = std::variant<std::monostate, Platform::TPNGObject*, const std::int32_t*,
                                     const std::string*, const TKestrovaFSFont*>;

/// One directory record as handed out by GetItem.
struct KESTROVA_API TKestrovaFSItem {
    /// The entry's name (UTF-8).
    std::string Name;
    /// The entry kind: kfImage, kfInteger, kfString or kfFont.
    std::uint8_t DataType = 0;
    /// For images: whether the picture is decoded (see TKestrovaFS::SetImageLoaded).
    bool Loaded = false;
    /// The payload's offset in the file (0 for entries added in write mode).
    std::uint32_t Offset = 0;
    /// The payload's size in bytes as the directory gives it.
    std::int32_t Size = 0;
    /// The payload, while there is one in memory; owned by the container.
    TKestrovaFSData Data;

    /// The payload of the matching kind, or nullptr.
    /// @{
    Platform::TPNGObject* Image() const;
    const std::int32_t* Integer() const;
    const std::string* String() const;
    const TKestrovaFSFont* Font() const;
/// @}
};

/// The style bits of a kind-4 entry for a set of font styles (see TKestrovaFSFont::Style).
KESTROVA_API std::uint16_t FontStyleToFlags(Platform::TFontStyles style);
/// Only bits 0 to 3 are examined.
KESTROVA_API Platform::TFontStyles FlagsToFontStyle(std::uint16_t flags);

/// Converts between the in-memory 8-bit names (UTF-8) and the file's UTF-16LE code units. A lone
/// surrogate, which UTF-8 cannot hold, is kept in its three-byte form (as WTF-8 does) both ways, so a
/// name read from a file is written back with the same units; other malformed input becomes U+FFFD.
/// @{
KESTROVA_API std::u16string Utf8ToUtf16(const std::string& text);
KESTROVA_API std::string Utf16ToUtf8(const std::u16string& text);
/// @}

class KESTROVA_API TKestrovaFS : public Platform::TObject {
public:
    /// Read-only: opens fileName and loads its directory (a missing, short or damaged file gives an
    /// empty directory). Write mode: opens fileName without truncating it, or creates it; an error
    /// opening or creating it raises EKestrovaFSError.
    TKestrovaFS(const std::string& fileName, bool readOnly);
    /// In write mode writes the file (errors cannot be reported here: use Commit), then closes it.
    ~TKestrovaFS() override;

    /// Read-only, from a container's bytes in memory, checked and read as a file would be; name
    /// stands for the file in messages (FileName).
    static std::unique_ptr<TKestrovaFS> FromBytes(std::vector<std::uint8_t> content, const std::string& name);
    /// Write mode with no file: entries are collected, and SaveToBytes gives the container.
    static std::unique_ptr<TKestrovaFS> InMemory(const std::string& name);

    /// The number of directory entries.
    int Count() const { return static_cast<int>(FItems.size()); }
    /// A copy of record index; callers keep 0 <= index < Count().
    TKestrovaFSItem GetItem(int index) const;

    /// Appends entries (write mode). An image must be given and not be empty, since the file needs a
    /// PNG stream for it; names and face names longer than 65535 UTF-16 units are refused. Both
    /// refusals raise EKestrovaFSError.
    /// @{
    void AddImage(const std::string& name, std::unique_ptr<Platform::TPNGObject> image);
    void AddInteger(const std::string& name, std::int32_t value);
    void AddString(const std::string& name, const std::string& text);
    void AddFont(const std::string& name, const std::string& faceName, std::int32_t size,
                 std::uint32_t color, Platform::TFontStyles style);
/// @}

    /// Releases every payload and empties the directory.
    void Clear();
    /// Decodes (loaded true) or releases the image of an image entry read from the file. A payload
    /// that does not decode, or whose pixels exceed what is left of the skin's pixel budget, raises
    /// EPNGError naming the file and the entry, and leaves the entry marked loaded with no image.
    /// Entries that share a payload share one decoded image.
    void SetImageLoaded(int index, bool loaded);

    /// Read-only: the width and height an image entry's PNG header declares, read from its first 24
    /// bytes without decoding it (a listing reports sizes at no cost in pixels); raises EPNGError
    /// naming the file and the entry when the payload is not a PNG stream or lies beyond the file.
    std::pair<std::uint32_t, std::uint32_t> ImageSize(int index) const;

    /// Read-only: why the directory is empty when the file gave none (cannot open, a folder or another
    /// file that is not a regular one, not a skin container, shorter than the header, checksum
    /// mismatch, a directory starting after its end), naming the file; empty otherwise.
    const std::string& LoadDefect() const { return FLoadDefect; }
    /// Directory entries the reader left out (the first hundred of them) and how many there were.
    const std::vector<TKestrovaFSSkip>& Skipped() const { return FSkipped; }
    /// How many entries the reader left out in all.
    std::uint64_t SkippedCount() const { return FSkippedCount; }

    /// Write mode: writes the file now and closes it, raising EKestrovaFSError when a write fails or
    /// the content does not fit the format. The destructor then has nothing left to write.
    void Commit();
    /// Write mode: the whole container as the file would hold it, or EKestrovaFSError when the
    /// content does not fit the format or is more than a reader keeps (KestrovaFSMaxEntries entries,
    /// KestrovaFSTextBudget bytes of names and texts): a writer refuses what the reader would leave
    /// out, naming the limit. An image that cannot be encoded also raises EKestrovaFSError, naming
    /// it. Nothing is written to the file; the caller owns the bytes returned.
    std::vector<std::uint8_t> SaveToBytes() const;

    /// True for a container opened read-only.
    bool ReadOnly() const { return FReadOnly; }
    /// The file's name, as given.
    const std::string& FileName() const { return FFileName; }

private:
    using TPayload = std::variant<std::monostate, std::shared_ptr<Platform::TPNGObject>,
                                  std::unique_ptr<std::int32_t>, std::unique_ptr<std::string>,
                                  std::unique_ptr<TKestrovaFSFont>>;
    struct TEntry {
        std::string Name;
        std::uint8_t DataType = 0;
        bool Loaded = false;
        std::uint32_t Offset = 0;
        std::int32_t Size = 0;
        TPayload Data;
    };

    /// An open file descriptor, closed when dropped; -1 when none is open.
    class TFileHandle {
    public:
        TFileHandle() = default;
        explicit TFileHandle(int fd) : FFd(fd) {}
        TFileHandle(const TFileHandle&) = delete;
        TFileHandle& operator=(const TFileHandle&) = delete;
        ~TFileHandle() { Close(); }
        int Fd() const { return FFd; }
        bool IsOpen() const { return FFd >= 0; }
        /// Closes the file; false when the system reports an error closing it.
        bool Close();

    private:
        int FFd = -1;
    };

    struct TMemoryTag {};
    TKestrovaFS(TMemoryTag, std::vector<std::uint8_t> content, const std::string& name, bool readOnly);

    void Load();
    void Save();
    TEntry& Append(const std::string& name, std::uint8_t kind);
    /// Counts an entry left out; the first hundred are kept with their reason.
    void Skip(std::uint64_t entry, const std::string& reason);
    void ReleaseImage(TEntry& e);

    std::string FFileName;
    bool FReadOnly = true;
    TFileHandle FHandle;
    // The container's bytes when it lives in memory instead of a file.
    bool FInMemory = false;
    std::vector<std::uint8_t> FContent;
    std::vector<TEntry> FItems;
    std::vector<TKestrovaFSSkip> FSkipped;
    std::uint64_t FSkippedCount = 0;
    std::string FLoadDefect;
    Platform::TPNGObject::TPixelBudget FPixelBudget{KestrovaFSPixelBudget};
    /// Decoded images by payload position and size, while an entry holds them.
    std::map<std::pair<std::uint32_t, std::int32_t>, std::weak_ptr<Platform::TPNGObject>> FDecoded;
};

}  // namespace Kestrova
