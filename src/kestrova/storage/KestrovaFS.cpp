#include <kestrova/storage/KestrovaFS.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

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

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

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
    struct stat st {};
    if (::fstat(FHandle.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        FLoadDefect = FFileName + ": not a regular file";
        return;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);

    std::uint8_t header[KestrovaFSHeaderSize];
    if (!ReadAt(FHandle.Fd(), 0, header, sizeof header)) {
        FLoadDefect = FFileName + ": shorter than the 34-byte header";
        return;
    }
    const std::uint32_t dirOffset = Le32(header + 18);
    const std::uint32_t namesOffset = Le32(header + 22);
    bool ok = false;
    const std::uint32_t checksum = ChecksumFrom(FHandle.Fd(), dirOffset, ok);
    if (!ok) {
        FLoadDefect = FFileName + ": cannot read: " + std::strerror(errno);
        return;
    }
    if (checksum != Le32(header + 30)) {
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "the header says 0x%08X, the content gives 0x%08X", Le32(header + 30), checksum);
        FLoadDefect = FFileName + ": checksum mismatch: " + numbers;
        return;
    }

    // Every size and offset below comes from the file, so each read is checked against the file's
    // length first; allocations therefore never exceed the file's size, and names and texts
    // together stay within the text budget.
    auto inFile = [fileSize](std::uint64_t pos, std::uint64_t length) {
        return pos <= fileSize && length <= fileSize - pos;
    };
    std::uint64_t textLeft = KestrovaFSTextBudget;
    auto takeText = [&textLeft](std::uint64_t bytes) {
        if (bytes > textLeft) return false;
        textLeft -= bytes;
        return true;
    };
    constexpr std::uint64_t BlockEntries = 4096;
    std::vector<std::uint8_t> block;
    std::uint64_t blockStart = 0;
    std::uint64_t blockEnd = 0;
    std::uint64_t index = 0;
    for (std::uint64_t p = dirOffset; p < namesOffset; p += KestrovaFSEntrySize, ++index) {
        if (index == KestrovaFSMaxDirectory) {
            Skip(index, "the directory is longer than 1048576 entries; the rest is ignored");
            break;
        }
        if (!inFile(p, KestrovaFSEntrySize)) {
            Skip(index, "the directory runs past the end of the file");
            break;
        }
        // The directory is read in blocks of whole entries rather than one read per entry.
        if (p + KestrovaFSEntrySize > blockEnd) {
            const std::uint64_t wanted = std::min<std::uint64_t>(
                {BlockEntries * KestrovaFSEntrySize, std::uint64_t{namesOffset} - p, fileSize - p});
            block.resize(static_cast<std::size_t>(wanted - wanted % KestrovaFSEntrySize));
            if (block.empty() || !ReadAt(FHandle.Fd(), p, block.data(), block.size())) break;
            blockStart = p;
            blockEnd = p + block.size();
        }
        const std::uint8_t* entry = block.data() + (p - blockStart);
        const std::uint8_t kind = entry[1];
        const std::uint64_t nameBytes = 2u * std::uint64_t{Le16(entry + 2)};
        const std::uint32_t nameOffset = Le32(entry + 4);
        const std::uint32_t size = Le32(entry + 8);
        const std::uint32_t payloadOffset = Le32(entry + 12);
        if (kind < kfImage || kind > kfFont) {
            Skip(index, "unknown kind", kind);
            continue;
        }
        if (FItems.size() >= KestrovaFSMaxEntries) {
            Skip(index, "more than 65536 entries");
            continue;
        }
        if (!inFile(nameOffset, nameBytes)) {
            Skip(index, "its name lies beyond the end of the file");
            continue;
        }
        if (!takeText(nameBytes)) {
            Skip(index, "names and texts exceed 16 MiB");
            continue;
        }
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(nameBytes));
        if (!ReadAt(FHandle.Fd(), nameOffset, raw.data(), raw.size())) {
            Skip(index, "its name cannot be read");
            continue;
        }
        const std::string name = Utf16ToUtf8(UnitsFromBytes(raw));
        const char* const payloadBeyond = "its payload lies beyond the end of the file";

        switch (kind) {
            case kfImage: {
                TEntry& e = Append(name, kfImage);
                e.Loaded = false;
                break;
            }
            case kfInteger: {
                // At most four bytes are read; a shorter payload is zero-extended.
                std::uint8_t value[4] = {};
                const std::uint32_t take = size < 4 ? size : 4;
                if (!inFile(payloadOffset, take) || !ReadAt(FHandle.Fd(), payloadOffset, value, take)) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                AddInteger(name, static_cast<std::int32_t>(Le32(value)));
                break;
            }
            case kfString: {
                if (!inFile(payloadOffset, size)) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                if (!takeText(size)) {
                    Skip(index, "names and texts exceed 16 MiB");
                    continue;
                }
                std::string text(size, '\0');
                if (!ReadAt(FHandle.Fd(), payloadOffset, text.data(), text.size())) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                AddString(name, text);
                break;
            }
            case kfFont: {
                std::uint8_t count[2];
                if (!inFile(payloadOffset, 2) || !ReadAt(FHandle.Fd(), payloadOffset, count, 2)) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                const std::uint64_t faceBytes = 2u * std::uint64_t{Le16(count)};
                const std::uint64_t faceAt = std::uint64_t{payloadOffset} + 2;
                if (!inFile(faceAt, faceBytes + 10)) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                if (!takeText(faceBytes)) {
                    Skip(index, "names and texts exceed 16 MiB");
                    continue;
                }
                std::vector<std::uint8_t> face(static_cast<std::size_t>(faceBytes));
                std::uint8_t tail[10];
                if (!ReadAt(FHandle.Fd(), faceAt, face.data(), face.size()) ||
                    !ReadAt(FHandle.Fd(), faceAt + faceBytes, tail, sizeof tail)) {
                    Skip(index, payloadBeyond);
                    continue;
                }
                AddFont(name, Utf16ToUtf8(UnitsFromBytes(face)), static_cast<std::int32_t>(Le32(tail)),
                        Le32(tail + 4), FlagsToFontStyle(Le16(tail + 8)));
                break;
            }
            default:
                break;
        }
        FItems.back().Offset = payloadOffset;
        FItems.back().Size = static_cast<std::int32_t>(size);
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
