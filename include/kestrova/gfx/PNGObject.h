// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TPNGObject
/// TPNGObject: a PNG picture held as 8-bit BGRA rows, top row first. Any standard PNG stream decodes
/// into it, to the sample values it stores: every colour type and bit depth, interlaced or not, with
/// transparency keys turned into alpha and a missing alpha channel read as 255; colour-space chunks
/// are ignored. The stream it was decoded from is kept, so an unmodified image is written back byte
/// for byte. Copies share their pixels until one of them is written to.
///
/// Not thread-safe: an image and the copies sharing its pixels are used from one thread.
#pragma once

#include <kestrova/core/Config.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <kestrova/core/Persistent.h>

namespace Kestrova::Platform {

/// A PNG stream that cannot be decoded or encoded, a file that cannot be read or written, or a size out of range.
class KESTROVA_API EPNGError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KESTROVA_API TPNGObject : public TPersistent {
public:
    /// Largest picture accepted, per side and in all: bounds what a small, hostile stream can make
    /// the decoder allocate.
    static constexpr std::int32_t MaxSide = 16384;
    /// The largest number of pixels, width times height.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

    /// Pixels that several decodes may still allocate between them; each decode takes its picture's
    /// pixels from Left before allocating them, and refuses the stream when they are not there.
    struct TPixelBudget {
        /// Pixels still available.
        std::int64_t Left = 0;
    };

    TPNGObject() = default;

    /// The width in pixels; 0 while empty.
    std::int32_t Width() const { return FWidth; }
    /// The height in pixels; 0 while empty.
    std::int32_t Height() const { return FHeight; }
    /// True when the image has no pixel.
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    /// Whether the decoded stream carried an alpha channel or transparency.
    bool HasAlpha() const { return FHasAlpha; }
    /// Whether every pixel's alpha is 255, decided once when decoded; drawing copies such a picture
    /// instead of blending it. Writing through ScanLineForWrite clears it.
    bool Opaque() const { return FOpaque; }

    /// Row y (0 = top) as Width() pixels of blue, green, red, alpha. Callers keep 0 <= y < Height().
    const std::uint8_t* ScanLine(std::int32_t y) const {
        return FPixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) * 4;
    }
    /// A writable row; writing through it makes the image differ from the stream it was read from.
    std::uint8_t* ScanLineForWrite(std::int32_t y);

    /// Makes a blank picture (every pixel 0, 0, 0, 0). Sizes outside 1..MaxSide raise EPNGError.
    void SetSize(std::int32_t width, std::int32_t height);

    /// Decodes a complete PNG stream. On failure raises EPNGError naming the defect and leaves the
    /// image empty. With a budget, the picture's pixels are taken from it before they are allocated.
    void LoadFromStream(std::span<const std::uint8_t> stream, TPixelBudget* budget = nullptr);
    /// Reads a regular file and decodes it; errors name the file.
    void LoadFromFile(const std::string& fileName);
    /// Appends the image as a complete PNG stream: the original bytes when unmodified, otherwise a
    /// new 8-bit RGBA encoding. An empty image raises EPNGError.
    void SaveToStream(std::vector<std::uint8_t>& stream) const;
    /// Writes SaveToStream's bytes to fileName, replacing it; EPNGError when the file cannot be written.
    void SaveToFile(const std::string& fileName) const;

    void Assign(const TPersistent& source) override;
    /// Empties the image and forgets the original stream.
    void Clear();

private:
    // Allocates large pixel blocks as whole pages the system may back with huge pages, which makes
    // a large picture cost a few page faults rather than one per 4 KB.
    struct TPixelAllocator {
        using value_type = std::uint8_t;
        template <class U>
        struct rebind {
            using other = TPixelAllocator;  // only ever asked for bytes
        };
        TPixelAllocator() = default;
        std::uint8_t* allocate(std::size_t n);
        void deallocate(std::uint8_t* p, std::size_t n) noexcept;
        bool operator==(const TPixelAllocator&) const { return true; }
    };
    using TBytes = std::vector<std::uint8_t, TPixelAllocator>;

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    bool FHasAlpha = false;
    bool FOpaque = false;
    std::shared_ptr<TBytes> FPixels = std::make_shared<TBytes>();  ///< shared with copies until written
    std::shared_ptr<const std::vector<std::uint8_t>> FOriginal;  ///< the stream decoded, while the pixels still match it
};

}  // namespace Kestrova::Platform
