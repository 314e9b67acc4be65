// SPDX-License-Identifier: MIT
// TWaylandBufferPool: the few shared-memory buffers one window draws into, reused once the
// compositor releases them, so that a stream of pictures allocates nothing after the first two or
// three: a buffer takes a new size within its memory, and memory is made with a quarter to spare,
// so that a size drag that grows the window allocates now and then rather than at every step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <kestrova/core/Types.h>
#include <kestrova/platform/wayland/WaylandShmBuffer.h>

namespace Kestrova::Platform {

class TWaylandBufferPool {
public:
    explicit TWaylandBufferPool(wl_shm* shm) : FShm(shm) {}

    // A buffer of size and format that the compositor does not hold and that is not keep; a new one
    // when none is free.
    TWaylandShmBuffer& Acquire(TSize size, std::uint32_t format, const TWaylandShmBuffer* keep);
    // How many buffers the pool holds (for tests of reuse).
    std::size_t Count() const { return FBuffers.size(); }
    static constexpr std::size_t MaxBuffers = 4;

private:
    wl_shm* FShm = nullptr;
    std::vector<std::unique_ptr<TWaylandShmBuffer>> FBuffers;
};

}  // namespace Kestrova::Platform
