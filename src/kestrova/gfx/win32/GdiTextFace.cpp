// SPDX-License-Identifier: MIT
// The text face on Windows: GDI measures and draws. Each line is drawn white on black into a small
// grey-scale antialiased mask the size of its visible part, and the mask is blended in the font's
// colour with the same arithmetic as the other faces, so that every pixel the text touches gets
// alpha 0 whatever GDI does to alpha.
#include <kestrova/gfx/TextFace.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <kestrova/gfx/TextLayout.h>
#include <kestrova/gfx/TextPixels.h>

namespace Kestrova::Platform {

namespace {

// A TGdiTextFace keeps one memory device context with its font selected from construction to
// destruction, and both measuring and drawing go through that context. Text arrives as code points
// while GDI counts UTF-16 units, so Utf16 can also fill a table of where characters start, with
// one extra entry for the end. Advances and DrawLine use that table to get from a character to its
// units. DrawLine selects a temporary bitmap into the same context and puts the earlier one back
// before it blends the result into the view.
std::wstring Utf16(std::u32string_view text, std::vector<std::size_t>* starts = nullptr) {
    std::wstring out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (starts != nullptr) starts->push_back(out.size());
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 becomes 0xF600 here, which splits into 0x3D and 0x200 and is stored as
            // 0xD83D 0xDE00. The character takes two units, so the next start is 2 further on.
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            // A value above 0x10FFFF has no UTF-16 form. Writing U+FFFD for it keeps one unit per
            // such character, so the table stays in step with the text.
            out.push_back(static_cast<wchar_t>(c < 0x10000 ? c : 0xFFFD));
        }
    }
    if (starts != nullptr) starts->push_back(out.size());
    return out;
}

// Texts longer than this are measured and drawn up to here only; no surface holds more.
constexpr std::size_t MaxUnits = 1 << 16;

class TGdiTextFace final : public TTextFace {
public:
    explicit TGdiTextFace(const TFont& font) : FDC(::CreateCompatibleDC(nullptr)) {
        FFont.Assign(font);
        LOGFONTW desc{};
        // The sign passes through because GDI reads a negative height as the character height and
        // a positive one as the cell height.
        desc.lfHeight = std::clamp(font.Height(), -2048, 2048);
        desc.lfWeight = font.Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        desc.lfItalic = font.Style().Contains(fsItalic) ? TRUE : FALSE;
        desc.lfUnderline = font.Style().Contains(fsUnderline) ? TRUE : FALSE;
        desc.lfStrikeOut = font.Style().Contains(fsStrikeOut) ? TRUE : FALSE;
        desc.lfCharSet = DEFAULT_CHARSET;
        desc.lfOutPrecision = OUT_TT_PRECIS;
        desc.lfQuality = ANTIALIASED_QUALITY;
        const std::u32string name = DecodeUtf8(font.Name());
        const std::wstring wide = Utf16(name);
        // A longer name is cut to LF_FACESIZE - 1 units; the zeroed structure supplies the
        // terminator.
        const std::size_t n = std::min<std::size_t>(wide.size(), LF_FACESIZE - 1);
        std::copy_n(wide.data(), n, desc.lfFaceName);
        FFontHandle = ::CreateFontIndirectW(&desc);
        FPrevious = ::SelectObject(FDC, FFontHandle);
        ::GetTextMetricsW(FDC, &FMetrics);
        OUTLINETEXTMETRICW outline{};
        outline.otmSize = sizeof outline;
        if (::GetOutlineTextMetricsW(FDC, sizeof outline, &outline) != 0) {
            // The font measures this position upwards from the baseline and drawing counts
            // downwards, hence the minus: -2 starts the bar 2 pixels below the baseline. A
            // thickness of 0 is raised to 1 so that the bar stays visible.
            FUnderlineTop = -outline.otmsUnderscorePosition;
            FUnderlineThickness = std::max<int>(1, static_cast<int>(outline.otmsUnderscoreSize));
        } else {
            // A font without outline metrics, such as a bitmap font, gets a one-pixel bar just
            // below the baseline.
            FUnderlineTop = 1;
            FUnderlineThickness = 1;
        }
    }
    // The font must be out of the context before it is deleted, so the object it replaced is
    // selected back first.
    ~TGdiTextFace() override {
        ::SelectObject(FDC, FPrevious);
        if (FFontHandle != nullptr) ::DeleteObject(FFontHandle);
        ::DeleteDC(FDC);
    }
    // A copy would hold the same handles, and both destructors would free them.
    TGdiTextFace(const TGdiTextFace&) = delete;
    TGdiTextFace& operator=(const TGdiTextFace&) = delete;

    std::int32_t LineHeight() override { return FMetrics.tmHeight; }

