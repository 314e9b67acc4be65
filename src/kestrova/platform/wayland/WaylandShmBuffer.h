// TWaylandShmBuffer: one picture the compositor can show, a wl_buffer over a block of shared memory
// of its own (32 bits per pixel, B, G, R, A bytes in memory order, row 0 at the top). The compositor
// reads it from the commit that shows it until it sends release; Busy tells which part of that
// life the buffer is in.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kestrova/platform/PixelView.h>
#include <kestrova/platform/Types.h>
#include <kestrova/platform/wayland/WaylandHandle.h>

#include <wayland-client.h>

namespace Kestrova::Platform {

struct TDestroyWlBuffer {
    void operator()(wl_buffer* p) const { wl_buffer_destroy(p); }
};

class TWaylandShmBuffer {
public:
    // A buffer of size in format (WL_SHM_FORMAT_ARGB8888 or _XRGB8888); EWaylandError when the memory
    // cannot be had.
    TWaylandShmBuffer(wl_shm* shm, TSize size, std::uint32_t format);
    ~TWaylandShmBuffer();
    TWaylandShmBuffer(const TWaylandShmBuffer&) = delete;
    TWaylandShmBuffer& operator=(const TWaylandShmBuffer&) = delete;

    wl_buffer* Buffer() const { return FBuffer.Get(); }
    TSize Size() const { return FSize; }
    std::uint32_t Format() const { return FFormat; }
    TPixelView Pixels() const;
    // The compositor holds the buffer: attached and committed, not released yet.
    bool Busy() const { return FBusy; }
    void SetBusy() { FBusy = true; }

private:
    static void OnRelease(void* data, wl_buffer* buffer);

    TWaylandHandle<wl_buffer, TDestroyWlBuffer> FBuffer;
    TSize FSize;
    std::uint32_t FFormat = 0;
    std::uint8_t* FMemory = nullptr;
    std::size_t FBytes = 0;
    bool FBusy = false;
};

}  // namespace Kestrova::Platform
