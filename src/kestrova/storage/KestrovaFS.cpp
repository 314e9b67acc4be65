// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaFS.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
// Files are opened in binary mode and not inherited; the C runtime has no close-on-exec or
// non-blocking opens, and positional reads and writes go through the file position (the
// container's handle is used by one thread).
#undef O_CLOEXEC
#define O_CLOEXEC (_O_BINARY | _O_NOINHERIT)
#define O_NONBLOCK 0
static ssize_t pread(int fd, void* buffer, std::size_t length, off_t pos) {
    if (::_lseeki64(fd, pos, SEEK_SET) < 0) return -1;
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(length, 1u << 30)));
}
static ssize_t pwrite(int fd, const void* buffer, std::size_t length, off_t pos) {
    if (::_lseeki64(fd, pos, SEEK_SET) < 0) return -1;
    return ::_write(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(length, 1u << 30)));
}
#endif

#include <kestrova/storage/CRC.h>
#include <kestrova/core/Utf8.h>

namespace Kestrova {

using Platform::TFontStyle;
using Platform::TFontStyles;
using Platform::TPNGObject;

namespace {

constexpr std::size_t MaxNameUnits = 0xFFFF;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutUnits(std::vector<std::uint8_t>& out, const std::u16string& units) {
    for (char16_t u : units) Put16(out, static_cast<std::uint16_t>(u));
}

std::u16string UnitsFromBytes(const std::vector<std::uint8_t>& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(Le16(&bytes[2 * i]));
    return units;
}

// Reads exactly length bytes at pos; false when the file ends first or reading fails.
bool ReadAt(int fd, std::uint64_t pos, void* buffer, std::size_t length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        if (pos > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
        ssize_t n = ::pread(fd, out, length, static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        pos += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

void WriteAt(int fd, std::uint64_t pos, const void* buffer, std::size_t length, const std::string& fileName) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (length > 0) {
        ssize_t n = ::pwrite(fd, in, length, static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw EKestrovaFSError(fileName + ": cannot write: " + std::strerror(n < 0 ? errno : EIO));
        }
        in += n;
        pos += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
}

// The first block a checksum read, kept so that the directory, names and texts that follow the
// header are served from it instead of one read each.
struct TReadBlock {
    std::vector<std::uint8_t> Bytes;
    std::uint64_t At = 0;
};

// The checksum of everything from start to the end of the file, in blocks of 64 KiB, the first of
// which is left in first. Holes of a sparse file are zeros and are fed as such without being read.
std::uint32_t ChecksumFrom(int fd, std::uint64_t start, bool& ok, TReadBlock& first) {
    constexpr std::size_t BlockSize = 64 * 1024;
    first.Bytes.resize(BlockSize);
    std::vector<std::uint8_t> later;  // the blocks after the first, for a file longer than one
    bool firstRead = true;
    std::uint32_t r = 0;
    std::uint64_t pos = start;
    ok = true;
    struct stat st {};
    const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::uint64_t dataEnd = pos;  // the end of the data extent pos lies in, once known
    for (;;) {
        if (pos > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
#ifdef SEEK_DATA
        if (pos >= dataEnd && pos < size) {
            const off_t data = ::lseek(fd, static_cast<off_t>(pos), SEEK_DATA);
            // No data after pos (ENXIO): the rest is one hole. Other errors: read everything.
            const std::uint64_t next = data >= 0 ? static_cast<std::uint64_t>(data) : errno == ENXIO ? size : pos;
            if (next > pos) {
                CrcUpdateZeros(r, std::min(next, size) - pos);
                pos = std::min(next, size);
                if (pos >= size) break;
            }
            const off_t hole = ::lseek(fd, static_cast<off_t>(pos), SEEK_HOLE);
            dataEnd = hole >= 0 ? static_cast<std::uint64_t>(hole) : size;
        }
#else
        dataEnd = size;
#endif
        if (!firstRead && later.empty()) later.resize(BlockSize);
        std::vector<std::uint8_t>& block = firstRead ? first.Bytes : later;
        const std::size_t want = pos < dataEnd ? static_cast<std::size_t>(std::min<std::uint64_t>(BlockSize, dataEnd - pos)) : BlockSize;
        ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR) continue;
        if (firstRead) {
            first.Bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            first.At = pos;
            firstRead = false;
        }
        if (n < 0) ok = false;
        if (n <= 0) break;
        CrcUpdate(r, block.data(), static_cast<std::size_t>(n));
        pos += static_cast<std::uint64_t>(n);
    }
    if (firstRead) first.Bytes.clear();
    return r;
}

// Where a container's bytes are read from: an open file, or a block of memory. Reads never pass
// the end of either. A file's reads that lie in the first block its checksum read are copied from
// that block: a container's directory, names and texts come right after the header, so a small
// skin is loaded with a handful of reads instead of two or three for every entry.
class TByteSource {
public:
    TByteSource(int fd, std::uint64_t size) : FFd(fd), FSize(size) {}
    TByteSource(const std::uint8_t* bytes, std::uint64_t size) : FBytes(bytes), FSize(size) {}

    std::uint64_t Size() const { return FSize; }
    bool ReadAt(std::uint64_t pos, void* buffer, std::size_t length) const {
        if (FBytes == nullptr) {
            const std::uint64_t end = FRead.At + FRead.Bytes.size();
            if (pos < FRead.At || pos > end || length > end - pos) return ::Kestrova::ReadAt(FFd, pos, buffer, length);
            if (length > 0) std::memcpy(buffer, FRead.Bytes.data() + (pos - FRead.At), length);
            return true;
        }
        if (pos > FSize || length > FSize - pos) return false;
        if (length > 0) std::memcpy(buffer, FBytes + pos, length);
        return true;
    }
    std::uint32_t ChecksumFrom(std::uint64_t start, bool& ok) {
        if (FBytes == nullptr) return ::Kestrova::ChecksumFrom(FFd, start, ok, FRead);
        ok = true;
        std::uint32_t r = 0;
        if (start < FSize) CrcUpdate(r, FBytes + start, static_cast<std::size_t>(FSize - start));
        return r;
    }

private:
    int FFd = -1;
    const std::uint8_t* FBytes = nullptr;
    std::uint64_t FSize = 0;
    TReadBlock FRead;
};

void CheckNameLength(const std::u16string& units, const char* what) {
    if (units.size() > MaxNameUnits) {
        throw EKestrovaFSError(std::string(what) + " is longer than 65535 UTF-16 units");
    }
}

// Reads little-endian fields in order from a block of bytes. Every read is checked against the
// block: one that would pass its end reads as 0 and reads nothing, so no field can come from
// outside the bytes given.
class TFieldReader {
public:
    TFieldReader(const std::uint8_t* bytes, std::size_t size) : FBytes(bytes), FSize(size) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    void Skip(std::size_t bytes) { FPos += std::min(bytes, FSize - FPos); }

private:
    std::uint32_t Take(std::size_t bytes) {
        if (bytes > FSize - FPos) return 0;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < bytes; ++k) value |= std::uint32_t{FBytes[FPos + k]} << (8 * k);
        FPos += bytes;
        return value;
    }

    const std::uint8_t* FBytes;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// The file's header: the magic, then the end of the content, where the directory, the names and
// the payloads begin, and the checksum of everything from the directory on.
struct TFileHeader {
    std::uint32_t ContentEnd = 0;
    std::uint32_t DirectoryOffset = 0;
    std::uint32_t NamesOffset = 0;
    std::uint32_t PayloadOffset = 0;
    std::uint32_t Checksum = 0;

    static TFileHeader Parse(const std::uint8_t (&bytes)[KestrovaFSHeaderSize]) {
        TFieldReader r(bytes, sizeof bytes);
        TFileHeader h;
        // The magic is not checked: the checksum decides whether the file is whole.
        r.Skip(sizeof KestrovaFSMagic);
        h.ContentEnd = r.U32();
        h.DirectoryOffset = r.U32();
        h.NamesOffset = r.U32();
        h.PayloadOffset = r.U32();
        h.Checksum = r.U32();
        return h;
    }
};

// One directory record: a marker byte, the kind, the name's length in UTF-16 units and where the
// name lies, the payload's size and where it lies.
struct TDirectoryEntry {
    std::uint8_t Kind = 0;
    std::uint16_t NameUnits = 0;
    std::uint32_t NameOffset = 0;
    std::uint32_t Size = 0;
    std::uint32_t PayloadOffset = 0;

    static TDirectoryEntry Parse(const std::uint8_t* bytes) {
        TFieldReader r(bytes, KestrovaFSEntrySize);
        TDirectoryEntry e;
        r.Skip(1);  // the marker, 0xFF as written; readers ignore it
        e.Kind = r.U8();
        e.NameUnits = r.U16();
        e.NameOffset = r.U32();
        e.Size = r.U32();
        e.PayloadOffset = r.U32();
        return e;
    }
    std::uint64_t NameBytes() const { return 2u * std::uint64_t{NameUnits}; }
};

// What a font payload holds after its face name: the size, the colour and the style flags.
struct TFontTail {
    static constexpr std::size_t Size = 10;
    std::int32_t PointSize = 0;
    std::uint32_t Color = 0;
    std::uint16_t Style = 0;

    static TFontTail Parse(const std::uint8_t (&bytes)[Size]) {
        TFieldReader r(bytes, sizeof bytes);
        TFontTail t;
        t.PointSize = static_cast<std::int32_t>(r.U32());
        t.Color = r.U32();
        t.Style = r.U16();
        return t;
    }
};

// The first bytes of a file as a message shows them: printable ASCII as it is, anything else as
// \xHH, at most 16 bytes.
std::string Shown(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < 16; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\' && bytes[i] != '\'') {
            out += static_cast<char>(bytes[i]);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
            out += escaped;
        }
    }
    return out;
}

// Reads the header of source and checks the content against its checksum: the defect that makes
// the file unusable, or empty when it is whole (then header is set). A file that does not begin
// with the magic is not a skin container, whatever its checksum says.
std::string ReadCheckedHeader(TByteSource& source, TFileHeader& header) {
    std::uint8_t bytes[KestrovaFSHeaderSize] = {};
    const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), sizeof bytes));
    if (!source.ReadAt(0, bytes, present)) return std::string("cannot read: ") + std::strerror(errno);
    const std::size_t magicPresent = std::min(present, sizeof KestrovaFSMagic);
    if (std::memcmp(bytes, KestrovaFSMagic, magicPresent) != 0) {
        return "not a skin container (it starts with '" + Shown(bytes, present) +
               "', a skin container with 'Kestrova SKIN')";
    }
    if (present < sizeof bytes) return "shorter than the 34-byte header of a skin container (cut short)";
    header = TFileHeader::Parse(bytes);
    bool ok = false;
    const std::uint32_t checksum = source.ChecksumFrom(header.DirectoryOffset, ok);
    if (!ok) return std::string("cannot read: ") + std::strerror(errno);
    if (checksum != header.Checksum) {
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "the header says 0x%08X, the content gives 0x%08X", header.Checksum,
                      checksum);
        return std::string("checksum mismatch: ") + numbers;
    }
    if (header.DirectoryOffset > header.NamesOffset) {
        return "the directory starts at byte " + std::to_string(header.DirectoryOffset) + ", after its own end at byte " +
               std::to_string(header.NamesOffset);
    }
    return {};
}

