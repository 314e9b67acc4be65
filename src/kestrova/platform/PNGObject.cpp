/*
 * Decodes PNG data into 8-bit BGRA rows and encodes such rows back to PNG, using libpng. Loading
 * first walks the chunks to plan which byte ranges libpng may see, then feeds them in slices;
 * callbacks check the header, allocate the rows and fill them. A decoder struct carries the state
 * between these steps, and errors travel through it by longjmp until the loader turns them into
 * exceptions. Pixels are shared between assigned pictures and copied on the first write. The bytes
 * a picture was loaded from are kept until it changes, so saving an untouched picture returns them
 * exactly.
 */
#include <kestrova/platform/PNGObject.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrova::Platform {

namespace {

// Deflate turns one byte into at most 1032 bytes: a stream too short to hold the rows its header
// declares is refused before any row is allocated.
constexpr std::uint64_t MaxInflateRatio = 1032;
// Compressed data far beyond what the rows can need is refused rather than inflated.
constexpr std::uint64_t CompressedSlack = 64 * 1024;
// Image data is handed to libpng in slices, so reading stops within one slice of the last row.
constexpr std::size_t FeedSlice = 16 * 1024;
// PLTE holds at most 768 bytes and tRNS 256; IHDR and IEND are fixed.
constexpr std::uint32_t MaxSmallChunk = 4096;
// A PNG file read from disk (for packing) is never larger than this.
constexpr std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;

const std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Reads a big-endian number, the order PNG uses for chunk lengths: bytes 0, 0, 1, 0 give 256. The
// casts come before the shifts so that a first byte of 128 or more does not overflow a signed int.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

EPNGError DecodeError(const std::string& defect) { return EPNGError("PNG stream does not decode: " + defect); }

// The byte ranges of the stream that libpng sees, and the total of the image data. Only the chunks
// that decide the stored values are handed over (header, palette, transparency, image data, end):
// colour-space, text and other ancillary chunks are read past unparsed, since the pictures are
// defined on the stored values.
struct TStreamPlan {
    // Half-open [first, second) offsets into the stream, in ascending order and without overlap.
    std::vector<std::pair<std::size_t, std::size_t>> Ranges;
    // Sum of the lengths the IDAT chunks declare, so a chunk cut off by the end of the stream
    // still counts in full.
    std::uint64_t ImageDataBytes = 0;
};

// Walks the chunk headers only; checksums, chunk order and the contents of the chunks are left to
// libpng.
TStreamPlan PlanStream(std::span<const std::uint8_t> stream) {
    if (stream.size() < sizeof Signature || std::memcmp(stream.data(), Signature, sizeof Signature) != 0) {
        throw DecodeError("not a PNG stream (the signature is missing)");
    }
    TStreamPlan plan;
    plan.Ranges.emplace_back(0, sizeof Signature);
    std::size_t at = sizeof Signature;
    while (at < stream.size()) {
        const std::size_t left = stream.size() - at;
        // Too short for a length and a type. The tail is passed on as it is, and libpng simply
        // waits for the rest.
        if (left < 8) {
            plan.Ranges.emplace_back(at, stream.size());
            break;
        }
        const std::uint8_t* head = stream.data() + at;
        const std::uint32_t length = Be32(head);
        const std::uint8_t* type = head + 4;
        if (length > 0x7FFFFFFFu) throw DecodeError("a chunk declares an invalid length");
        // The 12 covers length, type and checksum, four bytes each, so a 13-byte IHDR takes 25.
        // The sum is made in 64 bits and cut to what is left, so end never passes the stream; it
        // is at least 8 beyond at, so the loop always advances.
        const std::size_t end = at + std::min<std::uint64_t>(std::uint64_t{length} + 12, left);
        // Bit 0x20 is the lower-case bit of the first letter: clear in IDAT, which a decoder must
        // understand, and set in tRNS, which it may skip.
        const bool critical = (type[0] & 0x20) == 0;
        if (IsType(type, "IDAT")) {
            plan.ImageDataBytes += length;
            plan.Ranges.emplace_back(at, end);
        } else if (critical || IsType(type, "tRNS")) {
            if (!IsType(type, "IHDR") && !IsType(type, "PLTE") && !IsType(type, "IEND") && !IsType(type, "tRNS")) {
                std::string name(reinterpret_cast<const char*>(type), 4);
                // The type bytes come from the stream, so unprintable ones are replaced before
                // they reach the message.
                for (char& c : name) c = (c >= 32 && c < 127) ? c : '?';
                throw DecodeError("unknown critical chunk '" + name + "'");
            }
            if (length > MaxSmallChunk) throw DecodeError("chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' is too long");
            plan.Ranges.emplace_back(at, end);
            if (IsType(type, "IEND")) break;
        }
        at = end;
    }
    return plan;
}

// State shared with libpng's callbacks. It holds no object with a destructor, since libpng leaves
// its callbacks and the feeding loop by longjmp.
struct TDecoder {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    TPNGObject::TPixelBudget* Budget = nullptr;
    // Pixels OnInfo has taken from Budget; TDecoderGuard gives them back unless the load succeeds.
    std::int64_t Charged = 0;
    std::uint64_t ImageDataBytes = 0;
    void* Pixels = nullptr;                                 // the picture's TBytes
    std::uint8_t* (*Allocate)(void* pixels, std::size_t bytes) = nullptr;  // zero-filled rows, or nullptr
    std::uint8_t* Rows = nullptr;
    // Stays 0 until OnInfo has finished, which lets LoadFromStream tell a stream that ends before
    // its image data from one that ends within it.
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    bool Interlaced = false;
    bool HasAlpha = false;
    bool Complete = false;
    char Defect[256] = {};   // a defect found by our own checks, handed to png_error
    char Message[256] = {};  // the message libpng stopped with
};

TDecoder& DecoderOf(png_structp png) { return *static_cast<TDecoder*>(png_get_progressive_ptr(png)); }

// libpng does not allow an error handler to return, so this jumps to the setjmp in Feed. The state
// comes from the error pointer, which is set when the read struct is created, earlier than the
// progressive one.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<TDecoder*>(png_get_error_ptr(png));
    std::snprintf(d->Message, sizeof d->Message, "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

// Drops warnings; with no handler given, libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

// Goes through png_error to OnError, which copies Defect into Message. The two buffers must stay
// separate, since snprintf may not read from the buffer it writes.
[[noreturn]] void Refuse(TDecoder& d) { png_error(d.Png, d.Defect); }

// The header is known and the first image data follows: checks the size against the data and the
// budget, sets the transforms to 8-bit BGRA of stored values, and allocates the rows.
void OnInfo(png_structp png, png_infop info) {
    TDecoder& d = DecoderOf(png);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Widened first, because the product of two 32-bit sides can exceed 32 bits.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width < 1 || height < 1 || width > static_cast<std::uint32_t>(TPNGObject::MaxSide) ||
        height > static_cast<std::uint32_t>(TPNGObject::MaxSide) || pixels > static_cast<std::uint64_t>(TPNGObject::MaxPixels)) {
        std::snprintf(d.Defect, sizeof d.Defect, "image size %ux%u is larger than supported", width, height);
        Refuse(d);
    }
    // Bits are rounded up to whole bytes, and each row has one filter byte in front. At 100x100 in
    // 8-bit RGB, rowBytes is 300 and raw is 30100; 28 bytes of image data are then refused (28 *
    // 1032 + 1024 = 29920) and 29 pass.
    const std::uint64_t rowBytes = (std::uint64_t{width} * png_get_channels(png, info) * static_cast<unsigned>(depth) + 7) / 8;
    const std::uint64_t raw = std::uint64_t{height} * (rowBytes + 1);
    if (d.ImageDataBytes * MaxInflateRatio + 1024 < raw) {
        std::snprintf(d.Defect, sizeof d.Defect, "%llu bytes of image data cannot hold the %ux%u rows declared",
                      static_cast<unsigned long long>(d.ImageDataBytes), width, height);
        Refuse(d);
    }
    if (d.ImageDataBytes > 2 * raw + CompressedSlack) {
        std::snprintf(d.Defect, sizeof d.Defect, "%llu bytes of image data are far more than %ux%u rows need",
                      static_cast<unsigned long long>(d.ImageDataBytes), width, height);
        Refuse(d);
    }
    if (d.Budget != nullptr) {
        if (static_cast<std::int64_t>(pixels) > d.Budget->Left) {
            std::snprintf(d.Defect, sizeof d.Defect,
                          "image size %ux%u exceeds what is left of the pixel budget (%lld pixels)", width, height,
                          static_cast<long long>(d.Budget->Left));
            Refuse(d);
        }
        // Charged before the rows are allocated and recorded in Charged at once, so any later
        // failure can be undone by the guard.
        d.Budget->Left -= static_cast<std::int64_t>(pixels);
        d.Charged = static_cast<std::int64_t>(pixels);
    }

    // Describes the file, not the rows: an RGB picture without tRNS gives false although its rows
    // get an alpha byte of 255 below.
    d.HasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palette to colours, sub-byte grey scaled to 0..255, transparency keys to alpha.
    png_set_expand(png);
    // 16-bit samples become round(v * 255 / 65535).
    if (depth == 16) png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!d.HasAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    d.Interlaced = interlace != PNG_INTERLACE_NONE;
    if (d.Interlaced) (void)png_set_interlace_handling(png);
    // Applies the transforms chosen above to info, so that png_get_rowbytes reports the output
    // layout. It has to follow all the png_set calls.
    png_read_update_info(png, info);
    // OnRow copies Width * 4 bytes per row, so any other row length must be refused here, before a
    // row arrives.
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) {
        std::snprintf(d.Defect, sizeof d.Defect, "unexpected row layout after the transforms");
        Refuse(d);
    }

