// SPDX-License-Identifier: MIT
// The PNG codec on Windows: the Windows Imaging Component decodes and encodes, behind the same
// guards and rules as the libpng codec elsewhere. The stream is planned and its header checked here
// first (sizes against the limits and the data, the pixel budget taken) before WIC sees any of it;
// WIC then decodes only the chunks that decide the stored values, and the samples it cannot turn
// into 8-bit BGRA by those rules (palettes, 16-bit samples, transparency keys) are converted here.
#include <kestrova/gfx/PNGCodec.h>

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <wincodec.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <kestrova/gfx/PNGStreamPlan.h>
#include <kestrova/gfx/win32/ComApartment.h>
#include <kestrova/gfx/win32/ComPtr.h>

namespace Kestrova::Platform {

namespace {

// Decoding runs one way: the plan picks byte ranges, ReadChunks checks them and copies them into a
// smaller stream, CheckSize judges the header, and the pixels are charged and allocated before WIC
// opens that copy. The frame then takes one of three paths (palette indices, 16-bit samples, or
// WIC's own conversion), and each fills the same top-down BGRA rows. Failures leave as exceptions,
// while the budget charge and the COM holders undo themselves. Encoding is separate: WIC writes
// into a memory stream, whose bytes are appended to the caller's vector at the end.
const std::uint8_t IendChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

struct THeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int Depth = 0;
    int ColourType = 0;
    bool Interlaced = false;
};

// What the planned chunks say besides the image data.
struct TChunks {
    THeader Header;
    std::vector<std::uint8_t> Palette;       // PLTE: 3 bytes per entry
    std::vector<std::uint8_t> Transparency;  // tRNS as stored
    std::vector<std::uint8_t> Decodable;     // the planned chunks, as WIC gets them
};

// The cast prints the code as unsigned, so E_FAIL reads 0x80004005. Ten characters and the
// terminator fit into the 16 bytes.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

[[noreturn]] void Fail(const std::string& what, HRESULT hr) { throw PNGDecodeError(what + " (WIC " + Hex(hr) + ")"); }

// An unknown colour type fails here as well, so code that runs after ReadChunks can rely on types
// 0, 2, 3, 4 and 6.
bool ValidDepth(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Samples per pixel as stored in the file; the default covers grey (0) and palette indices (3).
int Channels(int colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// Walks the planned chunks: checks their checksums (a damaged transparency chunk is dropped, as an
// ancillary chunk may be), reads the header, palette and transparency, and gathers the bytes WIC
// decodes, ending with IEND even where the stream has none.
TChunks ReadChunks(std::span<const std::uint8_t> stream, const TPNGStreamPlan& plan) {
    TChunks c;
    bool haveHeader = false;
    bool ended = false;
    for (std::size_t r = 0; r < plan.Ranges.size(); ++r) {
        const auto [from, to] = plan.Ranges[r];
        // The first range holds the bytes ahead of the chunks. It is copied as it stands, without
        // a length or checksum test.
        if (r == 0) {
            c.Decodable.insert(c.Decodable.end(), stream.begin() + static_cast<std::ptrdiff_t>(from),
                               stream.begin() + static_cast<std::ptrdiff_t>(to));
            continue;
        }
        // Length, type and checksum take 12 bytes even when a chunk has no data, so anything
        // shorter cannot be read as a chunk.
        if (to - from < 12) break;  // a chunk cut short by the end of the stream
        const std::uint8_t* head = stream.data() + from;
        const std::uint32_t length = PNGBe32(head);
        // The sum is made in 64 bits: a length of 0xFFFFFFFF plus 12 would wrap to 11 in 32 bits
        // and pass the test.
        if (std::uint64_t{length} + 12 > to - from) break;
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        const std::uint8_t* data = head + 8;
        const std::uint32_t stored = PNGBe32(data + length);
        // The checksum covers the type and the data but not the length, so the second call
        // continues from the result of the first.
        const auto crc = static_cast<std::uint32_t>(::crc32(::crc32(0, head + 4, 4), data, length));
        if (crc != stored) {
            // Skipping the rest of the loop also keeps the chunk out of Decodable, so WIC does not
            // see it and the picture is treated as having no tRNS.
            if (type == "tRNS") continue;
            // Damaged image data ends the data: rows complete before it still decode, as with a
            // decoder that stops reading at the last row.
            if (type == "IDAT" && haveHeader) break;
            throw PNGDecodeError(type + ": CRC error");
        }
        // The first chunk has to be IHDR, because the later steps interpret palette, key and
        // samples by its fields.
        if (!haveHeader && type != "IHDR") throw PNGDecodeError("Missing IHDR before " + type);
        if (type == "IHDR") {
            // The length test comes before the fields are read, since data[12] needs all 13 bytes.
            // A second header is refused, so the sizes cannot change later in the stream.
            if (haveHeader || length != 13) throw PNGDecodeError("IHDR: invalid header chunk");
            THeader& h = c.Header;
            h.Width = PNGBe32(data);
            h.Height = PNGBe32(data + 4);
            h.Depth = data[8];
            h.ColourType = data[9];
            h.Interlaced = data[12] == 1;
            if (h.Width < 1 || h.Height < 1 || h.Width > 0x7FFFFFFFu || h.Height > 0x7FFFFFFFu ||
                !ValidDepth(h.ColourType, h.Depth) || data[10] != 0 || data[11] != 0 || data[12] > 1) {
                throw PNGDecodeError("IHDR: invalid image header");
            }
            haveHeader = true;
        } else if (type == "PLTE") {
            // An incomplete last entry is dropped: 8 bytes give 6, which is two colours.
            // ConvertIndexed can then count entries as size / 3.
            c.Palette.assign(data, data + length - length % 3);
        } else if (type == "tRNS") {
            c.Transparency.assign(data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        // The chunk is copied with its length, type and checksum, so WIC gets it exactly as
        // stored.
        c.Decodable.insert(c.Decodable.end(), head, head + length + 12);
        // Whatever the plan lists after IEND is ignored.
        if (ended) break;
    }
    if (!haveHeader) throw PNGDecodeError("the stream ends before its header");
    if (plan.ImageDataBytes == 0) throw PNGDecodeError("no image data before IEND");
    // Only indexed pictures need a palette to be decoded; in the other colour types its absence is
    // no error.
    if (c.Header.ColourType == 3 && c.Palette.empty()) throw PNGDecodeError("PLTE: missing palette");
    if (!ended) c.Decodable.insert(c.Decodable.end(), IendChunk, IendChunk + sizeof IendChunk);
    return c;
}

// The same size checks as the libpng codec, before anything is allocated.
void CheckSize(const THeader& h, std::uint64_t imageDataBytes) {
    // Two 32-bit sides multiplied in 64 bits cannot overflow.
    const std::uint64_t pixels = std::uint64_t{h.Width} * h.Height;
    if (h.Width > static_cast<std::uint32_t>(TPNGObject::MaxSide) ||
        h.Height > static_cast<std::uint32_t>(TPNGObject::MaxSide) ||
        pixels > static_cast<std::uint64_t>(TPNGObject::MaxPixels)) {
        throw PNGDecodeError("IHDR: image size " + std::to_string(h.Width) + "x" + std::to_string(h.Height) +
                             " is larger than supported");
    }
    // Rows are packed to whole bytes, and one filter byte precedes each. A 100x50 picture with
    // four 8-bit channels has rowBytes 400 and raw = 50 * 401 = 20050; ten 1-bit pixels take 2
    // bytes.
    const std::uint64_t rowBytes = (std::uint64_t{h.Width} * static_cast<unsigned>(Channels(h.ColourType)) *
                                        static_cast<unsigned>(h.Depth) + 7) / 8;
    const std::uint64_t raw = std::uint64_t{h.Height} * (rowBytes + 1);
    const std::string size = std::to_string(h.Width) + "x" + std::to_string(h.Height);
    // Too little data is refused before a large buffer is allocated for a picture that it could
    // not fill. The 1024 keeps very small pictures from failing the estimate.
    if (imageDataBytes * PNGMaxInflateRatio + 1024 < raw) {
        throw PNGDecodeError(std::to_string(imageDataBytes) + " bytes of image data cannot hold the " + size +
                             " rows declared");
    }
    // The opposite bound: data of more than twice the raw size plus the slack does not fit the
    // declared picture.
    if (imageDataBytes > 2 * raw + PNGCompressedSlack) {
        throw PNGDecodeError(std::to_string(imageDataBytes) + " bytes of image data are far more than " + size +
                             " rows need");
    }
}

// Takes a picture's pixels from the budget, and gives them back unless Keep is set.
struct TBudgetCharge {
    // Charged stays 0 until the pixels have really been taken, so an exception before that point
    // gives nothing back. Budget may be null, which means that no budget is kept.
    TPNGObject::TPixelBudget* Budget = nullptr;
    std::int64_t Charged = 0;
    bool Keep = false;
    ~TBudgetCharge() {
        if (!Keep && Budget != nullptr) Budget->Left += Charged;
    }
};

// Adding 32767 rounds to nearest: 255 gives (65025 + 32767) / 65535 = 1, where dropping the low
// byte would give 0. The largest product, 65535 * 255, fits in 32 bits.
std::uint8_t Scale16(std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + 32767) / 65535); }

std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }

// A 16-bit key from tRNS (stored big-endian), or a value no sample has when it is missing.
std::uint32_t Key(const std::vector<std::uint8_t>& trns, std::size_t at) {
    // If a colour picture has only 4 bytes of tRNS, the blue key at offset 4 becomes 0x10000, so
    // no pixel matches and the picture stays opaque.
    return trns.size() >= at + 2 ? (static_cast<std::uint32_t>(trns[at]) << 8) | trns[at + 1] : 0x10000u;
}

bool SameFormat(const WICPixelFormatGUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Rows of the frame's own samples are read in bands of this many, so that a picture with wide
// samples costs a band of them besides its BGRA rows, not a second whole picture.
constexpr std::uint32_t BandRows = 64;

// Reads the frame's own samples band by band, handing each band (rows first to first + count, stride
// bytes apart) to convert.
template <class F>
void CopyNativeBands(IWICBitmapSource* source, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                     F convert) {
    // The stride is rounded up to whole bytes with no further padding: ten 4-bit samples take 5
    // bytes.
    const std::size_t stride = static_cast<std::size_t>((std::uint64_t{width} * bitsPerPixel + 7) / 8);
    std::vector<std::uint8_t> band(stride * std::min(height, BandRows));
    for (std::uint32_t first = 0; first < height; first += BandRows) {
        // The last band may be shorter: a height of 150 is read as 64, 64 and 22 rows.
        const std::uint32_t count = std::min(BandRows, height - first);
        const WICRect rect{0, static_cast<INT>(first), static_cast<INT>(width), static_cast<INT>(count)};
        // Decoding may happen as late as this call, so damaged data can show up here although the
        // frame was opened without error.
        const HRESULT hr = source->CopyPixels(&rect, static_cast<UINT>(stride), static_cast<UINT>(stride * count), band.data());
        if (FAILED(hr)) Fail("the image data ends before the last row or is damaged", hr);
        convert(band.data(), stride, first, count);
    }
}

// Palette indices to colours: an index beyond the palette is opaque black.
void ConvertIndexed(const std::uint8_t* block, std::size_t stride, std::uint32_t first, std::uint32_t count,
                    const TChunks& c, std::uint8_t* rows) {
    const THeader& h = c.Header;
    const std::size_t entries = c.Palette.size() / 3;
    for (std::uint32_t y = first; y < first + count; ++y) {
        // The band starts at row first, while rows holds the whole picture, so the input uses y -
        // first and the output uses y.
        const std::uint8_t* in = block + (y - first) * stride;
        std::uint8_t* out = rows + std::size_t{y} * h.Width * 4;
        for (std::uint32_t x = 0; x < h.Width; ++x, out += 4) {
            const unsigned bitsAt = x * static_cast<unsigned>(h.Depth);
            // The leftmost pixel sits in the highest bits of a byte. At depth 2, pixel 5 has
            // bitsAt = 10, so it is in byte 1 with shift 8 - 2 - 2 = 4 and mask 3. At depth 8 the
            // shift is 0.
            const unsigned shift = 8 - static_cast<unsigned>(h.Depth) - bitsAt % 8;
            const std::size_t index = (in[bitsAt / 8] >> shift) & ((1u << h.Depth) - 1);
            if (index < entries) {
                // Palette entries are stored red, green, blue and the output is blue, green, red,
                // alpha.
                out[0] = c.Palette[index * 3 + 2];
                out[1] = c.Palette[index * 3 + 1];
                out[2] = c.Palette[index * 3];
                // The transparency list may be shorter than the palette; entries beyond its end
                // are opaque.
                out[3] = index < c.Transparency.size() ? c.Transparency[index] : 255;
            } else {
                out[0] = out[1] = out[2] = 0;
                out[3] = 255;
            }
        }
    }
}

// 16-bit samples (little-endian as WIC gives them) to round(v * 255 / 65535), keys to alpha.
void Convert16(const std::uint8_t* block, std::size_t stride, std::uint32_t first, std::uint32_t count, const TChunks& c,
               int channels, bool bgr, std::uint8_t* rows) {
    const THeader& h = c.Header;
    // Just grey and RGB pictures use tRNS as a key here; types 4 and 6 keep the alpha of their
    // samples.
    const bool keyed = (h.ColourType == 0 || h.ColourType == 2) && !c.Transparency.empty();
    const std::uint32_t keyR = Key(c.Transparency, 0);
    const std::uint32_t keyG = h.ColourType == 2 ? Key(c.Transparency, 2) : keyR;
    const std::uint32_t keyB = h.ColourType == 2 ? Key(c.Transparency, 4) : keyR;
    for (std::uint32_t y = first; y < first + count; ++y) {
        const std::uint8_t* in = block + (y - first) * stride;
        std::uint8_t* out = rows + std::size_t{y} * h.Width * 4;
        for (std::uint32_t x = 0; x < h.Width; ++x, out += 4, in += channels * 2) {
            std::uint32_t r = Le16(in);
            // With a single channel, green and blue stay equal to the grey value, and keyG and
            // keyB equal keyR, so one comparison serves grey and colour.
            std::uint32_t g = r;
            std::uint32_t b = r;
            std::uint32_t a = 0xFFFF;
            if (channels >= 3) {
                g = Le16(in + 2);
                b = Le16(in + 4);
                // The swap comes before the key test, which compares red with keyR and blue with
                // keyB.
                if (bgr) std::swap(r, b);
            }
            if (channels == 4) a = Le16(in + 6);
            // The key is compared at full precision, before scaling. 0x1234 and 0x1235 both become
            // 18 in 8 bits, so a later test would also clear pixels that merely look alike.
            if (keyed) a = (r == keyR && g == keyG && b == keyB) ? 0 : 0xFFFF;
            out[0] = Scale16(b);
            out[1] = Scale16(g);
            out[2] = Scale16(r);
            out[3] = Scale16(a);
        }
    }
}

// Grey and colour pictures of up to 8 bits carry no alpha of their own: alpha is 255, or 0 where
// the samples equal the tRNS key (scaled as WIC scales sub-byte grey).
void ApplyKey(const TChunks& c, std::uint8_t* rows) {
    const THeader& h = c.Header;
    // For the other types, alpha is already in the converted pixels and must not be overwritten.
    if (h.ColourType != 0 && h.ColourType != 2) return;
    const bool keyed = !c.Transparency.empty();
    // Grey samples of fewer than 8 bits arrive spread over 0 to 255, so the key is multiplied
    // likewise: at depth 4 the factor is 255 / 15 = 17 and a key of 5 becomes 85. At depth 8 the
    // factor is 1.
    const std::uint32_t scale = h.ColourType == 0 ? 255u / ((1u << h.Depth) - 1) : 1u;
    const std::uint32_t keyR = Key(c.Transparency, 0) * scale;
    const std::uint32_t keyG = h.ColourType == 2 ? Key(c.Transparency, 2) : keyR;
    const std::uint32_t keyB = h.ColourType == 2 ? Key(c.Transparency, 4) : keyR;
    const std::size_t count = std::size_t{h.Width} * h.Height;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = rows + i * 4;
        // Alpha is written for each pixel even without a key, so it does not depend on what the
        // conversion left there.
        p[3] = keyed && p[2] == keyR && p[1] == keyG && p[0] == keyB ? 0 : 255;
    }
}

}  // namespace

// Fills rows obtained from the target with BGRA, four bytes per pixel, and returns the size and
// whether the picture has alpha. Problems are thrown as PNGDecodeError. The function does not
// release the rows itself, even when a step after the allocation fails.
TPNGDecoded DecodePNGStream(std::span<const std::uint8_t> stream, TPNGObject::TPixelBudget* budget,
                            const TPNGRowsTarget& target) {
    const TPNGStreamPlan plan = PlanPNGStream(stream);
    const TChunks c = ReadChunks(stream, plan);
    const THeader& h = c.Header;
    CheckSize(h, plan.ImageDataBytes);
    const auto pixels = static_cast<std::int64_t>(std::uint64_t{h.Width} * h.Height);
    // Declared before the pixels are taken, so that each later throw returns them through the
    // destructor.
    TBudgetCharge charge{budget};
    if (budget != nullptr) {
        // Tested before subtracting, so this charge cannot push Left below zero: a 10x10 picture
        // with 99 pixels left is refused and Left stays 99.
        if (pixels > budget->Left) {
            throw PNGDecodeError("image size " + std::to_string(h.Width) + "x" + std::to_string(h.Height) +
                                 " exceeds what is left of the pixel budget (" + std::to_string(budget->Left) +
                                 " pixels)");
        }
        budget->Left -= pixels;
        charge.Charged = pixels;
    }
    std::uint8_t* rows = target.Allocate(target.Target, static_cast<std::size_t>(pixels) * 4);
    if (rows == nullptr) throw PNGDecodeError("out of memory for " + std::to_string(h.Width) + "x" + std::to_string(h.Height) + " pixels");

    // Must be declared before the COM pointers. Locals are destroyed in reverse order, so the
    // interfaces are released while the thread is still joined to COM.
    TComApartment apartment;
    TComPtr<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.PutVoid());
    if (FAILED(hr)) Fail("the imaging component is not available", hr);
    TComPtr<IWICStream> wicStream;
    hr = factory->CreateStream(wicStream.Put());
    // The WIC stream reads straight from this memory and makes no copy, so c.Decodable must stay
    // alive and unchanged until the decoder is gone.
    if (SUCCEEDED(hr))
        hr = wicStream->InitializeFromMemory(const_cast<BYTE*>(c.Decodable.data()), static_cast<DWORD>(c.Decodable.size()));
    if (FAILED(hr)) Fail("cannot hand the stream to the imaging component", hr);
    TComPtr<IWICBitmapDecoder> decoder;
    // Asking for the PNG decoder by its container format stops WIC from choosing another decoder
    // by looking at the content.
    hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Put());
    if (SUCCEEDED(hr)) hr = decoder->Initialize(wicStream.Get(), WICDecodeMetadataCacheOnDemand);
    TComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.Put());
    if (FAILED(hr)) Fail("the image data ends before the last row or is damaged", hr);
    UINT width = 0;
    UINT height = 0;
    WICPixelFormatGUID format{};
    hr = frame->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
    // Strides, bands and the output buffer are computed from the header, so the frame has to agree
    // with it. If just the size differs, hr is a success code, and the message shows that.
    if (FAILED(hr) || width != h.Width || height != h.Height) Fail("the decoded picture does not match its header", hr);

    // Reading the indices themselves lets ConvertIndexed decide about entries missing from the
    // palette. If WIC offers an indexed picture in some other format, it goes to the conversion in
    // the last branch.
    if (h.ColourType == 3 && (SameFormat(format, GUID_WICPixelFormat8bppIndexed) ||
                              SameFormat(format, GUID_WICPixelFormat4bppIndexed) ||
                              SameFormat(format, GUID_WICPixelFormat2bppIndexed) ||
                              SameFormat(format, GUID_WICPixelFormat1bppIndexed))) {
        CopyNativeBands(frame.Get(), h.Width, h.Height, static_cast<std::uint32_t>(h.Depth),
                        [&](const std::uint8_t* band, std::size_t stride, std::uint32_t first, std::uint32_t count) {
                            ConvertIndexed(band, stride, first, count, c, rows);
                        });
    } else if (h.Depth == 16) {
        // Stays 0 for a format not listed below, which is then refused rather than read with a
        // wrong sample layout.
        int channels = 0;
        bool bgr = false;
        if (SameFormat(format, GUID_WICPixelFormat16bppGray)) channels = 1;
        else if (SameFormat(format, GUID_WICPixelFormat48bppRGB)) channels = 3;
        else if (SameFormat(format, GUID_WICPixelFormat48bppBGR)) channels = 3, bgr = true;
        else if (SameFormat(format, GUID_WICPixelFormat64bppRGBA)) channels = 4;
        else if (SameFormat(format, GUID_WICPixelFormat64bppBGRA)) channels = 4, bgr = true;
        if (channels == 0) throw PNGDecodeError("the imaging component gives 16-bit samples in an unexpected format");
        CopyNativeBands(frame.Get(), h.Width, h.Height, static_cast<std::uint32_t>(channels) * 16,
                        [&](const std::uint8_t* band, std::size_t stride, std::uint32_t first, std::uint32_t count) {
                            Convert16(band, stride, first, count, c, channels, bgr, rows);
                        });
    } else {
        TComPtr<IWICBitmapSource> converted;
        // This target format has straight alpha, so colours are not multiplied by it.
        hr = ::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Put());
        const UINT stride = h.Width * 4;
        if (SUCCEEDED(hr)) hr = converted->CopyPixels(nullptr, stride, stride * h.Height, rows);
        if (FAILED(hr)) Fail("the image data ends before the last row or is damaged", hr);
        // Has to follow the copy, because it compares the finished pixels with the key and
        // overwrites their alpha.
        ApplyKey(c, rows);
    }
    // Set once the rows are complete: from here on the pixels stay charged to the budget.
    charge.Keep = true;
    // Bit 4 is set in types 4 and 6, the ones that store alpha. A tRNS chunk also counts, even if
    // no pixel turns out transparent.
    const bool hasAlpha = (h.ColourType & 4) != 0 || !c.Transparency.empty();
    return TPNGDecoded{static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height), hasAlpha};
}