// An entry's value as read from the directory: nothing yet for an image, else the value.
using TEntryValue = std::variant<std::monostate, std::int32_t, std::string, TKestrovaFSFont>;

const char* const PayloadBeyond = "its payload lies beyond the end of the file";
const char* const TextBudgetSpent = "names and texts exceed 16 MiB";

// Reads the directory of an opened, checked file and the names and payloads it points to. Every
// size and offset comes from the file, so each read is checked against the file's length first;
// allocations therefore never exceed the file's size, and names and texts together stay within
// the text budget. A read that cannot be made gives the reason the entry is left out.
class TDirectoryReader {
public:
    TDirectoryReader(const TByteSource& source, const TFileHeader& header)
        : FSource(source), FFileSize(source.Size()), FNamesOffset(header.NamesOffset) {}

    bool InFile(std::uint64_t pos, std::uint64_t length) const {
        return pos <= FFileSize && length <= FFileSize - pos;
    }

    // The record at p, which lies inside the file; false when it cannot be read. The directory is
    // read in blocks of whole entries rather than one read per entry.
    bool Entry(std::uint64_t p, TDirectoryEntry& entry) {
        if (p + KestrovaFSEntrySize > FBlockEnd) {
            const std::uint64_t wanted = std::min<std::uint64_t>(
                {BlockEntries * KestrovaFSEntrySize, std::uint64_t{FNamesOffset} - p, FFileSize - p});
            FBlock.resize(static_cast<std::size_t>(wanted - wanted % KestrovaFSEntrySize));
            if (FBlock.empty() || !FSource.ReadAt(p, FBlock.data(), FBlock.size())) return false;
            FBlockStart = p;
            FBlockEnd = p + FBlock.size();
        }
        entry = TDirectoryEntry::Parse(FBlock.data() + (p - FBlockStart));
        return true;
    }

