// SPDX-License-Identifier: MIT
#include <kestrova/gfx/PNGObject.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <kestrova/core/RegularFile.h>
#include <kestrova/gfx/PNGCodec.h>

namespace Kestrova::Platform {

namespace {

// A PNG file read from disk (for packing) is never larger than this.
constexpr std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;

}  // namespace

#ifdef _WIN32
// Windows: the ordinary allocator (large blocks come from the system's own page allocation).
std::uint8_t* TPNGObject::TPixelAllocator::allocate(std::size_t n) { return std::allocator<std::uint8_t>().allocate(n); }

void TPNGObject::TPixelAllocator::deallocate(std::uint8_t* p, std::size_t n) noexcept {
    std::allocator<std::uint8_t>().deallocate(p, n);
}
#else
// Blocks of 4 MiB and up are mapped straight from the system, smaller ones come from the ordinary
// allocator. A 1024 x 1024 picture takes 4194304 bytes, exactly the limit, and is mapped.
std::uint8_t* TPNGObject::TPixelAllocator::allocate(std::size_t n) {
    constexpr std::size_t Large = std::size_t{4} << 20;
    if (n < Large) return std::allocator<std::uint8_t>().allocate(n);
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by MAP_FAILED, not null; bad_alloc lets callers treat both paths alike.
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, n, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(p);
}

void TPNGObject::TPixelAllocator::deallocate(std::uint8_t* p, std::size_t n) noexcept {
    // This limit must equal the one in allocate, and n must be the size allocated: the size alone
    // tells which way the block was obtained, and so how it must be released.
    constexpr std::size_t Large = std::size_t{4} << 20;
    if (n < Large) {
        std::allocator<std::uint8_t>().deallocate(p, n);
    } else {
        ::munmap(p, n);
    }
}
#endif

// Whether every alpha byte of BGRA pixels is 255.
static bool EveryAlphaOpaque(const std::uint8_t* pixels, std::size_t bytes) {
    // Alpha is the fourth byte of each BGRA pixel, hence the start at 3.
    for (std::size_t i = 3; i < bytes; i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

std::uint8_t* TPNGObject::ScanLineForWrite(std::int32_t y) {
    // The kept stream would no longer match the pixels, and SaveToStream would write it in their
    // place.
    FOriginal.reset();
    FOpaque = false;
    // Copy on write: a block shared through Assign is duplicated first, so the other pictures keep
    // their pixels.
    if (FPixels.use_count() > 1) FPixels = std::make_shared<TBytes>(*FPixels);
    return FPixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) * 4;
}

void TPNGObject::SetSize(std::int32_t width, std::int32_t height) {
    // The product is taken in 64 bits so that it cannot overflow. Checking before any field is set
    // leaves the picture as it was when the size is refused.
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide ||
        std::int64_t{width} * height > MaxPixels) {
        throw EPNGError("PNG image size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is outside the supported range");
    }
    // Zero bytes make every pixel fully transparent, which is why the picture has alpha and is not
    // opaque.
    FPixels = std::make_shared<TBytes>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    FWidth = width;
    FHeight = height;
    FHasAlpha = true;
    FOpaque = false;
    FOriginal.reset();
}

void TPNGObject::LoadFromStream(std::span<const std::uint8_t> stream, TPixelBudget* budget) {
    // Clearing first means a stream that fails to decode leaves an empty picture, not the previous
    // one.
    Clear();
    auto pixels = std::make_shared<TBytes>();
    // Called from inside the codec, which may not be left by an exception there: a failed
    // allocation reads as nullptr.
    const TPNGRowsTarget rows{pixels.get(), [](void* target, std::size_t bytes) -> std::uint8_t* {
        try {
            auto& block = *static_cast<TBytes*>(target);
            block.assign(bytes, 0);
            return block.data();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }};
    const TPNGDecoded decoded = DecodePNGStream(stream, budget, rows);
    FWidth = decoded.Width;
    FHeight = decoded.Height;
    FHasAlpha = decoded.HasAlpha;
    // Having an alpha channel and being opaque are separate: a picture with alpha whose values are
    // all 255 sets both flags.
    FOpaque = EveryAlphaOpaque(pixels->data(), pixels->size());
    FPixels = std::move(pixels);
    // The source bytes are copied so that an unchanged picture is saved back byte for byte,
    // without encoding it again.
    FOriginal = std::make_shared<const std::vector<std::uint8_t>>(stream.begin(), stream.end());
}

void TPNGObject::LoadFromFile(const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    try {
        // Only a regular file is read, opened without waiting, and never beyond its size.
        TRegularFile file(fileName);
        // A file that does not start as a PNG stream is refused before the rest of it is read.
        const std::vector<std::uint8_t> start = file.Read(0, 8);
        // The length is tested first, since a shorter file gives fewer than the 8 bytes compared.
        if (start.size() < 8 || std::memcmp(start.data(), "\x89PNG\r\n\x1A\n", 8) != 0) {
            throw EPNGError(fileName + ": PNG stream does not decode: not a PNG file (the signature is missing)");
        }
        bytes = file.ReadAll(MaxFileBytes, "a PNG file");
    } catch (const EFileReadError& e) {
        throw EPNGError(e.what());
    }
    try {
        // The picture is first touched here, so a file that cannot be read leaves it unchanged,
        // while one that does not decode leaves it empty.
        LoadFromStream(bytes);
    } catch (const EPNGError& e) {
        throw EPNGError(fileName + ": " + e.what());
    }
}

// Appends to whatever the stream already holds, preferring the kept source bytes to a new
// encoding.
void TPNGObject::SaveToStream(std::vector<std::uint8_t>& stream) const {
    if (FOriginal) {
        stream.insert(stream.end(), FOriginal->begin(), FOriginal->end());
        return;
    }
    if (Empty()) throw EPNGError("Cannot encode an empty PNG image");
    EncodePNGStream(FPixels->data(), FWidth, FHeight, stream);
}

void TPNGObject::SaveToFile(const std::string& fileName) const {
    std::vector<std::uint8_t> bytes;
    // Encoding comes before the file is opened, because opening truncates it: a picture that
    // cannot be encoded leaves an existing file intact.
    SaveToStream(bytes);
    // Cleared so that an error left by some earlier call is not reported as the cause.
    errno = 0;
    std::ofstream out(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only then is still seen by the
    // test below.
    if (out) out.close();
    // The stream keeps no reason; errno still holds the system's from the failed call.
    if (!out) throw EPNGError(fileName + ": cannot write the PNG file: " + std::strerror(errno != 0 ? errno : EIO));
}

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
    // Pixels and source bytes are shared, not copied, so assigning costs the same for any size;
    // ScanLineForWrite separates them on the first change.
    FPixels = other->FPixels;
    FOriginal = other->FOriginal;
}

void TPNGObject::Clear() {
    FWidth = 0;
    FHeight = 0;
    FHasAlpha = false;
    FOpaque = false;
    // A new block replaces the old one, which other pictures may still share, and FPixels stays
    // non-null.
    FPixels = std::make_shared<TBytes>();
    FOriginal.reset();
}

}  // namespace Kestrova::Platform
