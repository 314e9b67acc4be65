// SPDX-License-Identifier: MIT
// TFakeCompositor: a small Wayland compositor for the backend's tests, built on libwayland-server
// and run on its own thread, listening on a socket in a private XDG_RUNTIME_DIR (which it sets for
// the process, so that a client started after it finds the socket by name). It offers what the
// backend needs to show a skinned window and nothing more: wl_compositor (surfaces, regions, frame
// callbacks answered at each commit), wl_shm, xdg_wm_base (a toplevel gets one configure that
// leaves the size to it), one wl_output of scale 1, and, when asked for, wp_viewporter and
// wp_fractional_scale_manager_v1. It records the last buffer a toplevel committed, with its
// pixels, its buffer scale and the viewport's destination, and sends the preferred scale a test
// asks for.
//
// Its code lives in a shared library of its own, so that the protocol descriptions generated for
// the server side stay apart from the backend's client-side copies in the test program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestrovaTest {

// A buffer a toplevel committed, as the compositor took it.
struct TFakeCommit {
    std::int32_t Width = 0;  // the buffer's size in pixels (0 x 0: no commit yet)
    std::int32_t Height = 0;
    std::int32_t BufferScale = 1;
    std::int32_t DestinationWidth = 0;  // the viewport's destination (0 x 0: none set)
    std::int32_t DestinationHeight = 0;
    std::vector<std::uint32_t> Pixels;  // the buffer's pixels, row after row, as 0xAARRGGBB
    std::uint64_t Number = 0;           // buffers committed on toplevels so far, this one included
};

class __attribute__((visibility("default"))) TFakeCompositor {
public:
    // Starts listening; fractional: offer wp_viewporter and wp_fractional_scale_manager_v1.
    explicit TFakeCompositor(bool fractional = true);
    ~TFakeCompositor();
    TFakeCompositor(const TFakeCompositor&) = delete;
    TFakeCompositor& operator=(const TFakeCompositor&) = delete;

    // The socket's name in the private runtime folder (the client's display name).
    const std::string& Socket() const;
    // Sends preferred_scale (in 120ths) to every fractional-scale object that exists.
    void PreferScale(std::uint32_t scale);
    TFakeCommit LastCommit() const;

    // The server, run on its own thread.
    struct TServer;

private:
    std::unique_ptr<TServer> F;
};

}  // namespace KestrovaTest