    // Each returns null when it read what it was asked for, else why the entry is left out.
    const char* Name(const TDirectoryEntry& e, std::string& name) {
        if (!InFile(e.NameOffset, e.NameBytes())) return "its name lies beyond the end of the file";
        if (!TakeText(e.NameBytes())) return TextBudgetSpent;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(e.NameBytes()));
        if (!FSource.ReadAt(e.NameOffset, raw.data(), raw.size())) return "its name cannot be read";
        name = Utf16ToUtf8(UnitsFromBytes(raw));
        return nullptr;
    }

    // The payload by the entry's kind (which is a known one). An image's payload is decoded only
    // on request, so nothing is read for it here.
    const char* Value(const TDirectoryEntry& e, TEntryValue& value) {
        switch (e.Kind) {
            case kfInteger: return Integer(e, value.emplace<std::int32_t>());
            case kfString: return Text(e, value.emplace<std::string>());
            case kfFont: return Font(e, value.emplace<TKestrovaFSFont>());
            default: return nullptr;
        }
    }

private:
    static constexpr std::uint64_t BlockEntries = 4096;

    // At most four bytes are read; a shorter payload is zero-extended.
    const char* Integer(const TDirectoryEntry& e, std::int32_t& value) {
        std::uint8_t bytes[4] = {};
        const std::uint32_t take = std::min<std::uint32_t>(e.Size, 4);
        if (!InFile(e.PayloadOffset, take) || !FSource.ReadAt(e.PayloadOffset, bytes, take)) return PayloadBeyond;
        value = static_cast<std::int32_t>(TFieldReader(bytes, sizeof bytes).U32());
        return nullptr;
    }

    const char* Text(const TDirectoryEntry& e, std::string& text) {
        if (!InFile(e.PayloadOffset, e.Size)) return PayloadBeyond;
        if (!TakeText(e.Size)) return TextBudgetSpent;
        text.assign(e.Size, '\0');
        if (!FSource.ReadAt(e.PayloadOffset, text.data(), text.size())) return PayloadBeyond;
        return nullptr;
    }

    // The face name's length in UTF-16 units, the face name, then the tail.
    const char* Font(const TDirectoryEntry& e, TKestrovaFSFont& font) {
        std::uint8_t count[2];
        if (!InFile(e.PayloadOffset, 2) || !FSource.ReadAt(e.PayloadOffset, count, 2)) return PayloadBeyond;
        const std::uint64_t faceBytes = 2u * std::uint64_t{TFieldReader(count, sizeof count).U16()};
        const std::uint64_t faceAt = std::uint64_t{e.PayloadOffset} + 2;
        if (!InFile(faceAt, faceBytes + TFontTail::Size)) return PayloadBeyond;
        if (!TakeText(faceBytes)) return TextBudgetSpent;
        std::vector<std::uint8_t> face(static_cast<std::size_t>(faceBytes));
        std::uint8_t tailBytes[TFontTail::Size];
        if (!FSource.ReadAt(faceAt, face.data(), face.size()) ||
            !FSource.ReadAt(faceAt + faceBytes, tailBytes, sizeof tailBytes)) {
            return PayloadBeyond;
        }
        const TFontTail tail = TFontTail::Parse(tailBytes);
        font = TKestrovaFSFont{Utf16ToUtf8(UnitsFromBytes(face)), tail.PointSize, tail.Color, tail.Style};
        return nullptr;
    }

    bool TakeText(std::uint64_t bytes) {
        if (bytes > FTextLeft) return false;
        FTextLeft -= bytes;
        return true;
    }

    const TByteSource& FSource;
    std::uint64_t FFileSize;
    std::uint32_t FNamesOffset;
    std::uint64_t FTextLeft = KestrovaFSTextBudget;
    std::vector<std::uint8_t> FBlock;
    std::uint64_t FBlockStart = 0;
    std::uint64_t FBlockEnd = 0;
};

}  // namespace

