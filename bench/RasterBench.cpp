// SPDX-License-Identifier: MIT
// The surface's pixel operations against pixman doing the same work: Kestrova_<Op>_<Size> and
// Pixman_<Op>_<Size> form pairs, Memcpy_<Size> is the bandwidth limit of a one-to-one copy and
// MemcpyBlend_<Size> that of a one-to-one blend (source read, destination read and written).
// PixmanOverAfter_<set>_<Size> times pixman's OVER, legacy SSE code, right after one row of our
// kernel set: equal times for the sse2 and avx2 sets show the AVX2 kernels leave the CPU clean.
// Run each benchmark in a process of its own (bench/run_isolated.py) so that none pays for state
// another left behind.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/BlendKernels.h>
#include <kestrova/gfx/DIBSection.h>

#include <png.h>

using Kestrova::TDIBSection;
using Kestrova::Platform::TPNGObject;
using Kestrova::Platform::TRect;

namespace {

struct TSize {
    int W, H;
};

struct TPixmanFree {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using TPixmanImage = std::unique_ptr<pixman_image_t, TPixmanFree>;

std::uint32_t RandomPixel(std::mt19937& random) { return random(); }

void FillRandom(TDIBSection& s, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t v = RandomPixel(random);
            std::memcpy(s.ScanLine(y) + 4 * x, &v, 4);
        }
}

void FillRandom(TPNGObject& image, int w, int h, std::uint32_t seed) {
    std::mt19937 random(seed);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = RandomPixel(random);
            std::memcpy(image.ScanLineForWrite(y) + 4 * x, &v, 4);
        }
}

TPixmanImage RandomPixman(int w, int h, std::uint32_t seed) {
    TPixmanImage image(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0));
    std::mt19937 random(seed);
    auto* bits = pixman_image_get_data(image.get());
    const int stride = pixman_image_get_stride(image.get()) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[y * stride + x] = RandomPixel(random);
    return image;
}

void SetNearestScale(pixman_image_t* image, int sw, int sh, int dw, int dh) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw), pixman_double_to_fixed(double(sh) / dh));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void Pixels(benchmark::State& state, const TSize& size) {
    state.SetItemsProcessed(state.iterations() * std::int64_t{size.W} * size.H);
}

// The small slice that skins stretch over large areas.
constexpr int SliceSide = 16;

void Register(const std::string& name, const TSize& size, void (*run)(benchmark::State&, TSize)) {
    const std::string full = name + "_" + std::to_string(size.W) + "x" + std::to_string(size.H);
    benchmark::RegisterBenchmark(full.c_str(), [run, size](benchmark::State& state) { run(state, size); })
        ->Unit(benchmark::kMicrosecond);
}

void KestrovaStretchCopy1to1(benchmark::State& state, TSize size) {
    TDIBSection src, dst;
    src.SetSize(size.W, size.H, 32);
    dst.SetSize(size.W, size.H, 32);
    FillRandom(src, 1);
    for (auto _ : state) dst.StretchCopy(dst.GetBounds(), src, src.GetBounds());
    Pixels(state, size);
}

void PixmanStretchCopy1to1(benchmark::State& state, TSize size) {
    TPixmanImage src = RandomPixman(size.W, size.H, 1);
    TPixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, size.W, size.H, nullptr, 0));
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

// Scaled copy: a source two thirds the size stretched over the whole surface.
void KestrovaStretchCopyScaled(benchmark::State& state, TSize size) {
    TDIBSection src, dst;
    src.SetSize(size.W * 2 / 3, size.H * 2 / 3, 32);
    dst.SetSize(size.W, size.H, 32);
    FillRandom(src, 2);
    for (auto _ : state) dst.StretchCopy(dst.GetBounds(), src, src.GetBounds());
    Pixels(state, size);
}

void PixmanStretchCopyScaled(benchmark::State& state, TSize size) {
    const int sw = size.W * 2 / 3, sh = size.H * 2 / 3;
    TPixmanImage src = RandomPixman(sw, sh, 2);
    SetNearestScale(src.get(), sw, sh, size.W, size.H);
    TPixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, size.W, size.H, nullptr, 0));
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

// Random alpha in every pixel: the blend does full work almost everywhere.
void KestrovaStretchDrawPNGScaled(benchmark::State& state, TSize size) {
    TPNGObject image;
    FillRandom(image, SliceSide, SliceSide, 3);
    TDIBSection dst;
    dst.SetSize(size.W, size.H, 32);
    FillRandom(dst, 4);
    for (auto _ : state) dst.StretchDrawPNG(dst.GetBounds(), &image, TRect{0, 0, SliceSide, SliceSide}, false);
    Pixels(state, size);
}

