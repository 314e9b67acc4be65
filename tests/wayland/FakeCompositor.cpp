// SPDX-License-Identifier: MIT
#include "tests/wayland/FakeCompositor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <wayland-server.h>

#include "fractional-scale-server.h"
#include "viewporter-server.h"
#include "xdg-shell-server.h"

namespace KestrovaTest {

namespace {

template <typename... A>
void Ignore(wl_client*, wl_resource*, A...) {}

void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// A surface's state: what the next commit applies, and what it applied last.
struct TSurface {
    TFakeCompositor::TServer* Server = nullptr;
    wl_resource* Resource = nullptr;
    wl_resource* Buffer = nullptr;  // attached since the last commit
    bool Attached = false;
    std::int32_t PendingScale = 1;
    std::int32_t Scale = 1;
    std::int32_t PendingDestination[2] = {0, 0};
    std::int32_t Destination[2] = {0, 0};
    std::vector<wl_resource*> Frames;    // frame callbacks the next commit answers
    wl_resource* XdgSurface = nullptr;   // set once the surface has the xdg_surface role
    wl_resource* Toplevel = nullptr;
    bool Configured = false;
    wl_resource* Viewport = nullptr;
    wl_resource* Fractional = nullptr;
};

TSurface* SurfaceOf(wl_resource* resource) { return static_cast<TSurface*>(wl_resource_get_user_data(resource)); }

}  // namespace

struct TFakeCompositor::TServer {
    std::string Folder;
    std::string Socket;
    wl_display* Display = nullptr;
    int Wake = -1;  // an eventfd: tasks wait
    wl_event_source* WakeSource = nullptr;
    std::thread Thread;

    // Shared with the test's thread.
    mutable std::mutex Lock;
    std::vector<std::function<void()>> Tasks;
    bool Stop = false;
    TFakeCommit Last;
    std::uint64_t Commits = 0;

    // The server thread's own.
    std::vector<TSurface*> Surfaces;
    std::uint32_t Serial = 0;

    void Post(std::function<void()> task) {
        {
            std::lock_guard guard(Lock);
            Tasks.push_back(std::move(task));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(Wake, &one, sizeof one);
    }

    void Run() {
        wl_event_loop* loop = wl_display_get_event_loop(Display);
        for (;;) {
            {
                std::lock_guard guard(Lock);
                if (Stop) return;
            }
            wl_display_flush_clients(Display);
            wl_event_loop_dispatch(loop, -1);
        }
    }

    static int OnWake(int fd, std::uint32_t, void* data) {
        auto* self = static_cast<TServer*>(data);
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard guard(self->Lock);
            tasks.swap(self->Tasks);
        }
        for (auto& task : tasks) task();
        return 0;
    }

    // ---- wl_surface ----