    d.Rows = d.Allocate(d.Pixels, static_cast<std::size_t>(pixels) * 4);
    if (d.Rows == nullptr) {
        std::snprintf(d.Defect, sizeof d.Defect, "out of memory for %ux%u pixels", width, height);
        Refuse(d);
    }
    d.Width = width;
    d.Height = height;
}

// Stores one decoded row. For an interlaced picture libpng calls this for the rows of each pass,
// with a null row where the pass brings nothing new.
void OnRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    TDecoder& d = DecoderOf(png);
    if (rowNumber >= d.Height) return;
    const std::size_t stride = std::size_t{d.Width} * 4;
    std::uint8_t* target = d.Rows + std::size_t{rowNumber} * stride;
    if (d.Interlaced) {
        // Merges the new pixels of this pass into what earlier passes left in the target, and
        // leaves it alone when row is null.
        png_progressive_combine_row(png, target, row);
    } else if (row != nullptr) {
        std::memcpy(target, row, stride);
    }
    // The last row of the last pass: nothing after it is read.
    if (rowNumber + 1 == d.Height && pass == (d.Interlaced ? 6 : 0)) d.Complete = true;
}

// Hands the planned ranges to libpng until the rows are complete; false when libpng stopped with an
// error (d.Message says which).
bool Feed(TDecoder& d, const std::uint8_t* data, const TStreamPlan& plan) {
    // An error inside png_process_data comes back here as a nonzero result. The jump runs no
    // destructors, so this function must not hold objects that need one.
    if (setjmp(png_jmpbuf(d.Png))) return false;
    // Ranges are fed back to back, so libpng sees a stream without the skipped chunks. A range of
    // 40000 bytes goes in as 16384, 16384 and 7232.
    for (std::size_t r = 0; r < plan.Ranges.size() && !d.Complete; ++r) {
        for (std::size_t at = plan.Ranges[r].first; at < plan.Ranges[r].second && !d.Complete; at += FeedSlice) {
            const std::size_t n = std::min(FeedSlice, plan.Ranges[r].second - at);
            png_process_data(d.Png, d.Info, const_cast<png_bytep>(data + at), n);
        }
    }
    return true;
}