Platform::TPNGObject* TKestrovaFSItem::Image() const {
    auto* p = std::get_if<Platform::TPNGObject*>(&Data);
    return p != nullptr ? *p : nullptr;
}
const std::int32_t* TKestrovaFSItem::Integer() const {
    auto* p = std::get_if<const std::int32_t*>(&Data);
    return p != nullptr ? *p : nullptr;
}
const std::string* TKestrovaFSItem::String() const {
    auto* p = std::get_if<const std::string*>(&Data);
    return p != nullptr ? *p : nullptr;
}
const TKestrovaFSFont* TKestrovaFSItem::Font() const {
    auto* p = std::get_if<const TKestrovaFSFont*>(&Data);
    return p != nullptr ? *p : nullptr;
}

std::uint16_t FontStyleToFlags(TFontStyles style) {
    std::uint16_t flags = 0;
    if (style.Contains(Platform::fsBold)) flags |= 1;
    if (style.Contains(Platform::fsItalic)) flags |= 2;
    if (style.Contains(Platform::fsUnderline)) flags |= 4;
    if (style.Contains(Platform::fsStrikeOut)) flags |= 8;
    return flags;
}

TFontStyles FlagsToFontStyle(std::uint16_t flags) {
    TFontStyles style;
    if (flags & 1) style.Include(Platform::fsBold);
    if (flags & 2) style.Include(Platform::fsItalic);
    if (flags & 4) style.Include(Platform::fsUnderline);
    if (flags & 8) style.Include(Platform::fsStrikeOut);
    return style;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = s[i];
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        std::size_t need = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, c = b & 0x07, min = 0x10000;
        }
        if (need > 0) {
            bool ok = true;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80) ok = false;
                else c = (c << 6) | (s[i + k] & 0x3F);
            }
            // A surrogate in its three-byte form is a lone one written back as it was read.
            if (ok && c >= min && c <= 0x10FFFF) {
                len = need + 1;
            } else {
                c = 0xFFFD;
            }
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        // A lone surrogate is kept in its three-byte form, which Utf8ToUtf16 reads back as it was.
        Platform::AppendUtf8(out, c);
    }
    return out;
}