    void Commit(TSurface& s) {
        s.Scale = s.PendingScale;
        s.Destination[0] = s.PendingDestination[0];
        s.Destination[1] = s.PendingDestination[1];
        if (s.Toplevel != nullptr && !s.Configured) {
            // The first commit of a toplevel asks for its first configure: any size, active.
            wl_array states;
            wl_array_init(&states);
            *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_ACTIVATED;
            xdg_toplevel_send_configure(s.Toplevel, 0, 0, &states);
            wl_array_release(&states);
            xdg_surface_send_configure(s.XdgSurface, ++Serial);
            s.Configured = true;
        }
        if (s.Attached && s.Buffer != nullptr && s.Toplevel != nullptr) {
            if (wl_shm_buffer* shm = wl_shm_buffer_get(s.Buffer)) {
                TFakeCommit c;
                c.Width = wl_shm_buffer_get_width(shm);
                c.Height = wl_shm_buffer_get_height(shm);
                c.BufferScale = s.Scale;
                c.DestinationWidth = s.Destination[0];
                c.DestinationHeight = s.Destination[1];
                const std::int32_t stride = wl_shm_buffer_get_stride(shm);
                c.Pixels.resize(static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(c.Height));
                wl_shm_buffer_begin_access(shm);
                const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
                for (std::int32_t y = 0; y < c.Height; ++y) {
                    const std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
                    std::memcpy(&c.Pixels[static_cast<std::size_t>(y) * c.Width], row, static_cast<std::size_t>(c.Width) * 4);
                }
                wl_shm_buffer_end_access(shm);
                std::lock_guard guard(Lock);
                c.Number = ++Commits;
                Last = std::move(c);
            }
            // The pixels are copied: the client may have the buffer back at once.
            wl_buffer_send_release(s.Buffer);
        }
        s.Attached = false;
        s.Buffer = nullptr;
        for (wl_resource* frame : s.Frames) {
            wl_callback_send_done(frame, 0);
            wl_resource_destroy(frame);
        }
        s.Frames.clear();
    }
};

namespace {

// ---- wl_surface, wl_region, wl_compositor ----

const struct wl_surface_interface SurfaceImplementation = {
    .destroy = DestroyResource,
    .attach =
        [](wl_client*, wl_resource* r, wl_resource* buffer, std::int32_t, std::int32_t) {
            SurfaceOf(r)->Buffer = buffer;
            SurfaceOf(r)->Attached = true;
        },
    .damage = Ignore<std::int32_t, std::int32_t, std::int32_t, std::int32_t>,
    .frame =
        [](wl_client* client, wl_resource* r, std::uint32_t id) {
            wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
            SurfaceOf(r)->Frames.push_back(callback);
        },
    .set_opaque_region = Ignore<wl_resource*>,
    .set_input_region = Ignore<wl_resource*>,
    .commit = [](wl_client*, wl_resource* r) { SurfaceOf(r)->Server->Commit(*SurfaceOf(r)); },
    .set_buffer_transform = Ignore<std::int32_t>,
    .set_buffer_scale = [](wl_client*, wl_resource* r, std::int32_t scale) { SurfaceOf(r)->PendingScale = scale; },
    .damage_buffer = Ignore<std::int32_t, std::int32_t, std::int32_t, std::int32_t>,
    .offset = Ignore<std::int32_t, std::int32_t>};

const struct wl_region_interface RegionImplementation = {
    .destroy = DestroyResource,
    .add = Ignore<std::int32_t, std::int32_t, std::int32_t, std::int32_t>,
    .subtract = Ignore<std::int32_t, std::int32_t, std::int32_t, std::int32_t>};

void SurfaceDestroyed(wl_resource* resource) {
    TSurface* s = SurfaceOf(resource);
    if (s->Viewport != nullptr) wl_resource_set_user_data(s->Viewport, nullptr);
    if (s->Fractional != nullptr) wl_resource_set_user_data(s->Fractional, nullptr);
    if (s->XdgSurface != nullptr) wl_resource_set_user_data(s->XdgSurface, nullptr);
    if (s->Toplevel != nullptr) wl_resource_set_user_data(s->Toplevel, nullptr);
    std::erase(s->Server->Surfaces, s);
    delete s;
}

const struct wl_compositor_interface CompositorImplementation = {
    .create_surface =
        [](wl_client* client, wl_resource* r, std::uint32_t id) {
            auto* s = new TSurface;
            s->Server = static_cast<TFakeCompositor::TServer*>(wl_resource_get_user_data(r));
            s->Server->Surfaces.push_back(s);
            s->Resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(r), id);
            wl_resource_set_implementation(s->Resource, &SurfaceImplementation, s, SurfaceDestroyed);
        },
    .create_region =
        [](wl_client* client, wl_resource*, std::uint32_t id) {
            wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
            wl_resource_set_implementation(region, &RegionImplementation, nullptr, nullptr);
        }};

// ---- xdg-shell ----

const struct xdg_toplevel_interface ToplevelImplementation = {
    .destroy = DestroyResource,
    .set_parent = Ignore<wl_resource*>,
    .set_title = Ignore<const char*>,
    .set_app_id = Ignore<const char*>,
    .show_window_menu = Ignore<wl_resource*, std::uint32_t, std::int32_t, std::int32_t>,
    .move = Ignore<wl_resource*, std::uint32_t>,
    .resize = Ignore<wl_resource*, std::uint32_t, std::uint32_t>,
    .set_max_size = Ignore<std::int32_t, std::int32_t>,
    .set_min_size = Ignore<std::int32_t, std::int32_t>,
    .set_maximized = Ignore<>,
    .unset_maximized = Ignore<>,
    .set_fullscreen = Ignore<wl_resource*>,
    .unset_fullscreen = Ignore<>,
    .set_minimized = Ignore<>};

void ToplevelDestroyed(wl_resource* resource) {
    if (TSurface* s = SurfaceOf(resource)) {
        s->Toplevel = nullptr;
        s->Configured = false;
    }
}

void XdgSurfaceDestroyed(wl_resource* resource) {
    if (TSurface* s = SurfaceOf(resource)) s->XdgSurface = nullptr;
}

const struct xdg_surface_interface XdgSurfaceImplementation = {
    .destroy = DestroyResource,
    .get_toplevel =
        [](wl_client* client, wl_resource* r, std::uint32_t id) {
            TSurface* s = SurfaceOf(r);
            wl_resource* toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(r), id);
            wl_resource_set_implementation(toplevel, &ToplevelImplementation, s, ToplevelDestroyed);
            s->Toplevel = toplevel;
            s->Configured = false;
        },
    .get_popup = Ignore<std::uint32_t, wl_resource*, wl_resource*>,
    .set_window_geometry = Ignore<std::int32_t, std::int32_t, std::int32_t, std::int32_t>,
    .ack_configure = Ignore<std::uint32_t>};

const struct xdg_wm_base_interface WmBaseImplementation = {
    .destroy = DestroyResource,
    .create_positioner = Ignore<std::uint32_t>,
    .get_xdg_surface =
        [](wl_client* client, wl_resource* r, std::uint32_t id, wl_resource* surface) {
            TSurface* s = SurfaceOf(surface);
            wl_resource* xdg = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(r), id);
            wl_resource_set_implementation(xdg, &XdgSurfaceImplementation, s, XdgSurfaceDestroyed);
            s->XdgSurface = xdg;
        },
    .pong = Ignore<std::uint32_t>};