// Frees libpng's state and returns unused budget on every path out of LoadFromStream.
struct TDecoderGuard {
    TDecoder& D;
    // Set once the picture is complete, so that its pixels stay charged to the budget.
    bool Keep = false;
    ~TDecoderGuard() {
        png_destroy_read_struct(&D.Png, D.Info != nullptr ? &D.Info : nullptr, nullptr);
        if (!Keep && D.Budget != nullptr) D.Budget->Left += D.Charged;
    }
};

}  // namespace

std::uint8_t* TPNGObject::TPixelAllocator::allocate(std::size_t n) {
    // Must equal the limit in deallocate. A 1024x1024 picture needs exactly 4 MiB and is therefore
    // already mapped.
    constexpr std::size_t Large = std::size_t{4} << 20;
    if (n < Large) return std::allocator<std::uint8_t>().allocate(n);
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, n, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(p);
}

// Only n tells how the block was obtained, so it must be the size that was passed to allocate.
void TPNGObject::TPixelAllocator::deallocate(std::uint8_t* p, std::size_t n) noexcept {
    constexpr std::size_t Large = std::size_t{4} << 20;
    if (n < Large) {
        std::allocator<std::uint8_t>().deallocate(p, n);
    } else {
        ::munmap(p, n);
    }
}

// Whether every alpha byte of BGRA pixels is 255.
static bool EveryAlphaOpaque(const std::uint8_t* pixels, std::size_t bytes) {
    // Alpha is the fourth byte of each pixel, hence the start at 3; the first value other than 255
    // ends the scan.
    for (std::size_t i = 3; i < bytes; i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

// Gives a writable row after separating the pixels from pictures that share them. The kept
// original bytes are dropped, or saving would ignore the edit, and FOpaque is cleared because the
// caller may write any alpha. y is not checked. Fetch the pointer again after assigning this
// picture to another, since they then share the buffer.
std::uint8_t* TPNGObject::ScanLineForWrite(std::int32_t y) {
    FOriginal.reset();
    FOpaque = false;
    if (FPixels.use_count() > 1) FPixels = std::make_shared<TBytes>(*FPixels);
    return FPixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) * 4;
}

// A refused size throws before any member changes, so the old picture survives. Otherwise the
// pixels are all zero, which is fully transparent, and pictures that shared the old buffer keep
// it.
void TPNGObject::SetSize(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide ||
        std::int64_t{width} * height > MaxPixels) {
        throw EPNGError("PNG image size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is outside the supported range");
    }
    FPixels = std::make_shared<TBytes>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    FWidth = width;
    FHeight = height;
    FHasAlpha = true;
    FOpaque = false;
    FOriginal.reset();
}