TKestrovaFS::TKestrovaFS(const std::string& fileName, bool readOnly)
    : FFileName(fileName),
      FReadOnly(readOnly),
      // Non-blocking, so that a FIFO or device in the file's place cannot hold the open.
      FHandle(readOnly ? ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                       : ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (FReadOnly) {
        Load();
    } else if (!FHandle.IsOpen()) {
        throw EKestrovaFSError(fileName + ": cannot open for writing: " + std::strerror(errno));
    }
}

TKestrovaFS::TKestrovaFS(TMemoryTag, std::vector<std::uint8_t> content, const std::string& name, bool readOnly)
    : FFileName(name), FReadOnly(readOnly), FInMemory(true), FContent(std::move(content)) {
    if (FReadOnly) Load();
}

std::unique_ptr<TKestrovaFS> TKestrovaFS::FromBytes(std::vector<std::uint8_t> content, const std::string& name) {
    return std::unique_ptr<TKestrovaFS>(new TKestrovaFS(TMemoryTag{}, std::move(content), name, true));
}

std::unique_ptr<TKestrovaFS> TKestrovaFS::InMemory(const std::string& name) {
    return std::unique_ptr<TKestrovaFS>(new TKestrovaFS(TMemoryTag{}, {}, name, false));
}

TKestrovaFS::~TKestrovaFS() {
    if (FHandle.IsOpen() && !FReadOnly) {
        try {
            Save();
        } catch (...) {
            // A destructor cannot report; callers that need to know use Commit.
        }
    }
    FHandle.Close();
    Clear();
}

bool TKestrovaFS::TFileHandle::Close() {
    if (FFd < 0) return true;
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
}

TKestrovaFSItem TKestrovaFS::GetItem(int index) const {
    const TEntry& e = FItems[static_cast<std::size_t>(index)];
    TKestrovaFSItem item{e.Name, e.DataType, e.Loaded, e.Offset, e.Size, {}};
    std::visit(
        [&item](const auto& payload) {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (!std::is_same_v<P, std::monostate>) {
                if (payload) item.Data = payload.get();
            }
        },
        e.Data);
    return item;
}

TKestrovaFS::TEntry& TKestrovaFS::Append(const std::string& name, std::uint8_t kind) {
    CheckNameLength(Utf8ToUtf16(name), "entry name");
    TEntry& e = FItems.emplace_back();
    e.Name = name;
    e.DataType = kind;
    return e;
}

void TKestrovaFS::AddImage(const std::string& name, std::unique_ptr<TPNGObject> image) {
    if (!FReadOnly && (image == nullptr || image->Empty())) {
        throw EKestrovaFSError("image entry '" + name + "' has no picture to write");
    }
    TEntry& e = Append(name, kfImage);
    e.Loaded = image != nullptr;
    if (image != nullptr) e.Data = std::shared_ptr<TPNGObject>(std::move(image));
}

void TKestrovaFS::AddInteger(const std::string& name, std::int32_t value) {
    TEntry& e = Append(name, kfInteger);
    e.Loaded = true;
    e.Data = std::make_unique<std::int32_t>(value);
}

void TKestrovaFS::AddString(const std::string& name, const std::string& text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw EKestrovaFSError("text entry '" + name + "' is longer than 4 GiB");
    }
    TEntry& e = Append(name, kfString);
    e.Loaded = true;
    e.Data = std::make_unique<std::string>(text);
}

void TKestrovaFS::AddFont(const std::string& name, const std::string& faceName, std::int32_t size,
                          std::uint32_t color, TFontStyles style) {
    CheckNameLength(Utf8ToUtf16(faceName), "face name");
    TEntry& e = Append(name, kfFont);
    e.Loaded = true;
    e.Data = std::make_unique<TKestrovaFSFont>(TKestrovaFSFont{faceName, size, color, FontStyleToFlags(style)});
}

void TKestrovaFS::Clear() {
    FItems.clear();
    FDecoded.clear();
    FSkipped.clear();
    FSkippedCount = 0;
    FPixelBudget.Left = KestrovaFSPixelBudget;
}

void TKestrovaFS::Skip(std::uint64_t entry, const std::string& reason) {
    ++FSkippedCount;
    if (FSkipped.size() >= 100) return;
    FSkipped.push_back({entry, reason});
}

void TKestrovaFS::ReleaseImage(TEntry& e) {
    auto* image = std::get_if<std::shared_ptr<TPNGObject>>(&e.Data);
    // The last entry holding a decoded image gives its pixels back to the budget.
    if (image != nullptr && *image && image->use_count() == 1) {
        FPixelBudget.Left += std::int64_t{(*image)->Width()} * (*image)->Height();
        FDecoded.erase({e.Offset, e.Size});
    }
    e.Data = std::monostate{};
}