// ---- viewporter and fractional scale ----

const struct wp_viewport_interface ViewportImplementation = {
    .destroy = DestroyResource,
    .set_source = Ignore<wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t>,
    .set_destination =
        [](wl_client*, wl_resource* r, std::int32_t width, std::int32_t height) {
            if (TSurface* s = SurfaceOf(r)) {
                s->PendingDestination[0] = std::max(width, 0);
                s->PendingDestination[1] = std::max(height, 0);
            }
        }};

void ViewportDestroyed(wl_resource* resource) {
    if (TSurface* s = SurfaceOf(resource)) {
        s->Viewport = nullptr;
        s->PendingDestination[0] = s->PendingDestination[1] = 0;
    }
}

const struct wp_viewporter_interface ViewporterImplementation = {
    .destroy = DestroyResource,
    .get_viewport =
        [](wl_client* client, wl_resource*, std::uint32_t id, wl_resource* surface) {
            TSurface* s = SurfaceOf(surface);
            wl_resource* viewport = wl_resource_create(client, &wp_viewport_interface, 1, id);
            wl_resource_set_implementation(viewport, &ViewportImplementation, s, ViewportDestroyed);
            s->Viewport = viewport;
        }};

const struct wp_fractional_scale_v1_interface FractionalImplementation = {.destroy = DestroyResource};

void FractionalDestroyed(wl_resource* resource) {
    if (TSurface* s = SurfaceOf(resource)) s->Fractional = nullptr;
}

const struct wp_fractional_scale_manager_v1_interface FractionalManagerImplementation = {
    .destroy = DestroyResource,
    .get_fractional_scale =
        [](wl_client* client, wl_resource*, std::uint32_t id, wl_resource* surface) {
            TSurface* s = SurfaceOf(surface);
            wl_resource* fractional = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
            wl_resource_set_implementation(fractional, &FractionalImplementation, s, FractionalDestroyed);
            s->Fractional = fractional;
        }};

// ---- globals ----

// A global's object for a client, its data the server's.
template <const wl_interface* Interface, auto Implementation>
void Bind(wl_client* client, void* server, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, Interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, Implementation, server, nullptr);
}

const struct wl_output_interface OutputImplementation = {.release = DestroyResource};

void BindOutput(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* output = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(output, &OutputImplementation, nullptr, nullptr);
    wl_output_send_geometry(output, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "Kestrova", "Fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, 1920, 1080, 60000);
    wl_output_send_scale(output, 1);
    wl_output_send_done(output);
}

}  // namespace

TFakeCompositor::TFakeCompositor(bool fractional) : F(std::make_unique<TServer>()) {
    char folder[] = "/tmp/kestrova-fake-wayland-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no runtime folder for the fake compositor");
    F->Folder = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    unsetenv("WAYLAND_DISPLAY");
    F->Display = wl_display_create();
    const char* socket = wl_display_add_socket_auto(F->Display);
    if (socket == nullptr) throw std::runtime_error("the fake compositor has no socket");
    F->Socket = socket;
    wl_display_init_shm(F->Display);
    wl_global_create(F->Display, &wl_compositor_interface, 4, F.get(),
                     Bind<&wl_compositor_interface, &CompositorImplementation>);
    wl_global_create(F->Display, &xdg_wm_base_interface, 2, nullptr,
                     Bind<&xdg_wm_base_interface, &WmBaseImplementation>);
    wl_global_create(F->Display, &wl_output_interface, 3, nullptr, BindOutput);
    if (fractional) {
        wl_global_create(F->Display, &wp_viewporter_interface, 1, nullptr,
                         Bind<&wp_viewporter_interface, &ViewporterImplementation>);
        wl_global_create(F->Display, &wp_fractional_scale_manager_v1_interface, 1, nullptr,
                         Bind<&wp_fractional_scale_manager_v1_interface, &FractionalManagerImplementation>);
    }
    F->Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    F->WakeSource = wl_event_loop_add_fd(wl_display_get_event_loop(F->Display), F->Wake, WL_EVENT_READABLE,
                                         &TServer::OnWake, F.get());
    F->Thread = std::thread([server = F.get()] { server->Run(); });
}

TFakeCompositor::~TFakeCompositor() {
    F->Post([server = F.get()] {
        std::lock_guard guard(server->Lock);
        server->Stop = true;
    });
    F->Thread.join();
    wl_display_destroy_clients(F->Display);
    wl_event_source_remove(F->WakeSource);
    wl_display_destroy(F->Display);
    close(F->Wake);
    rmdir(F->Folder.c_str());
}

const std::string& TFakeCompositor::Socket() const { return F->Socket; }

void TFakeCompositor::PreferScale(std::uint32_t scale) {
    F->Post([server = F.get(), scale] {
        for (TSurface* s : server->Surfaces) {
            if (s->Fractional != nullptr) wp_fractional_scale_v1_send_preferred_scale(s->Fractional, scale);
        }
    });
}

TFakeCommit TFakeCompositor::LastCommit() const {
    std::lock_guard guard(F->Lock);
    return F->Last;
}

}  // namespace KestrovaTest
