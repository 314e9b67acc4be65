// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11Image.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <kestrova/platform/x11/X11Calls.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <new>

#include <kestrova/platform/x11/X11ErrorTrap.h>

namespace Kestrova::Platform {

namespace {
// The X protocol carries window and image sizes as 16-bit values.
constexpr std::int32_t MaxSide = 32767;
// Keeps one image below 1 GiB whatever size a window is asked to take.
constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;
}  // namespace

// Info must stay at one address while the image lives, since XShmCreateImage keeps a pointer to
// it, hence the heap allocation behind FShm. Attached turns true only once the server has accepted
// the segment, and both Release and Put branch on it.
struct TX11Image::TShmSegment {
    XShmSegmentInfo Info{};
    bool Attached = false;
};

TX11Image::TX11Image(_XDisplay* display, void* visual, int depth, TX11ErrorTrap& trap)
    : FDisplay(display), FVisual(visual), FDepth(depth), FTrap(trap) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // A positive answer means only that the server has the extension. Whether it can map our
    // memory shows at the first attach, in CreateShared.
    FShmAvailable = XShmQueryVersion(FDisplay, &major, &minor, &pixmaps) == True;
    FUseShm = FShmAvailable;
}

TX11Image::~TX11Image() { Release(); }

// Undoes any stage of construction, so the failure paths of CreateShared and CreatePlain call it
// on a half-built image too. With nothing held it does nothing harmful.
void TX11Image::Release() {
    if (FImage) {
        if (FShm && FShm->Attached) {
            XShmDetach(FDisplay, &FShm->Info);
            // Waits until the server has processed the detach before the memory is unmapped below.
            XSync(FDisplay, False);
        }
        FImage->data = nullptr;  // the pixels belong to the segment or to FPlainPixels
        XDestroyImage(FImage);
        FImage = nullptr;
    }
    if (FShm) {
        // Null means shmat was not reached, and -1 is its failure value; neither is a mapping to
        // detach.
        if (FShm->Info.shmaddr && FShm->Info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(FShm->Info.shmaddr);
        FShm.reset();
    }
    FPlainPixels.reset();
    FWidth = FHeight = 0;
    FDirect = false;
}

void TX11Image::SetUseSharedMemory(bool value) {
    const bool use = value && FShmAvailable;
    if (use == FUseShm) return;
    // The image is dropped along with its pixels, so Reserve must succeed again before View or
    // PutPixel is of use.
    Release();
    FUseShm = use;
}

bool TX11Image::Reserve(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide ||
        std::int64_t{width} * height > MaxPixels)
        return false;
    if (FImage && width <= FWidth && height <= FHeight) return true;
    // Each side grows separately and never shrinks: holding 800x600, a request for 600x900
    // allocates 800x900. Growing discards the old pixels.
    const std::int32_t w = width > FWidth ? width : FWidth;
    const std::int32_t h = height > FHeight ? height : FHeight;
    Release();
    if (FUseShm && CreateShared(w, h)) return true;
    if (FUseShm) {
        // The server has the extension but cannot attach our memory (a remote connection, for one).
        FShmAvailable = false;
        // Any failure in CreateShared ends shared memory for this object: with FShmAvailable
        // false, SetUseSharedMemory(true) changes nothing later.
        FUseShm = false;
    }
    return CreatePlain(w, h);
}