void TKestrovaFS::SetImageLoaded(int index, bool loaded) {
    TEntry& e = FItems[static_cast<std::size_t>(index)];
    if (!FReadOnly || e.DataType != kfImage || e.Loaded == loaded) return;
    e.Loaded = loaded;
    if (!loaded) {
        ReleaseImage(e);
        return;
    }
    const std::string where = FFileName + ": image '" + e.Name + "': ";
    if (auto it = FDecoded.find({e.Offset, e.Size}); it != FDecoded.end()) {
        if (std::shared_ptr<TPNGObject> shared = it->second.lock()) {
            e.Data = std::move(shared);
            return;
        }
    }
    // The payload size comes from the file, so it is checked against the file before allocating.
    struct stat st {};
    const bool open = FInMemory || (FHandle.IsOpen() && ::fstat(FHandle.Fd(), &st) == 0);
    const std::uint64_t size = FInMemory ? FContent.size() : static_cast<std::uint64_t>(st.st_size);
    const TByteSource source = FInMemory ? TByteSource(FContent.data(), size) : TByteSource(FHandle.Fd(), size);
    const bool inFile = open && e.Size >= 0 && std::uint64_t{e.Offset} + static_cast<std::uint64_t>(e.Size) <= size;
    std::vector<std::uint8_t> buffer(inFile ? static_cast<std::size_t>(e.Size) : 0);
    if (!inFile || !source.ReadAt(e.Offset, buffer.data(), buffer.size())) {
        throw Platform::EPNGError(where + "payload lies beyond the end of the file");
    }
    auto image = std::make_shared<TPNGObject>();
    try {
        image->LoadFromStream(buffer, &FPixelBudget);
    } catch (const Platform::EPNGError& err) {
        throw Platform::EPNGError(where + err.what());
    }
    FDecoded[{e.Offset, e.Size}] = image;
    e.Data = std::move(image);
}

std::pair<std::uint32_t, std::uint32_t> TKestrovaFS::ImageSize(int index) const {
    const TEntry& e = FItems[static_cast<std::size_t>(index)];
    const std::string where = FFileName + ": image '" + e.Name + "': ";
    struct stat st {};
    const bool open = FInMemory || (FHandle.IsOpen() && ::fstat(FHandle.Fd(), &st) == 0);
    const std::uint64_t size = FInMemory ? FContent.size() : static_cast<std::uint64_t>(st.st_size);
    const TByteSource source = FInMemory ? TByteSource(FContent.data(), size) : TByteSource(FHandle.Fd(), size);
    // The signature, the first chunk's length and type, then the width and height, big-endian.
    std::uint8_t head[24] = {};
    const bool inFile = open && e.Size >= 24 && std::uint64_t{e.Offset} + static_cast<std::uint64_t>(e.Size) <= size;
    if (!inFile || !source.ReadAt(e.Offset, head, sizeof head)) {
        throw Platform::EPNGError(where + "payload lies beyond the end of the file or is too short for a PNG header");
    }
    constexpr std::uint8_t Signature[12] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    if (std::memcmp(head, Signature, sizeof Signature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        throw Platform::EPNGError(where + "not a PNG stream (no signature and header chunk)");
    }
    auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
               std::uint32_t{head[at + 3]};
    };
    return {be32(16), be32(20)};
}

namespace {

// Why a file of this type cannot be a skin container; empty for a regular file.
std::string FileTypeDefect(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a skin container";
#ifdef S_ISFIFO
    if (S_ISFIFO(mode)) return "is a FIFO, not a skin container (only regular files are read)";
#endif
    return "is a device or another special file, not a skin container (only regular files are read)";
}

}  // namespace

