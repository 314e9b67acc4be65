#include <kestrova/platform/PNGObject.h>

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace Kestrova::Platform {

namespace {

// Frees the decoder's state on every path out of LoadFromStream.
struct TImageGuard {
    png_image* Image;
    ~TImageGuard() { png_image_free(Image); }
};

// Whether every alpha byte of BGRA pixels is 255; drawing copies such a picture instead of blending.
bool EveryAlphaOpaque(const std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

}  // namespace

std::uint8_t* TPNGObject::ScanLineForWrite(std::int32_t y) {
    FOriginal.clear();
    FOpaque = false;
    return FPixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) * 4;
}

void TPNGObject::SetSize(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide ||
        std::int64_t{width} * height > MaxPixels) {
        throw EPNGError("PNG image size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is outside the supported range");
    }
    FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    FWidth = width;
    FHeight = height;
    FHasAlpha = true;
    FOpaque = false;
    FOriginal.clear();
}

void TPNGObject::LoadFromStream(std::span<const std::uint8_t> stream) {
    Clear();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    TImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, stream.data(), stream.size())) {
        throw EPNGError(std::string("PNG stream does not decode: ") + image.message);
    }
    if (image.width < 1 || image.height < 1 || image.width > MaxSide || image.height > MaxSide ||
        std::int64_t{image.width} * image.height > MaxPixels) {
        throw EPNGError("PNG stream does not decode: image size " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " is larger than supported");
    }
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A null background composes nothing: images without alpha come out with alpha 255.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        throw EPNGError(std::string("PNG stream does not decode: ") + image.message);
    }
    FWidth = static_cast<std::int32_t>(image.width);
    FHeight = static_cast<std::int32_t>(image.height);
    FHasAlpha = hasAlpha;
    FOpaque = EveryAlphaOpaque(pixels);
    FPixels = std::move(pixels);
    FOriginal.assign(stream.begin(), stream.end());
}

void TPNGObject::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EPNGError("Cannot open PNG file " + fileName);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadFromStream(bytes);
}

void TPNGObject::SaveToStream(std::vector<std::uint8_t>& stream) const {
    if (!FOriginal.empty()) {
        stream.insert(stream.end(), FOriginal.begin(), FOriginal.end());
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
    if (!png_image_write_get_memory_size(image, size, 0, FPixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EPNGError("PNG encoding failed: " + message);
    }
    const std::size_t at = stream.size();
    stream.resize(at + size);
    if (!png_image_write_to_memory(&image, stream.data() + at, &size, 0, FPixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        stream.resize(at);
        throw EPNGError("PNG encoding failed: " + message);
    }
    stream.resize(at + size);
}

void TPNGObject::SaveToFile(const std::string& fileName) const {
    std::vector<std::uint8_t> bytes;
    SaveToStream(bytes);
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EPNGError("Cannot write PNG file " + fileName);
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
    FPixels = other->FPixels;
    FOriginal = other->FOriginal;
}

void TPNGObject::Clear() {
    FWidth = 0;
    FHeight = 0;
    FHasAlpha = false;
    FOpaque = false;
    FPixels.clear();
    FOriginal.clear();
}

}  // namespace Kestrova::Platform
