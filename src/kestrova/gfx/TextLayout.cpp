// SPDX-License-Identifier: MIT
#include <kestrova/gfx/TextLayout.h>

#include <algorithm>

#include <kestrova/gfx/Canvas.h>

namespace Kestrova::Platform {

namespace {

// Text after prefix processing, with the positions of the characters to underline.
struct TDisplayText {
    std::u32string Text;
    std::vector<std::int32_t> Underlined;
};

TDisplayText StripPrefixes(std::u32string_view text, bool prefixes) {
    TDisplayText out;
    out.Text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (prefixes && c == U'&') {
            // A lone '&' at the end shows nothing; "&&" shows one '&'; '&x' underlines x.
            if (i + 1 >= text.size()) break;
            c = text[++i];
            if (c != U'&') out.Underlined.push_back(static_cast<std::int32_t>(out.Text.size()));
        }
        out.Text.push_back(c == U'\t' ? U' ' : c);
    }
    return out;
}

bool IsBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

class TLayouter {
public:
    TLayouter(const TDisplayText& display, std::uint32_t flags, std::int32_t maxWidth, const TAdvancesFunction& advances)
        : FDisplay(display), FFlags(flags), FMaxWidth(maxWidth), FAdvances(advances) {}

    std::vector<TTextLine> Run() {
        const std::u32string& s = FDisplay.Text;
        const std::size_t n = s.size();
        if (n == 0) return {};
        // The whole text is shaped once; breaks and cuts are found on its characters' advances.
        FAdvance = FAdvances(s);
        FAdvance.resize(n, 0);
        if ((FFlags & dtSingleLine) != 0) {
            Emit(0, n);
            return std::move(FLines);
        }
        std::size_t begin = 0;
        while (true) {
            std::size_t end = begin;
            while (end < n && !IsBreak(s[end])) ++end;
            if ((FFlags & dtWordBreak) != 0)
                Wrap(begin, end);
            else
                Emit(begin, end);
            if (end >= n) break;
            // "\r\n" and "\n\r" count as one break.
            std::size_t next = end + 1;
            if (next < n && IsBreak(s[next]) && s[next] != s[end]) ++next;
            if (next >= n) break;
            begin = next;
        }
        return std::move(FLines);
    }

private:
    std::int64_t Width(std::size_t begin, std::size_t end) const {
        std::int64_t w = 0;
        for (std::size_t i = begin; i < end; ++i) w += FAdvance[i];
        return w;
    }