void PixmanStretchDrawPNGScaled(benchmark::State& state, TSize size) {
    TPixmanImage src = RandomPixman(SliceSide, SliceSide, 3);
    SetNearestScale(src.get(), SliceSide, SliceSide, size.W, size.H);
    TPixmanImage dst = RandomPixman(size.W, size.H, 4);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

void KestrovaStretchDrawPNG1to1(benchmark::State& state, TSize size) {
    TPNGObject image;
    FillRandom(image, size.W, size.H, 5);
    TDIBSection dst;
    dst.SetSize(size.W, size.H, 32);
    FillRandom(dst, 6);
    for (auto _ : state) dst.StretchDrawPNG(dst.GetBounds(), &image, dst.GetBounds(), false);
    Pixels(state, size);
}

void PixmanStretchDrawPNG1to1(benchmark::State& state, TSize size) {
    TPixmanImage src = RandomPixman(size.W, size.H, 5);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    TPixmanImage dst = RandomPixman(size.W, size.H, 6);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

// A fully opaque picture, decoded from a PNG stream so that it is known to be opaque: ours takes
// the copy path; pixman's OVER of an x8r8g8b8 source is its copy fast path.
std::vector<std::uint32_t> OpaquePixels(int w, int h, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (std::uint32_t& p : pixels) p = random() | 0xFF000000u;
    return pixels;
}

void KestrovaStretchDrawPNG1to1Opaque(benchmark::State& state, TSize size) {
    const std::vector<std::uint32_t> pixels = OpaquePixels(size.W, size.H, 12);
    png_image encoder{};
    encoder.version = PNG_IMAGE_VERSION;
    encoder.width = static_cast<png_uint_32>(size.W);
    encoder.height = static_cast<png_uint_32>(size.H);
    encoder.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    png_image_write_get_memory_size(encoder, bytes, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> stream(bytes);
    png_image_write_to_memory(&encoder, stream.data(), &bytes, 0, pixels.data(), 0, nullptr);
    stream.resize(bytes);
    TPNGObject image;
    image.LoadFromStream(stream);
    if (!image.Opaque()) state.SkipWithError("the decoded picture is not known to be opaque");
    TDIBSection dst;
    dst.SetSize(size.W, size.H, 32);
    FillRandom(dst, 13);
    for (auto _ : state) dst.StretchDrawPNG(dst.GetBounds(), &image, dst.GetBounds(), true);
    Pixels(state, size);
}

void PixmanStretchDrawPNG1to1Opaque(benchmark::State& state, TSize size) {
    std::vector<std::uint32_t> pixels = OpaquePixels(size.W, size.H, 12);
    TPixmanImage src(pixman_image_create_bits(PIXMAN_x8r8g8b8, size.W, size.H, pixels.data(), size.W * 4));
    TPixmanImage dst = RandomPixman(size.W, size.H, 13);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

// pixman's one-to-one OVER, each time right after a 13-pixel row (tails included) of one of our
// kernel sets. The row costs next to nothing; what differs is the state it leaves behind.
void PixmanOverAfter(benchmark::State& state, TSize size, const Kestrova::TRowKernels& kernels) {
    TPixmanImage src = RandomPixman(size.W, size.H, 5);
    TPixmanImage dst = RandomPixman(size.W, size.H, 6);
    std::mt19937 random(14);
    std::vector<std::uint32_t> rowSrc(13), rowDst(13);
    for (std::uint32_t& p : rowSrc) p = random();
    for (auto _ : state) {
        kernels.BlendRow(reinterpret_cast<std::uint8_t*>(rowDst.data()),
                         reinterpret_cast<const std::uint8_t*>(rowSrc.data()), 13, false);
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    }
    benchmark::DoNotOptimize(rowDst.data());
    Pixels(state, size);
}

// A kernel set this processor may lack: the benchmark is skipped without it.
void PixmanOverAfterSet(benchmark::State& state, TSize size, const Kestrova::TRowKernels* kernels, const char* lacking) {
    if (kernels == nullptr) {
        state.SkipWithError(lacking);
        for (auto _ : state) {
        }
        return;
    }
    PixmanOverAfter(state, size, *kernels);
}

void PixmanOverAfterSSE2(benchmark::State& state, TSize size) {
    PixmanOverAfterSet(state, size, Kestrova::SSE2RowKernels(), "no SSE2");
}

void PixmanOverAfterAVX2(benchmark::State& state, TSize size) {
    PixmanOverAfterSet(state, size, Kestrova::AVX2RowKernels(), "no AVX2");
}

void KestrovaTileDrawPNG(benchmark::State& state, TSize size) {
    TPNGObject image;
    FillRandom(image, SliceSide, SliceSide, 7);
    TDIBSection dst;
    dst.SetSize(size.W, size.H, 32);
    FillRandom(dst, 8);
    for (auto _ : state) dst.TileDrawPNG(dst.GetBounds(), &image, TRect{0, 0, SliceSide, SliceSide}, false);
    Pixels(state, size);
}

void PixmanTileDrawPNG(benchmark::State& state, TSize size) {
    TPixmanImage src = RandomPixman(SliceSide, SliceSide, 7);
    pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_NORMAL);
    TPixmanImage dst = RandomPixman(size.W, size.H, 8);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

void KestrovaMakeOpaque(benchmark::State& state, TSize size) {
    TDIBSection dst;
    dst.SetSize(size.W, size.H, 32);
    FillRandom(dst, 9);
    for (auto _ : state) dst.MakeOpaque(dst.GetBounds());
    Pixels(state, size);
}

// pixman has no "alpha 0 becomes 255"; the nearest single pass of the same read-modify-write work
// is adding an opaque black, which makes every pixel opaque and keeps its colour.
void PixmanMakeOpaque(benchmark::State& state, TSize size) {
    const pixman_color_t black{0, 0, 0, 0xFFFF};
    TPixmanImage src(pixman_image_create_solid_fill(&black));
    TPixmanImage dst = RandomPixman(size.W, size.H, 9);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_ADD, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
    Pixels(state, size);
}

void KestrovaSetSizeCopyFrom(benchmark::State& state, TSize size) {
    TDIBSection src;
    src.SetSize(size.W, size.H, 32);
    FillRandom(src, 10);
    for (auto _ : state) {
        TDIBSection dst;
        dst.CopyFrom(src);
        benchmark::DoNotOptimize(dst.Bits());
    }
    Pixels(state, size);
}

void PixmanSetSizeCopyFrom(benchmark::State& state, TSize size) {
    TPixmanImage src = RandomPixman(size.W, size.H, 10);
    for (auto _ : state) {
        TPixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, size.W, size.H, nullptr, 0));
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, size.W, size.H);
        benchmark::DoNotOptimize(pixman_image_get_data(dst.get()));
    }
    Pixels(state, size);
}

void MemcpyBytes(benchmark::State& state, TSize size, std::size_t bytes) {
    std::vector<std::uint8_t> src(bytes, 1), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
    Pixels(state, size);
}

void Memcpy(benchmark::State& state, TSize size) { MemcpyBytes(state, size, std::size_t(size.W) * size.H * 4); }

// A blend reads the source and the destination and writes the destination: three surfaces of
// traffic, as much as a memcpy of one and a half surfaces moves.
void MemcpyBlend(benchmark::State& state, TSize size) {
    MemcpyBytes(state, size, std::size_t(size.W) * size.H * 6);
}

}  // namespace

