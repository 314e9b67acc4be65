// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandBufferPool.h>

#include <algorithm>

namespace Kestrova::Platform {

TWaylandShmBuffer& TWaylandBufferPool::Acquire(TSize size, std::uint32_t format, const TWaylandShmBuffer* keep) {
    auto free = [keep](const std::unique_ptr<TWaylandShmBuffer>& b) { return b.get() != keep && !b->Busy(); };
    // A free buffer of this very size first, then one whose memory holds it.
    for (const auto& b : FBuffers)
        if (free(b) && b->Size() == size && b->Format() == format) return *b;
    for (const auto& b : FBuffers)
        if (free(b) && b->Reshape(size, format)) return *b;
    // The free ones are too small: they make room for a larger one.
    if (FBuffers.size() >= MaxBuffers) std::erase_if(FBuffers, free);
    const std::size_t bytes = TWaylandShmBuffer::BytesFor(size);
    FBuffers.push_back(std::make_unique<TWaylandShmBuffer>(FShm, size, format, bytes + bytes / 4));
    return *FBuffers.back();
}

}  // namespace Kestrova::Platform
