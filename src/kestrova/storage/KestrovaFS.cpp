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

// The checksum of everything from start to the end of the file, in blocks of 64 KiB. Holes of a
// sparse file are zeros and are fed as such without being read.
std::uint32_t ChecksumFrom(int fd, std::uint64_t start, bool& ok) {
    std::vector<std::uint8_t> block(64 * 1024);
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
        const std::size_t want = pos < dataEnd ? static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), dataEnd - pos)) : block.size();
        ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        CrcUpdate(r, block.data(), static_cast<std::size_t>(n));
        pos += static_cast<std::uint64_t>(n);
    }
    return r;
}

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

// Reads the header of the open file fd and checks the content against its checksum: the defect
// that makes the file unusable, or empty when it is whole (then fileSize and header are set).
std::string ReadCheckedHeader(int fd, std::uint64_t& fileSize, TFileHeader& header) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
    fileSize = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t bytes[KestrovaFSHeaderSize];
    if (!ReadAt(fd, 0, bytes, sizeof bytes)) return "shorter than the 34-byte header";
    header = TFileHeader::Parse(bytes);
    bool ok = false;
    const std::uint32_t checksum = ChecksumFrom(fd, header.DirectoryOffset, ok);
    if (!ok) return std::string("cannot read: ") + std::strerror(errno);
    if (checksum != header.Checksum) {
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "the header says 0x%08X, the content gives 0x%08X", header.Checksum,
                      checksum);
        return std::string("checksum mismatch: ") + numbers;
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
    TDirectoryReader(int fd, std::uint64_t fileSize, const TFileHeader& header)
        : FFd(fd), FFileSize(fileSize), FNamesOffset(header.NamesOffset) {}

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
            if (FBlock.empty() || !ReadAt(FFd, p, FBlock.data(), FBlock.size())) return false;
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
        if (!ReadAt(FFd, e.NameOffset, raw.data(), raw.size())) return "its name cannot be read";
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
        if (!InFile(e.PayloadOffset, take) || !ReadAt(FFd, e.PayloadOffset, bytes, take)) return PayloadBeyond;
        value = static_cast<std::int32_t>(TFieldReader(bytes, sizeof bytes).U32());
        return nullptr;
    }

    const char* Text(const TDirectoryEntry& e, std::string& text) {
        if (!InFile(e.PayloadOffset, e.Size)) return PayloadBeyond;
        if (!TakeText(e.Size)) return TextBudgetSpent;
        text.assign(e.Size, '\0');
        if (!ReadAt(FFd, e.PayloadOffset, text.data(), text.size())) return PayloadBeyond;
        return nullptr;
    }

    // The face name's length in UTF-16 units, the face name, then the tail.
    const char* Font(const TDirectoryEntry& e, TKestrovaFSFont& font) {
        std::uint8_t count[2];
        if (!InFile(e.PayloadOffset, 2) || !ReadAt(FFd, e.PayloadOffset, count, 2)) return PayloadBeyond;
        const std::uint64_t faceBytes = 2u * std::uint64_t{TFieldReader(count, sizeof count).U16()};
        const std::uint64_t faceAt = std::uint64_t{e.PayloadOffset} + 2;
        if (!InFile(faceAt, faceBytes + TFontTail::Size)) return PayloadBeyond;
        if (!TakeText(faceBytes)) return TextBudgetSpent;
        std::vector<std::uint8_t> face(static_cast<std::size_t>(faceBytes));
        std::uint8_t tailBytes[TFontTail::Size];
        if (!ReadAt(FFd, faceAt, face.data(), face.size()) ||
            !ReadAt(FFd, faceAt + faceBytes, tailBytes, sizeof tailBytes)) {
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

    int FFd;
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
            if (ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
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
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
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

void TKestrovaFS::Skip(std::uint64_t entry, const char* reason, int number) {
    ++FSkippedCount;
    if (FSkipped.size() >= 100) return;
    FSkipped.push_back({entry, number < 0 ? std::string(reason) : std::string(reason) + " " + std::to_string(number)});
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
    const bool inFile = FHandle.IsOpen() && ::fstat(FHandle.Fd(), &st) == 0 && e.Size >= 0 &&
                        std::uint64_t{e.Offset} + static_cast<std::uint64_t>(e.Size) <=
                            static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint8_t> buffer(inFile ? static_cast<std::size_t>(e.Size) : 0);
    if (!inFile || !ReadAt(FHandle.Fd(), e.Offset, buffer.data(), buffer.size())) {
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

void TKestrovaFS::Load() {
    Clear();
    FLoadDefect.clear();
    if (!FHandle.IsOpen()) {
        FLoadDefect = FFileName + ": cannot open: " + std::strerror(errno);
        return;
    }
    std::uint64_t fileSize = 0;
    TFileHeader header;
    if (const std::string defect = ReadCheckedHeader(FHandle.Fd(), fileSize, header); !defect.empty()) {
        FLoadDefect = FFileName + ": " + defect;
        return;
    }

    TDirectoryReader reader(FHandle.Fd(), fileSize, header);
    std::uint64_t index = 0;
    for (std::uint64_t p = header.DirectoryOffset; p < header.NamesOffset; p += KestrovaFSEntrySize, ++index) {
        if (index == KestrovaFSMaxDirectory) {
            Skip(index, "the directory is longer than 1048576 entries; the rest is ignored");
            break;
        }
        if (!reader.InFile(p, KestrovaFSEntrySize)) {
            Skip(index, "the directory runs past the end of the file");
            break;
        }
        TDirectoryEntry entry;
        if (!reader.Entry(p, entry)) break;
        if (entry.Kind < kfImage || entry.Kind > kfFont) {
            Skip(index, "unknown kind", entry.Kind);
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
}

void TKestrovaFS::Save() {
    const int fd = FHandle.Fd();
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::u16string> names;
    names.reserve(FItems.size());
    std::uint64_t nameUnits = 0;
    for (const TEntry& e : FItems) {
        names.push_back(Utf8ToUtf16(e.Name));
        nameUnits += names.back().size();
    }
    std::uint64_t dirCursor = KestrovaFSHeaderSize;
    std::uint64_t namesCursor = KestrovaFSHeaderSize + KestrovaFSEntrySize * std::uint64_t{FItems.size()};
    std::uint64_t payloadCursor = namesCursor + 2 * nameUnits;
    if (payloadCursor > limit) throw EKestrovaFSError(FFileName + ": directory does not fit in 4 GiB");

    std::vector<std::uint8_t> header;
    header.insert(header.end(), KestrovaFSMagic, KestrovaFSMagic + sizeof KestrovaFSMagic);
    std::uint64_t contentEnd = 0;
    const std::uint32_t namesOffset = static_cast<std::uint32_t>(namesCursor);
    const std::uint32_t payloadOffset = static_cast<std::uint32_t>(payloadCursor);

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

        std::vector<std::uint8_t> record;
        record.push_back(0xFF);
        record.push_back(e.DataType);
        Put16(record, static_cast<std::uint16_t>(names[i].size()));
        Put32(record, static_cast<std::uint32_t>(namesCursor));
        Put32(record, static_cast<std::uint32_t>(payload.size()));
        Put32(record, static_cast<std::uint32_t>(payloadCursor));
        WriteAt(fd, dirCursor, record.data(), record.size(), FFileName);
        dirCursor += KestrovaFSEntrySize;

        std::vector<std::uint8_t> nameBytes;
        PutUnits(nameBytes, names[i]);
        WriteAt(fd, namesCursor, nameBytes.data(), nameBytes.size(), FFileName);
        namesCursor += nameBytes.size();

        WriteAt(fd, payloadCursor, payload.data(), payload.size(), FFileName);
        payloadCursor += payload.size();
        contentEnd = payloadCursor;
    }

    Put32(header, static_cast<std::uint32_t>(contentEnd));
    Put32(header, static_cast<std::uint32_t>(KestrovaFSHeaderSize));
    Put32(header, namesOffset);
    Put32(header, payloadOffset);
    bool ok = false;
    const std::uint32_t checksum = ChecksumFrom(fd, KestrovaFSHeaderSize, ok);
    if (!ok) throw EKestrovaFSError(FFileName + ": cannot read back for the checksum: " + std::strerror(errno));
    Put32(header, checksum);
    WriteAt(fd, 0, header.data(), header.size(), FFileName);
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