bool TX11Image::CreateShared(std::int32_t width, std::int32_t height) {
    FShm = std::make_unique<TShmSegment>();
    FImage = XShmCreateImage(FDisplay, static_cast<Visual*>(FVisual), static_cast<unsigned>(FDepth), ZPixmap, nullptr,
                             &FShm->Info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!FImage) {
        FShm.reset();
        return false;
    }
    // Sized by Xlib's row length rather than width times pixel size, because rows may be padded.
    const std::size_t bytes = static_cast<std::size_t>(FImage->bytes_per_line) * static_cast<std::size_t>(height);
    FShm->Info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (FShm->Info.shmid < 0) {
        Release();
        return false;
    }
    FShm->Info.shmaddr = static_cast<char*>(shmat(FShm->Info.shmid, nullptr, 0));
    if (FShm->Info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(FShm->Info.shmid, IPC_RMID, nullptr);
        Release();
        return false;
    }
    FImage->data = FShm->Info.shmaddr;
    FShm->Info.readOnly = False;
    // Only the attach's own error counts as a refusal: errors of earlier requests that arrive
    // during the round trip belong to them and stay to be reported.
    const unsigned long attach = NextRequest(FDisplay);
    XShmAttach(FDisplay, &FShm->Info);
    // The round trip brings any refusal in before the check below, and lets the server map the
    // segment before it is marked for removal.
    XSync(FDisplay, False);
    // Marked for removal at once: the segment goes away with the last detach, even after a crash.
    shmctl(FShm->Info.shmid, IPC_RMID, nullptr);
    if (FTrap.HasErrorsSince(attach)) {
        FTrap.DropSince(attach);  // an expected refusal, handled by the fallback
        Release();
        return false;
    }
    FShm->Attached = true;
    FWidth = width;
    FHeight = height;
    const Visual* v = static_cast<Visual*>(FVisual);
    // In this layout the word 0xAARRGGBB lies in memory as the bytes BB GG RR AA, which is BGRA.
    FDirect = FImage->bits_per_pixel == 32 && FImage->byte_order == LSBFirst && v->red_mask == 0xFF0000 &&
              v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    return true;
}

bool TX11Image::CreatePlain(std::int32_t width, std::int32_t height) {
    // Let Xlib work out the server's row layout first, then give the image our own pixels.
    FImage = XCreateImage(FDisplay, static_cast<Visual*>(FVisual), static_cast<unsigned>(FDepth), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!FImage) return false;
    const std::size_t bytes = static_cast<std::size_t>(FImage->bytes_per_line) * static_cast<std::size_t>(height);
    try {
        // The pixels start uninitialised, so callers write the block before they Put it.
        FPlainPixels = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    FImage->data = reinterpret_cast<char*>(FPlainPixels.get());
    FWidth = width;
    FHeight = height;
    const Visual* v = static_cast<Visual*>(FVisual);
    FDirect = FImage->bits_per_pixel == 32 && FImage->byte_order == LSBFirst && v->red_mask == 0xFF0000 &&
              v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    return true;
}

TPixelView TX11Image::View() const {
    if (!FImage) return {};
    // The size is the reserved one, which can exceed the last request; rows are bytes_per_line
    // apart.
    return TPixelView{reinterpret_cast<std::uint8_t*>(FImage->data), FWidth, FHeight, FImage->bytes_per_line};
}

void TX11Image::PutPixel(std::int32_t x, std::int32_t y, std::uint32_t argb) {
    const Visual* v = static_cast<Visual*>(FVisual);
    auto scale = [](std::uint32_t value, unsigned long mask) -> unsigned long {
        // A mask without bits would keep the shift search below from ending.
        if (mask == 0) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long top = mask >> shift;
        // Rounds to the nearest level of the channel. With mask 0xF800, shift is 11 and top 31, so
        // 128 gives (3968 + 127) / 255 = 16, stored as 0x8000.
        return ((value * top + 127) / 255) << shift;
    };
    unsigned long pixel = scale((argb >> 16) & 0xFF, v->red_mask) | scale((argb >> 8) & 0xFF, v->green_mask) |
                          scale(argb & 0xFF, v->blue_mask);
    // The visual's masks cover only the colours, so alpha goes into the top byte by hand.
    if (FDepth == 32) pixel |= static_cast<unsigned long>(argb >> 24) << 24;
    XPutPixel(FImage, x, y, pixel);
}

void TX11Image::Put(unsigned long drawable, _XGC* gc, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) {
    if (!FImage || width <= 0 || height <= 0) return;
    const unsigned w = static_cast<unsigned>(width < FWidth ? width : FWidth);
    const unsigned h = static_cast<unsigned>(height < FHeight ? height : FHeight);
    if (FShm && FShm->Attached) {
        XShmPutImage(FDisplay, drawable, gc, FImage, 0, 0, x, y, w, h, False);
        XSync(FDisplay, False);
    } else {
        XPutImage(FDisplay, drawable, gc, FImage, 0, 0, x, y, w, h);
        // XPutImage has taken its copy of the pixels by the time it returns, so no round trip is
        // needed here.
        XFlush(FDisplay);
    }
}

}  // namespace Kestrova::Platform
