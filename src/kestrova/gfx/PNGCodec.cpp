// SPDX-License-Identifier: MIT
#include <kestrova/gfx/PNGCodec.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <kestrova/gfx/PNGStreamPlan.h>

namespace Kestrova::Platform {

namespace {

// Image data is handed to libpng in slices, so reading stops within one slice of the last row.
constexpr std::size_t FeedSlice = 16 * 1024;

// State shared with libpng's callbacks. It holds no object with a destructor, since libpng leaves
// its callbacks and the feeding loop by longjmp.
struct TDecoder {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    TPNGObject::TPixelBudget* Budget = nullptr;
    std::int64_t Charged = 0;
    std::uint64_t ImageDataBytes = 0;
    void* Pixels = nullptr;                                 // the picture's TBytes
    std::uint8_t* (*Allocate)(void* pixels, std::size_t bytes) = nullptr;  // zero-filled rows, or nullptr
    std::uint8_t* Rows = nullptr;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    bool Interlaced = false;
    bool HasAlpha = false;
    bool Complete = false;
    char Defect[256] = {};   // a defect found by our own checks, handed to png_error
    char Message[256] = {};  // the message libpng stopped with
};

TDecoder& DecoderOf(png_structp png) { return *static_cast<TDecoder*>(png_get_progressive_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<TDecoder*>(png_get_error_ptr(png));
    std::snprintf(d->Message, sizeof d->Message, "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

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
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width < 1 || height < 1 || width > static_cast<std::uint32_t>(TPNGObject::MaxSide) ||
        height > static_cast<std::uint32_t>(TPNGObject::MaxSide) || pixels > static_cast<std::uint64_t>(TPNGObject::MaxPixels)) {
        std::snprintf(d.Defect, sizeof d.Defect, "image size %ux%u is larger than supported", width, height);
        Refuse(d);
    }
    const std::uint64_t rowBytes = (std::uint64_t{width} * png_get_channels(png, info) * static_cast<unsigned>(depth) + 7) / 8;
    const std::uint64_t raw = std::uint64_t{height} * (rowBytes + 1);
    if (d.ImageDataBytes * PNGMaxInflateRatio + 1024 < raw) {
        std::snprintf(d.Defect, sizeof d.Defect, "%llu bytes of image data cannot hold the %ux%u rows declared",
                      static_cast<unsigned long long>(d.ImageDataBytes), width, height);
        Refuse(d);
    }
    if (d.ImageDataBytes > 2 * raw + PNGCompressedSlack) {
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
        d.Budget->Left -= static_cast<std::int64_t>(pixels);
        d.Charged = static_cast<std::int64_t>(pixels);
    }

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
    png_read_update_info(png, info);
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

void OnRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    TDecoder& d = DecoderOf(png);
    if (rowNumber >= d.Height) return;
    const std::size_t stride = std::size_t{d.Width} * 4;
    std::uint8_t* target = d.Rows + std::size_t{rowNumber} * stride;
    if (d.Interlaced) {
        png_progressive_combine_row(png, target, row);
    } else if (row != nullptr) {
        std::memcpy(target, row, stride);
    }
    // The last row of the last pass: nothing after it is read.
    if (rowNumber + 1 == d.Height && pass == (d.Interlaced ? 6 : 0)) d.Complete = true;
}

// Hands the planned ranges to libpng until the rows are complete; false when libpng stopped with an
// error (d.Message says which).
bool Feed(TDecoder& d, const std::uint8_t* data, const TPNGStreamPlan& plan) {
    if (setjmp(png_jmpbuf(d.Png))) return false;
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
    bool Keep = false;
    ~TDecoderGuard() {
        png_destroy_read_struct(&D.Png, D.Info != nullptr ? &D.Info : nullptr, nullptr);
        if (!Keep && D.Budget != nullptr) D.Budget->Left += D.Charged;
    }
};

}  // namespace

TPNGDecoded DecodePNGStream(std::span<const std::uint8_t> stream, TPNGObject::TPixelBudget* budget,
                            const TPNGRowsTarget& rows) {
    const TPNGStreamPlan plan = PlanPNGStream(stream);
    TDecoder d;
    d.Budget = budget;
    d.ImageDataBytes = plan.ImageDataBytes;
    d.Pixels = rows.Target;
    d.Allocate = rows.Allocate;
    d.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    if (d.Png == nullptr) throw PNGDecodeError("out of memory");
    TDecoderGuard guard{d};
    d.Info = png_create_info_struct(d.Png);
    if (d.Info == nullptr) throw PNGDecodeError("out of memory");
    png_set_user_limits(d.Png, static_cast<png_uint_32>(TPNGObject::MaxSide), static_cast<png_uint_32>(TPNGObject::MaxSide));
    png_set_chunk_cache_max(d.Png, 16);
    png_set_chunk_malloc_max(d.Png, 1 << 20);
    png_set_progressive_read_fn(d.Png, &d, OnInfo, OnRow, nullptr);

    if (!Feed(d, stream.data(), plan)) throw PNGDecodeError(d.Message);
    if (!d.Complete) {
        throw PNGDecodeError(d.Width == 0 ? "the stream ends before its image data"
                                       : "the image data ends before the last row");
    }
    guard.Keep = true;
    return TPNGDecoded{static_cast<std::int32_t>(d.Width), static_cast<std::int32_t>(d.Height), d.HasAlpha};
}

void EncodePNGStream(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                     std::vector<std::uint8_t>& stream) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EPNGError("PNG encoding failed: " + message);
    }
    const std::size_t at = stream.size();
    stream.resize(at + size);
    if (!png_image_write_to_memory(&image, stream.data() + at, &size, 0, pixels, 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        stream.resize(at);
        throw EPNGError("PNG encoding failed: " + message);
    }
    stream.resize(at + size);
}

}  // namespace Kestrova::Platform