    // The width of a piece of text shaped on its own, saturated.
    std::int32_t Measure(std::u32string_view text) const {
        std::int64_t w = 0;
        for (const std::int32_t a : FAdvances(text)) w += a;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 0, MaxTextWidth));
    }

    std::size_t TrimRight(std::size_t begin, std::size_t end) const {
        while (end > begin && FDisplay.Text[end - 1] == U' ') --end;
        return end;
    }

    // Breaks one paragraph at spaces so that each line fits; a word wider than the line gets a line
    // of its own and overflows.
    void Wrap(std::size_t begin, std::size_t end) {
        const std::u32string& s = FDisplay.Text;
        std::size_t pos = begin;
        if (pos == end) {
            Emit(pos, end);
            return;
        }
        while (pos < end) {
            std::int64_t w = 0;
            std::size_t i = pos;
            std::size_t lastSpace = end;
            while (i < end) {
                const std::int64_t cw = FAdvance[i];
                if (s[i] == U' ') {
                    if (TrimRight(pos, i) > pos) lastSpace = i;
                } else if (w + cw > FMaxWidth) {
                    break;
                }
                w += cw;
                ++i;
            }
            std::size_t lineEnd;
            std::size_t next;
            if (i >= end) {
                lineEnd = end;
                next = end;
            } else if (lastSpace != end) {
                lineEnd = lastSpace;
                next = lastSpace;
            } else {
                lineEnd = i;
                while (lineEnd < end && s[lineEnd] != U' ') ++lineEnd;
                next = lineEnd;
            }
            Emit(pos, TrimRight(pos, lineEnd));
            while (next < end && s[next] == U' ') ++next;
            pos = next;
        }
    }

    // Adds the characters [begin, end) as a line, cut with an ellipsis if the flags ask and it is too wide.
    void Emit(std::size_t begin, std::size_t end) {
        TTextLine line;
        std::size_t keep = end;
        bool ellipsis = false;
        const std::int64_t full = Width(begin, end);
        const bool cut = (FFlags & (dtWordEllipsis | dtEndEllipsis)) != 0 && (FFlags & dtCalcRect) == 0;
        std::u32string_view dots = EllipsisText;
        if (cut && full > FMaxWidth) {
            ellipsis = true;
            const std::vector<std::int32_t> dotAdvances = FAdvances(dots);
            std::int64_t dotsWidth = 0;
            for (const std::int32_t a : dotAdvances) dotsWidth += a;
            const std::int64_t room = static_cast<std::int64_t>(FMaxWidth) - dotsWidth;
            keep = begin;
            if ((FFlags & dtWordEllipsis) != 0) keep = WordCut(begin, end, room);
            if (keep == begin) keep = CharCut(begin, end, room);
            if (keep == begin) {
                // Not even one character fits beside the ellipsis: show as many dots as fit.
                std::size_t count = 0;
                std::int64_t w = 0;
                while (count < dots.size() && count < dotAdvances.size() && w + dotAdvances[count] <= FMaxWidth)
                    w += dotAdvances[count++];
                dots = dots.substr(0, count);
            }
        }
        line.Text.assign(FDisplay.Text, begin, keep - begin);
        for (const std::int32_t u : FDisplay.Underlined) {
            if (static_cast<std::size_t>(u) >= begin && static_cast<std::size_t>(u) < keep)
                line.Underlined.push_back(u - static_cast<std::int32_t>(begin));
        }
        if (ellipsis) line.Text.append(dots);
        line.Width = Measure(line.Text);
        FLines.push_back(std::move(line));
    }

    // The end of the longest run of whole words from begin that fits in room, or begin if none does.
    std::size_t WordCut(std::size_t begin, std::size_t end, std::int64_t room) const {
        const std::u32string& s = FDisplay.Text;
        std::size_t best = begin;
        std::int64_t w = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (s[i] == U' ' && i > begin && s[i - 1] != U' ') {
                if (w > room) break;
                best = i;
            }
            w += FAdvance[i];
        }
        return TrimRight(begin, best);
    }

    // The end of the longest run of characters from begin that fits in room, trailing spaces dropped.
    std::size_t CharCut(std::size_t begin, std::size_t end, std::int64_t room) const {
        std::size_t i = begin;
        std::int64_t w = 0;
        while (i < end && w + FAdvance[i] <= room) w += FAdvance[i++];
        return TrimRight(begin, i);
    }

    const TDisplayText& FDisplay;
    std::uint32_t FFlags;
    std::int32_t FMaxWidth;
    const TAdvancesFunction& FAdvances;
    std::vector<std::int32_t> FAdvance;  // of every character of FDisplay.Text
    std::vector<TTextLine> FLines;
};

}  // namespace

std::int32_t MeasureText(std::u32string_view text, const TAdvanceFunction& advance) {
    std::int64_t w = 0;
    for (const char32_t c : text) {
        w += advance(c);
        if (w >= MaxTextWidth) return MaxTextWidth;
    }
    return static_cast<std::int32_t>(w);
}

std::vector<TTextLine> LayoutText(std::u32string_view text, std::uint32_t flags, std::int32_t maxWidth,
                                  const TAdvanceFunction& advance) {
    const TAdvancesFunction advances = [&advance](std::u32string_view piece) {
        std::vector<std::int32_t> out;
        out.reserve(piece.size());
        for (const char32_t c : piece) out.push_back(advance(c));
        return out;
    };
    return LayoutText(text, flags, maxWidth, advances);
}

std::vector<TTextLine> LayoutText(std::u32string_view text, std::uint32_t flags, std::int32_t maxWidth,
                                  const TAdvancesFunction& advances) {
    TDisplayText display = StripPrefixes(text, (flags & dtNoPrefix) == 0);
    if ((flags & dtSingleLine) != 0) {
        // A single line shows line breaks as spaces.
        std::replace_if(display.Text.begin(), display.Text.end(), IsBreak, U' ');
    }
    return TLayouter(display, flags, maxWidth, advances).Run();
}

std::int32_t LineLeft(const TRect& rect, std::int32_t lineWidth, std::uint32_t flags) {
    if ((flags & dtCenter) != 0) return rect.Left + (rect.Width() - lineWidth) / 2;
    if ((flags & dtRight) != 0) return rect.Right - lineWidth;
    return rect.Left;
}

std::int32_t TextTop(const TRect& rect, std::int32_t lineHeight, std::int32_t lineCount, std::uint32_t flags) {
    if ((flags & dtSingleLine) == 0 || lineCount == 0) return rect.Top;
    if ((flags & dtVCenter) != 0) return rect.Top + (rect.Height() - lineHeight) / 2;
    if ((flags & dtBottom) != 0) return rect.Bottom - lineHeight;
    return rect.Top;
}

}  // namespace Kestrova::Platform
