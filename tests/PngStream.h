// SPDX-License-Identifier: MIT
// Test helper: encodes pixels given in one of libpng's formats as a complete PNG stream, so tests
// can feed images of every colour type to the decoder and the drawing code.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestrova::Testing {

inline std::vector<std::uint8_t> EncodePng(png_uint_32 format, int width, int height, const void* pixels,
                                           const void* colormap = nullptr, int colormapEntries = 0) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
}

}  // namespace Kestrova::Testing
