// SPDX-License-Identifier: MIT
// TWaylandShmBuffer: one picture the compositor can show, a wl_buffer over a block of shared memory
// of its own (32 bits per pixel, B, G, R, A bytes in memory order, row 0 at the top). The block may
// be larger than the picture, so that the buffer can take a new size (a size drag) without new
// memory. The compositor reads it from the commit that shows it until it sends release; Busy tells
// which part of that life the buffer is in.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>
#include <kestrova/platform/wayland/WaylandHandle.h>

#include <kestrova/platform/wayland/WaylandCalls.h>

namespace Kestrova::Platform {

struct TDestroyWlShmPool {
    void operator()(wl_shm_pool* p) const { wl_shm_pool_destroy(p); }
};
struct TDestroyWlBuffer {
    void operator()(wl_buffer* p) const { wl_buffer_destroy(p); }
};

class TWaylandShmBuffer {
public:
    // A buffer of size in format (WL_SHM_FORMAT_ARGB8888 or _XRGB8888) over capacity bytes (at least
    // what size needs); EWaylandError when the memory cannot be had.
    TWaylandShmBuffer(wl_shm* shm, TSize size, std::uint32_t format, std::size_t capacity);
    ~TWaylandShmBuffer();
    TWaylandShmBuffer(const TWaylandShmBuffer&) = delete;
    TWaylandShmBuffer& operator=(const TWaylandShmBuffer&) = delete;

    wl_buffer* Buffer() const { return FBuffer.Get(); }
    TSize Size() const { return FSize; }
    std::uint32_t Format() const { return FFormat; }
    std::size_t Capacity() const { return FBytes; }
    // Gives a buffer the compositor does not hold another size or format within its memory; false
    // when that does not fit.
    bool Reshape(TSize size, std::uint32_t format);
    static std::size_t BytesFor(TSize size) { return static_cast<std::size_t>(size.cx) * 4 * static_cast<std::size_t>(size.cy); }
    TPixelView Pixels() const;
    // The compositor holds the buffer: attached and committed, not released yet.
    bool Busy() const { return FBusy; }
    void SetBusy() { FBusy = true; }

private:
    static void OnRelease(void* data, wl_buffer* buffer);
    void MakeBuffer();

    TWaylandHandle<wl_shm_pool, TDestroyWlShmPool> FPool;
    TWaylandHandle<wl_buffer, TDestroyWlBuffer> FBuffer;
    TSize FSize;
    std::uint32_t FFormat = 0;
    std::uint8_t* FMemory = nullptr;
    std::size_t FBytes = 0;
    bool FBusy = false;
};

}  // namespace Kestrova::Platform