void TKestrovaFS::Load() {
    Clear();
    FLoadDefect.clear();
    std::uint64_t fileSize = FContent.size();
    if (!FInMemory) {
        if (!FHandle.IsOpen()) {
            FLoadDefect = FFileName + ": cannot open: " + std::strerror(errno);
            return;
        }
        // A FIFO or device was opened without waiting (the open is non-blocking) and is refused
        // here, before anything is read from it.
        struct stat st {};
        if (::fstat(FHandle.Fd(), &st) != 0) {
            FLoadDefect = FFileName + ": cannot examine: " + std::strerror(errno);
            return;
        }
        if (const std::string defect = FileTypeDefect(st.st_mode); !defect.empty()) {
            FLoadDefect = FFileName + ": " + defect;
            return;
        }
        fileSize = static_cast<std::uint64_t>(st.st_size);
    }
    TByteSource source = FInMemory ? TByteSource(FContent.data(), fileSize) : TByteSource(FHandle.Fd(), fileSize);
    TFileHeader header;
    if (const std::string defect = ReadCheckedHeader(source, header); !defect.empty()) {
        FLoadDefect = FFileName + ": " + defect;
        return;
    }

    TDirectoryReader reader(source, header);
    const std::uint64_t directoryBytes = std::uint64_t{header.NamesOffset} - header.DirectoryOffset;
    const std::uint64_t wholeEntries = directoryBytes / KestrovaFSEntrySize;
    bool readToEnd = true;
    for (std::uint64_t index = 0; index < wholeEntries; ++index) {
        const std::uint64_t p = header.DirectoryOffset + index * KestrovaFSEntrySize;
        if (index == KestrovaFSMaxDirectory) {
            Skip(index, "the directory is longer than 1048576 entries; the rest is ignored");
            readToEnd = false;
            break;
        }
        if (!reader.InFile(p, KestrovaFSEntrySize)) {
            Skip(index, "the directory runs past the end of the file");
            readToEnd = false;
            break;
        }
        TDirectoryEntry entry;
        if (!reader.Entry(p, entry)) {
            Skip(index, std::string("the directory cannot be read: ") + std::strerror(errno));
            readToEnd = false;
            break;
        }
        if (entry.Kind < kfImage || entry.Kind > kfFont) {
            Skip(index, "unknown kind " + std::to_string(entry.Kind));
            continue;
        }
        if (FItems.size() >= KestrovaFSMaxEntries) {
            Skip(index, "more than 65536 entries");
            continue;
        }
        std::string name;
        TEntryValue value;
        const char* defect = reader.Name(entry, name);
        if (defect == nullptr) defect = reader.Value(entry, value);
        if (defect != nullptr) {
            Skip(index, defect);
            continue;
        }
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            AddInteger(name, *number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            AddString(name, *text);
        } else if (const auto* font = std::get_if<TKestrovaFSFont>(&value)) {
            AddFont(name, font->Name, font->Size, font->Color, FlagsToFontStyle(font->Style));
        } else {
            Append(name, kfImage);  // not loaded: decoded on request
        }
        FItems.back().Offset = entry.PayloadOffset;
        FItems.back().Size = static_cast<std::int32_t>(entry.Size);
    }
    // A directory whose end falls inside an entry holds part of one more record, which is named
    // rather than dropped.
    if (readToEnd && directoryBytes % KestrovaFSEntrySize != 0) {
        const std::uint64_t part = directoryBytes % KestrovaFSEntrySize;
        if (!reader.InFile(header.DirectoryOffset + wholeEntries * KestrovaFSEntrySize, part)) {
            Skip(wholeEntries, "the directory runs past the end of the file");
        } else {
            Skip(wholeEntries, "the directory ends " + std::to_string(part) + " bytes into this entry, which needs 16");
        }
    }
}

