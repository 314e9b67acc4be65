#include <kestrova/platform/wayland/WaylandBufferPool.h>

#include <algorithm>

namespace Kestrova::Platform {

TWaylandShmBuffer& TWaylandBufferPool::Acquire(TSize size, std::uint32_t format, const TWaylandShmBuffer* keep) {
    // Free buffers of another size or format will not be drawn into again.
    std::erase_if(FBuffers, [&](const std::unique_ptr<TWaylandShmBuffer>& b) {
        return b.get() != keep && !b->Busy() && (b->Size() != size || b->Format() != format);
    });
    for (const auto& b : FBuffers)
        if (b.get() != keep && !b->Busy() && b->Size() == size && b->Format() == format) return *b;
    FBuffers.push_back(std::make_unique<TWaylandShmBuffer>(FShm, size, format));
    return *FBuffers.back();
}

}  // namespace Kestrova::Platform
