#include <kestrova/platform/wayland/WaylandShmBuffer.h>

#include <sys/mman.h>
#include <unistd.h>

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

void TWaylandShmBuffer::OnRelease(void* data, wl_buffer*) { static_cast<TWaylandShmBuffer*>(data)->FBusy = false; }

TWaylandShmBuffer::TWaylandShmBuffer(wl_shm* shm, TSize size, std::uint32_t format) : FSize(size), FFormat(format) {
    const std::size_t stride = static_cast<std::size_t>(size.cx) * 4;
    FBytes = stride * static_cast<std::size_t>(size.cy);
    if (size.cx <= 0 || size.cy <= 0 || FBytes > 0x7FFFFFFF)
        throw EWaylandError("Wayland buffer of " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                            " pixels is not a size shared memory can hold");
    TFileGuard file{memfd_create("kestrova-picture", MFD_CLOEXEC)};
    if (file.Fd < 0 || ftruncate(file.Fd, static_cast<off_t>(FBytes)) != 0)
        throw EWaylandError(std::string("Wayland buffer: shared memory cannot be had: ") + std::strerror(errno));
    void* memory = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Fd, 0);
    if (memory == MAP_FAILED)
        throw EWaylandError(std::string("Wayland buffer: shared memory cannot be mapped: ") + std::strerror(errno));
    FMemory = static_cast<std::uint8_t*>(memory);
    // The pool only lives to make the buffer; the buffer keeps the memory shared with the compositor.
    wl_shm_pool* pool = wl_shm_create_pool(shm, file.Fd, static_cast<std::int32_t>(FBytes));
    FBuffer.Reset(wl_shm_pool_create_buffer(pool, 0, size.cx, size.cy, static_cast<std::int32_t>(stride), format));
    wl_shm_pool_destroy(pool);
    static const wl_buffer_listener listener = {.release = &TWaylandShmBuffer::OnRelease};
    wl_buffer_add_listener(FBuffer.Get(), &listener, this);
}

TWaylandShmBuffer::~TWaylandShmBuffer() {
    FBuffer.Reset();
    if (FMemory != nullptr) munmap(FMemory, FBytes);
}

TPixelView TWaylandShmBuffer::Pixels() const {
    return TPixelView{FMemory, FSize.cx, FSize.cy, static_cast<std::ptrdiff_t>(FSize.cx) * 4};
}

}  // namespace Kestrova::Platform