std::vector<std::uint8_t> TKestrovaFS::SaveToBytes() const {
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    // What a reader keeps is what a writer may write: more entries, or more names and texts, would
    // be left out when the file is read, so they are refused here, naming the limit.
    if (FItems.size() > KestrovaFSMaxEntries) {
        throw EKestrovaFSError(FFileName + ": " + std::to_string(FItems.size()) + " entries; a skin holds at most " +
                               std::to_string(KestrovaFSMaxEntries) + " (a reader leaves the rest out)");
    }
    std::vector<std::u16string> names;
    names.reserve(FItems.size());
    std::uint64_t nameUnits = 0;
    std::uint64_t textBytes = 0;  // counted as a reader counts them: UTF-16 names and faces, 8-bit texts
    for (const TEntry& e : FItems) {
        names.push_back(Utf8ToUtf16(e.Name));
        nameUnits += names.back().size();
        textBytes += 2 * std::uint64_t{names.back().size()};
        if (const auto* text = std::get_if<std::unique_ptr<std::string>>(&e.Data); text && *text) {
            textBytes += (*text)->size();
        } else if (const auto* font = std::get_if<std::unique_ptr<TKestrovaFSFont>>(&e.Data); font && *font) {
            textBytes += 2 * std::uint64_t{Utf8ToUtf16((*font)->Name).size()};
        }
    }
    if (textBytes > KestrovaFSTextBudget) {
        throw EKestrovaFSError(FFileName + ": names and texts take " + std::to_string(textBytes) +
                               " bytes (names and face names counted in UTF-16); a skin holds at most 16 MiB (" +
                               std::to_string(KestrovaFSTextBudget) + " bytes) of them, and a reader leaves the rest out");
    }
    std::uint64_t namesCursor = KestrovaFSHeaderSize + KestrovaFSEntrySize * std::uint64_t{FItems.size()};
    std::uint64_t payloadCursor = namesCursor + 2 * nameUnits;
    if (payloadCursor > limit) throw EKestrovaFSError(FFileName + ": directory does not fit in 4 GiB");
    const std::uint32_t namesOffset = static_cast<std::uint32_t>(namesCursor);
    const std::uint32_t payloadOffset = static_cast<std::uint32_t>(payloadCursor);

    std::vector<std::uint8_t> directory;
    std::vector<std::uint8_t> nameBytes;
    std::vector<std::uint8_t> payloads;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TEntry& e = FItems[i];
        std::vector<std::uint8_t> payload;
        if (const auto* image = std::get_if<std::shared_ptr<TPNGObject>>(&e.Data); image && *image) {
            try {
                (*image)->SaveToStream(payload);
            } catch (const Platform::EPNGError& err) {
                throw EKestrovaFSError(FFileName + ": image '" + e.Name + "': " + err.what());
            }
        } else if (const auto* cell = std::get_if<std::unique_ptr<std::int32_t>>(&e.Data); cell && *cell) {
            Put32(payload, static_cast<std::uint32_t>(**cell));
        } else if (const auto* text = std::get_if<std::unique_ptr<std::string>>(&e.Data); text && *text) {
            payload.assign((*text)->begin(), (*text)->end());
        } else if (const auto* font = std::get_if<std::unique_ptr<TKestrovaFSFont>>(&e.Data); font && *font) {
            const std::u16string face = Utf8ToUtf16((*font)->Name);
            Put16(payload, static_cast<std::uint16_t>(face.size()));
            PutUnits(payload, face);
            Put32(payload, static_cast<std::uint32_t>((*font)->Size));
            Put32(payload, (*font)->Color);
            Put16(payload, (*font)->Style);
        } else {
            throw EKestrovaFSError(FFileName + ": entry '" + e.Name + "' holds no value to write");
        }
        if (payload.size() > limit || payloadCursor + payload.size() > limit) {
            throw EKestrovaFSError(FFileName + ": content does not fit in 4 GiB");
        }
        directory.push_back(0xFF);
        directory.push_back(e.DataType);
        Put16(directory, static_cast<std::uint16_t>(names[i].size()));
        Put32(directory, static_cast<std::uint32_t>(namesCursor));
        Put32(directory, static_cast<std::uint32_t>(payload.size()));
        Put32(directory, static_cast<std::uint32_t>(payloadCursor));
        PutUnits(nameBytes, names[i]);
        namesCursor += 2 * std::uint64_t{names[i].size()};
        payloads.insert(payloads.end(), payload.begin(), payload.end());
        payloadCursor += payload.size();
    }
    // The end of the last payload written; 0 for a container without entries.
    const std::uint64_t contentEnd = FItems.empty() ? 0 : payloadCursor;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(payloadCursor));
    for (const std::uint8_t b : KestrovaFSMagic) bytes.push_back(b);
    Put32(bytes, static_cast<std::uint32_t>(contentEnd));
    Put32(bytes, static_cast<std::uint32_t>(KestrovaFSHeaderSize));
    Put32(bytes, namesOffset);
    Put32(bytes, payloadOffset);
    Put32(bytes, 0);  // the checksum, filled in below
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    bytes.insert(bytes.end(), nameBytes.begin(), nameBytes.end());
    bytes.insert(bytes.end(), payloads.begin(), payloads.end());
    std::uint32_t checksum = 0;
    CrcUpdate(checksum, bytes.data() + KestrovaFSHeaderSize, bytes.size() - KestrovaFSHeaderSize);
    for (int k = 0; k < 4; ++k) bytes[30 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(checksum >> (8 * k));
    return bytes;
}

void TKestrovaFS::Save() {
    const int fd = FHandle.Fd();
    std::vector<std::uint8_t> bytes = SaveToBytes();
    WriteAt(fd, 0, bytes.data(), bytes.size(), FFileName);
    // The file is not truncated: an older, longer file keeps its tail, which the checksum covers,
    // so it is computed again over the file as it now stands.
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EKestrovaFSError(FFileName + ": cannot examine: " + std::strerror(errno));
    if (static_cast<std::uint64_t>(st.st_size) <= bytes.size()) return;
    bool ok = false;
    TReadBlock first;
    const std::uint32_t checksum = ChecksumFrom(fd, KestrovaFSHeaderSize, ok, first);
    if (!ok) throw EKestrovaFSError(FFileName + ": cannot read back for the checksum: " + std::strerror(errno));
    std::uint8_t field[4];
    for (int k = 0; k < 4; ++k) field[k] = static_cast<std::uint8_t>(checksum >> (8 * k));
    WriteAt(fd, 30, field, sizeof field, FFileName);
}

void TKestrovaFS::Commit() {
    if (FReadOnly || !FHandle.IsOpen()) return;
    try {
        Save();
    } catch (...) {
        FHandle.Close();
        throw;
    }
    if (!FHandle.Close()) throw EKestrovaFSError(FFileName + ": cannot close: " + std::strerror(errno));
}

}  // namespace Kestrova
