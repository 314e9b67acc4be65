// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandShmBuffer.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <kestrova/platform/wayland/WaylandError.h>

namespace Kestrova::Platform {

namespace {

// Closes a file descriptor when the scope ends.
struct TFileGuard {
    int Fd = -1;
    ~TFileGuard() {
        if (Fd >= 0) close(Fd);
    }
};

}  // namespace

// The data pointer is the object MakeBuffer registered, so the object must stay at its address;
// copying is deleted.
void TWaylandShmBuffer::OnRelease(void* data, wl_buffer*) { static_cast<TWaylandShmBuffer*>(data)->FBusy = false; }

TWaylandShmBuffer::TWaylandShmBuffer(wl_shm* shm, TSize size, std::uint32_t format, std::size_t capacity)
    : FSize(size), FFormat(format) {
    const std::size_t needed = BytesFor(size);
    FBytes = std::max(needed, capacity);
    // The pool's size is a signed 32-bit number, hence the limit. Negative sides, which wrap in
    // BytesFor, are refused here too.
    if (size.cx <= 0 || size.cy <= 0 || FBytes > 0x7FFFFFFF)
        throw EWaylandError("Wayland buffer of " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                            " pixels is not a size shared memory can hold");
    TFileGuard file{memfd_create("kestrova-picture", MFD_CLOEXEC)};
    // A throw from here on skips the destructor, but the guard still closes the descriptor.
    if (file.Fd < 0 || ftruncate(file.Fd, static_cast<off_t>(FBytes)) != 0)
        throw EWaylandError(std::string("Wayland buffer: shared memory cannot be had: ") + std::strerror(errno));
    // MAP_SHARED lets the compositor see what is drawn here.
    void* memory = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Fd, 0);
    if (memory == MAP_FAILED)
        throw EWaylandError(std::string("Wayland buffer: shared memory cannot be mapped: ") + std::strerror(errno));
    FMemory = static_cast<std::uint8_t*>(memory);
    // The compositor keeps its own reference to the memory; the descriptor goes with this scope.
    FPool.Reset(wl_shm_create_pool(shm, file.Fd, static_cast<std::int32_t>(FBytes)));
    MakeBuffer();
}

void TWaylandShmBuffer::MakeBuffer() {
    static const wl_buffer_listener listener = {.release = &TWaylandShmBuffer::OnRelease};
    // The new wl_buffer is made before Reset destroys the old one; both use the pool from offset
    // 0.
    FBuffer.Reset(wl_shm_pool_create_buffer(FPool.Get(), 0, FSize.cx, FSize.cy, FSize.cx * 4, FFormat));
    wl_buffer_add_listener(FBuffer.Get(), &listener, this);
}

bool TWaylandShmBuffer::Reshape(TSize size, std::uint32_t format) {
    // A block of 800 x 600 (1,920,000 bytes) takes 640 x 480 (1,228,800) but not 1024 x 768
    // (3,145,728).
    if (FBusy || size.cx <= 0 || size.cy <= 0 || BytesFor(size) > FBytes) return false;
    if (size == FSize && format == FFormat) return true;
    // The bytes are neither cleared nor rearranged, so the picture must be drawn anew.
    FSize = size;
    FFormat = format;
    MakeBuffer();
    return true;
}

TWaylandShmBuffer::~TWaylandShmBuffer() {
    // Released by hand because the members' own destructors would run only after munmap.
    FBuffer.Reset();
    FPool.Reset();
    if (FMemory != nullptr) munmap(FMemory, FBytes);
}

TPixelView TWaylandShmBuffer::Pixels() const {
    // The view does not own the memory and keeps the old shape after a Reshape.
    return TPixelView{FMemory, FSize.cx, FSize.cy, static_cast<std::ptrdiff_t>(FSize.cx) * 4};
}

}  // namespace Kestrova::Platform