    std::vector<std::int32_t> Advances(std::u32string_view text) override {
        std::vector<std::size_t> starts;
        const std::wstring wide = Utf16(text, &starts);
        const std::vector<int> ends = Extents(wide);
        std::vector<std::int32_t> advances(text.size(), 0);
        std::int32_t before = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The extra end entry makes i + 1 valid for the last character too. Characters whose
            // last unit lies past MaxUnits keep the advance 0.
            const std::size_t last = starts[i + 1];
            if (last == 0 || last > ends.size()) continue;
            const std::int32_t end = ends[last - 1];
            advances[i] = end - before;
            before = end;
        }
        return advances;
    }

    // Returns 0 both for empty text and when GDI cannot measure it.
    std::int32_t Width(std::u32string_view text) override {
        const std::wstring wide = Utf16(text);
        SIZE size{};
        const int n = static_cast<int>(std::min(wide.size(), MaxUnits));
        if (n == 0 || !::GetTextExtentPoint32W(FDC, wide.data(), n, &size)) return 0;
        return size.cx;
    }

    void DrawLine(const TPixelView& view, const TRect& clip, std::u32string_view text,
                  const std::vector<std::int32_t>& underlined, std::int64_t x, std::int64_t top) override {
        std::vector<std::size_t> starts;
        const std::wstring wide = Utf16(text, &starts);
        const int n = static_cast<int>(std::min(wide.size(), MaxUnits));
        if (n == 0) return;
        const std::int64_t width = Width(text);
        const std::int64_t height = FMetrics.tmHeight;
        // Italic and overhanging glyphs reach beyond the advance width.
        const std::int64_t margin = height / 2 + FMetrics.tmOverhang;
        // The mask covers just the part of the line inside the clip. With x = 5, a margin of 10
        // and clip.Left = 8, left is 8 and the text is drawn at x - left = -3, so its first three
        // pixels fall outside the mask.
        const std::int64_t left = std::max<std::int64_t>(x - margin, clip.Left);
        const std::int64_t right = std::min<std::int64_t>(x + width + margin, clip.Right);
        const std::int64_t upper = std::max<std::int64_t>(top, clip.Top);
        const std::int64_t lower = std::min<std::int64_t>(top + height, clip.Bottom);
        if (left >= right || upper >= lower) return;
        const auto w = static_cast<std::int32_t>(right - left);
        const auto h = static_cast<std::int32_t>(lower - upper);

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP mask = ::CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (mask == nullptr || bits == nullptr) return;
        HGDIOBJ previous = ::SelectObject(FDC, mask);
        ::SetTextColor(FDC, RGB(255, 255, 255));
        ::SetBkMode(FDC, TRANSPARENT);
        ::SetTextAlign(FDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        ::ExtTextOutW(FDC, static_cast<int>(x - left), static_cast<int>(top - upper), 0, nullptr, wide.data(),
                      static_cast<UINT>(n), nullptr);
        ::GdiFlush();
        // GDI may queue drawing calls, so the flush has to come before the bitmap's memory is read
        // directly.
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const auto* pixels = static_cast<const std::uint8_t*>(bits);
        // White text on black has equal colour bytes, so one of them, here green, serves as the
        // coverage. Rows of 32-bit pixels need no padding, so pixel i starts at byte i * 4.
        for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = pixels[i * 4 + 1];
        ::SelectObject(FDC, previous);
        ::DeleteObject(mask);

        const TColorBytes color = ColorBytesOf(FFont.Color());
        BlendTextCoverage(view, clip, coverage.data(), w, w, h, left, upper, color);
        if (underlined.empty()) return;
        const std::vector<int> ends = Extents(wide);
        // These bars mark single characters and are separate from the fsUnderline style, which GDI
        // draws as part of the font. The row is counted from the baseline, at top + tmAscent.
        const std::int64_t underTop = top + FMetrics.tmAscent + FUnderlineTop;
        for (const std::int32_t index : underlined) {
            // Indices count characters of text, not UTF-16 units; those outside the text are
            // skipped.
            if (index < 0 || static_cast<std::size_t>(index) >= text.size()) continue;
            const std::size_t first = starts[static_cast<std::size_t>(index)];
            const std::size_t last = starts[static_cast<std::size_t>(index) + 1];
            if (last == 0 || last > ends.size()) continue;
            const std::int64_t from = first == 0 ? 0 : ends[first - 1];
            FillTextBar(view, clip, x + from, underTop, x + ends[last - 1], underTop + FUnderlineThickness, color);
        }
    }

private:
    // The width of the text up to and including each UTF-16 unit.
    std::vector<int> Extents(const std::wstring& wide) {
        // The result has one entry per unit up to MaxUnits, so callers must check against its size
        // and not that of the text.
        const int n = static_cast<int>(std::min(wide.size(), MaxUnits));
        std::vector<int> ends(static_cast<std::size_t>(n), 0);
        SIZE size{};
        int fit = 0;
        if (n > 0) ::GetTextExtentExPointW(FDC, wide.data(), n, 0, &fit, ends.data(), &size);
        return ends;
    }

    HDC FDC = nullptr;
    HFONT FFontHandle = nullptr;
    HGDIOBJ FPrevious = nullptr;
    TEXTMETRICW FMetrics{};
    int FUnderlineTop = 1;
    int FUnderlineThickness = 1;
    TFont FFont;
};

}  // namespace

std::unique_ptr<TTextFace> OpenTextFace(const TFont& font) { return std::make_unique<TGdiTextFace>(font); }

}  // namespace Kestrova::Platform
