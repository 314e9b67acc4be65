// SPDX-License-Identifier: MIT
// TX11Image is the client side of one picture push: an X image of a visual, in shared memory
// (MIT-SHM) when the server allows it and in ordinary memory otherwise, grown on demand.
#pragma once

#include <cstdint>
#include <memory>

#include <kestrova/gfx/PixelView.h>

struct _XDisplay;
struct _XImage;
struct _XGC;

namespace Kestrova::Platform {

class TX11ErrorTrap;

class TX11Image {
public:
    // visual is the X Visual* the pictures are drawn for, depth its depth.
    TX11Image(_XDisplay* display, void* visual, int depth, TX11ErrorTrap& trap);
    ~TX11Image();
    TX11Image(const TX11Image&) = delete;
    TX11Image& operator=(const TX11Image&) = delete;

    // Makes room for a width x height picture; false when it cannot (sizes out of range, no memory).
    bool Reserve(std::int32_t width, std::int32_t height);
    // The pixels as 32-bit BGRA rows, valid after Reserve, when Direct.
    TPixelView View() const;
    // True when the visual stores pixels as 32-bit 0xAARRGGBB words in host order, so that BGRA
    // bytes can be written straight into View; otherwise each pixel goes through PutPixel.
    bool Direct() const { return FDirect; }
    void PutPixel(std::int32_t x, std::int32_t y, std::uint32_t argb);

    // Copies the width x height block at the image's origin to (x, y) of drawable. With shared memory
    // the call waits until the server has read the pixels, so the image may be rewritten at once.
    void Put(unsigned long drawable, _XGC* gc, std::int32_t x, std::int32_t y, std::int32_t width,
             std::int32_t height);

    bool UseSharedMemory() const { return FUseShm; }
    // Switches between shared and ordinary memory; shared memory is used only where the server has it.
    void SetUseSharedMemory(bool value);
    bool SharedMemoryAvailable() const { return FShmAvailable; }

private:
    void Release();
    bool CreateShared(std::int32_t width, std::int32_t height);
    bool CreatePlain(std::int32_t width, std::int32_t height);

    _XDisplay* FDisplay = nullptr;
    void* FVisual = nullptr;
    int FDepth = 0;
    TX11ErrorTrap& FTrap;
    _XImage* FImage = nullptr;
    std::unique_ptr<std::uint8_t[]> FPlainPixels;
    struct TShmSegment;
    std::unique_ptr<TShmSegment> FShm;
    bool FShmAvailable = false;
    bool FUseShm = false;
    bool FDirect = false;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};

}  // namespace Kestrova::Platform