void TPNGObject::LoadFromStream(std::span<const std::uint8_t> stream, TPixelBudget* budget) {
    // Clearing first means that a failed load leaves an empty picture, not the previous one.
    Clear();
    const TStreamPlan plan = PlanStream(stream);
    auto pixels = std::make_shared<TBytes>();
    TDecoder d;
    d.Budget = budget;
    d.ImageDataBytes = plan.ImageDataBytes;
    d.Pixels = pixels.get();
    // Called from libpng's callback, which must not throw: a failed allocation reads as nullptr.
    d.Allocate = [](void* target, std::size_t bytes) -> std::uint8_t* {
        try {
            auto& rows = *static_cast<TBytes*>(target);
            rows.assign(bytes, 0);
            return rows.data();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    };
    d.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    if (d.Png == nullptr) throw DecodeError("out of memory");
    // Created only once Png exists, and declared after d, so that it runs while d is still alive.
    TDecoderGuard guard{d};
    d.Info = png_create_info_struct(d.Png);
    if (d.Info == nullptr) throw DecodeError("out of memory");
    png_set_user_limits(d.Png, static_cast<png_uint_32>(MaxSide), static_cast<png_uint_32>(MaxSide));
    png_set_chunk_cache_max(d.Png, 16);
    png_set_chunk_malloc_max(d.Png, 1 << 20);
    // No end callback is needed, since OnRow marks completion at the last row.
    png_set_progressive_read_fn(d.Png, &d, OnInfo, OnRow, nullptr);

    if (!Feed(d, stream.data(), plan)) throw DecodeError(d.Message);
    // Feed also returns true when the data merely runs out, because libpng then waits for more.
    // Only Complete proves that the last row arrived; a stream cut off after that row still loads.
    if (!d.Complete) {
        throw DecodeError(d.Width == 0 ? "the stream ends before its image data"
                                       : "the image data ends before the last row");
    }
    guard.Keep = true;
    FWidth = static_cast<std::int32_t>(d.Width);
    FHeight = static_cast<std::int32_t>(d.Height);
    FHasAlpha = d.HasAlpha;
    // Tested on the pixels, so a picture with an alpha channel that is 255 throughout still counts
    // as opaque.
    FOpaque = EveryAlphaOpaque(pixels->data(), pixels->size());
    FPixels = std::move(pixels);
    FOriginal = std::make_shared<const std::vector<std::uint8_t>>(stream.begin(), stream.end());
}

// Failing to open or read the file leaves the current picture as it was; a decoding failure leaves
// it empty, because LoadFromStream clears it first.
void TPNGObject::LoadFromFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EPNGError(fileName + ": cannot open: " + std::strerror(errno));
    struct TFd {
        int Fd;
        ~TFd() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EPNGError(fileName + ": cannot read: " + std::strerror(errno));
    // Only a regular file has an st_size that can be used to size the buffer.
    if (!S_ISREG(st.st_mode)) throw EPNGError(fileName + ": not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > MaxFileBytes) throw EPNGError(fileName + ": larger than 1 GiB");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EPNGError(fileName + ": cannot read: " + std::strerror(errno));
        // The file became shorter after fstat; the resize below drops the unread tail.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    try {
        LoadFromStream(bytes);
    } catch (const EPNGError& e) {
        throw EPNGError(fileName + ": " + e.what());
    }
}

// Appends to stream. An unchanged loaded picture is written as its original bytes, including the
// chunks the decoder skipped; otherwise the pixels are encoded.
void TPNGObject::SaveToStream(std::vector<std::uint8_t>& stream) const {
    if (FOriginal) {
        stream.insert(stream.end(), FOriginal->begin(), FOriginal->end());
        return;
    }
    if (Empty()) throw EPNGError("Cannot encode an empty PNG image");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(FWidth);
    image.height = static_cast<png_uint_32>(FHeight);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no output buffer this only measures. The macro takes the image itself, not its address,
    // and a row stride of 0 means tightly packed rows.
    if (!png_image_write_get_memory_size(image, size, 0, FPixels->data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EPNGError("PNG encoding failed: " + message);
    }
    const std::size_t at = stream.size();
    stream.resize(at + size);
    if (!png_image_write_to_memory(&image, stream.data() + at, &size, 0, FPixels->data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        // Puts the caller's stream back to its former length.
        stream.resize(at);
        throw EPNGError("PNG encoding failed: " + message);
    }
    stream.resize(at + size);
}

void TPNGObject::SaveToFile(const std::string& fileName) const {
    std::vector<std::uint8_t> bytes;
    // Encoding comes before the file is opened, so an encoding error does not truncate an existing
    // file.
    SaveToStream(bytes);
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EPNGError("Cannot write PNG file " + fileName);
}

// Shares the pixels and original bytes instead of copying them; ScanLineForWrite separates the
// pixels when either picture is edited. Sources of other classes go to the base class.
void TPNGObject::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TPNGObject*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) return;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FHasAlpha = other->FHasAlpha;
    FOpaque = other->FOpaque;
    FPixels = other->FPixels;
    FOriginal = other->FOriginal;
}

void TPNGObject::Clear() {
    FWidth = 0;
    FHeight = 0;
    FHasAlpha = false;
    FOpaque = false;
    // A new empty buffer rather than null, so FPixels can still be dereferenced, and pictures
    // sharing the old one are unaffected.
    FPixels = std::make_shared<TBytes>();
    FOriginal.reset();
}

}  // namespace Kestrova::Platform