// Expects width * height BGRA pixels from the top row down, without padding between rows. The PNG
// is appended, so what stream already holds is kept, and a WIC failure throws before anything is
// added.
void EncodePNGStream(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                     std::vector<std::uint8_t>& stream) {
    const auto failed = [](const char* what, HRESULT hr) {
        return EPNGError(std::string("PNG encoding failed: ") + what + " (WIC " + Hex(hr) + ")");
    };
    TComApartment apartment;
    TComPtr<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.PutVoid());
    if (FAILED(hr)) throw failed("the imaging component is not available", hr);
    TComPtr<IStream> memory;
    // TRUE makes the stream free its memory block when it is released, so the block must not be
    // freed here as well.
    hr = ::CreateStreamOnHGlobal(nullptr, TRUE, memory.Put());
    if (FAILED(hr)) throw failed("no memory stream", hr);
    TComPtr<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache);
    TComPtr<IWICBitmapFrameEncode> frame;
    TComPtr<IPropertyBag2> options;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Put(), options.Put());
    if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // WIC may replace format with the nearest one that the encoder supports and still report
    // success, hence the comparison afterwards. Without it, BGRA bytes could be written as another
    // layout.
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (FAILED(hr)) throw failed("the encoder does not start", hr);
    if (!SameFormat(format, GUID_WICPixelFormat32bppBGRA)) throw failed("the encoder refuses 32-bit BGRA", E_FAIL);
    const UINT stride = static_cast<UINT>(width) * 4;
    hr = frame->WritePixels(static_cast<UINT>(height), stride, stride * static_cast<UINT>(height),
                            const_cast<BYTE*>(pixels));
    // The frame must be committed before the encoder, and both before the stream is read, or the
    // PNG would be incomplete.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) throw failed("the pixels were not written", hr);
    STATSTG stat{};
    hr = memory->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL global = nullptr;
    if (SUCCEEDED(hr)) hr = ::GetHGlobalFromStream(memory.Get(), &global);
    if (FAILED(hr)) throw failed("the stream cannot be read back", hr);
    // The length comes from the stream's own statistics because the memory block behind it can be
    // larger than what was written.
    const auto size = static_cast<std::size_t>(stat.cbSize.QuadPart);
    const void* data = ::GlobalLock(global);
    if (data == nullptr) throw failed("the stream cannot be read back", E_FAIL);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    stream.insert(stream.end(), bytes, bytes + size);
    ::GlobalUnlock(global);
}

}  // namespace Kestrova::Platform