int main(int argc, char** argv) {
    struct TPair {
        const char* Op;
        void (*Ours)(benchmark::State&, TSize);
        void (*Peer)(benchmark::State&, TSize);
    };
    const TPair pairs[] = {
        {"StretchCopy1to1", KestrovaStretchCopy1to1, PixmanStretchCopy1to1},
        {"StretchCopyScaled", KestrovaStretchCopyScaled, PixmanStretchCopyScaled},
        {"StretchDrawPNGScaled", KestrovaStretchDrawPNGScaled, PixmanStretchDrawPNGScaled},
        {"StretchDrawPNG1to1", KestrovaStretchDrawPNG1to1, PixmanStretchDrawPNG1to1},
        {"StretchDrawPNG1to1Opaque", KestrovaStretchDrawPNG1to1Opaque, PixmanStretchDrawPNG1to1Opaque},
        {"TileDrawPNG16", KestrovaTileDrawPNG, PixmanTileDrawPNG},
        {"MakeOpaque", KestrovaMakeOpaque, PixmanMakeOpaque},
        {"SetSizeCopyFrom", KestrovaSetSizeCopyFrom, PixmanSetSizeCopyFrom},
    };
    for (const TSize size : {TSize{1920, 1080}, TSize{345, 287}}) {
        Register("Memcpy", size, Memcpy);
        Register("MemcpyBlend", size, MemcpyBlend);
        Register("PixmanOverAfter_sse2", size, PixmanOverAfterSSE2);
        Register("PixmanOverAfter_avx2", size, PixmanOverAfterAVX2);
        for (const TPair& pair : pairs) {
            Register(std::string("Kestrova_") + pair.Op, size, pair.Ours);
            Register(std::string("Pixman_") + pair.Op, size, pair.Peer);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
