// SPDX-License-Identifier: MIT
#include <kestrova/gfx/NineSlice.h>

#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova {

using Platform::SaturatedRect;

TNineSlice::TRects TNineSlice::Layout(const TSizes& pieces, Platform::TSize target) {
    const auto w = [&](TNinePiece piece) { return std::int64_t{pieces[piece].cx}; };
    const auto h = [&](TNinePiece piece) { return std::int64_t{pieces[piece].cy}; };
    const std::int64_t W = target.cx;
    const std::int64_t H = target.cy;
    TRects r;
    r[npLeftTop] = SaturatedRect(0, 0, w(npLeftTop), h(npLeftTop));
    r[npTop] = SaturatedRect(w(npLeftTop), 0, W - w(npRightTop), h(npTop));
    r[npRightTop] = SaturatedRect(W - w(npRightTop), 0, W, h(npRightTop));
    r[npLeft] = SaturatedRect(0, h(npLeftTop), w(npLeft), H - h(npLeftBottom));
    r[npMiddle] = SaturatedRect(w(npLeft), h(npTop), W - w(npRight), H - h(npBottom));
    r[npRight] = SaturatedRect(W - w(npRight), h(npRightTop), W, H - h(npRightBottom));
    r[npLeftBottom] = SaturatedRect(0, H - h(npLeftBottom), w(npLeftBottom), H);
    r[npBottom] = SaturatedRect(w(npLeftBottom), H - h(npBottom), W - w(npRightBottom), H);
    r[npRightBottom] = SaturatedRect(W - w(npRightBottom), H - h(npRightBottom), W, H);
    return r;
}

TNineSlice::TRects TNineSlice::LayoutAt(const TSizes& pieces, double scale, Platform::TSize device) {
    if (scale == 1.0) return Layout(pieces, device);
    // The same layout over the pieces' device lengths: near edges lie a rounded length from the left
    // or top, far edges the device size less one, so pieces abut and corners keep their size.
    TSizes scaled = pieces;
    for (Platform::TSize& piece : scaled) piece = Platform::TPixelGrid::DeviceSize(piece, scale);
    return Layout(scaled, device);
}

}  // namespace Kestrova
