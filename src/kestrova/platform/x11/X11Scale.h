// SPDX-License-Identifier: MIT
// TX11Scale: the scale of the X11 backend's windows and the one place where its coordinates cross
// between the logical pixels of the layers above and the device pixels the X server speaks. Where
// the scale comes from: the Xft.dpi resource of the root window's RESOURCE_MANAGER (its value over
// 96), unless the KESTROVA_SCALE environment variable fixes it. Internal to the backend; a value
// type, every member a pure computation.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include <kestrova/core/Types.h>
#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova::Platform {

class TX11Scale {
public:
    TX11Scale() = default;
    explicit TX11Scale(double scale) : FScale(TPixelGrid::Sanitize(scale)) {}

    double Value() const { return FScale; }
    bool Identity() const { return FScale == 1.0; }

    // A length (a margin, a minimum size) on the device: round(length x scale).
    std::int32_t Length(std::int64_t length) const { return TPixelGrid::Scaled(length, FScale); }
    // A logical rectangle of the screen on the device: its corner on the screen's grid, its size
    // round(size x scale), the size its pictures are made at.
    TRect ToDevice(const TRect& r) const {
        return Bounds(TPixelGrid::Scaled(r.Left, FScale), TPixelGrid::Scaled(r.Top, FScale), Length(r.Width()),
                      Length(r.Height()));
    }
    // A device rectangle of the screen in logical pixels: corner and size divided by the scale,
    // rounded (halves up); ToDevice gives a logical rectangle's device one back for scales of 1 or more.
    TRect ToLogical(const TRect& r) const {
        return Bounds(Divided(r.Left), Divided(r.Top), Divided(r.Width()), Divided(r.Height()));
    }
    // A logical rectangle on the device that keeps the device edges of where the window is now
    // (current, shown at device) for the parts the logical one leaves unchanged: a window the user
    // moved to a device position between two logical ones does not jump when its picture comes, and
    // repeated requests for one logical place never drift.
    TRect Follow(const TRect& logical, const TRect& current, const TRect& device) const {
        TRect r = ToDevice(logical);
        const bool known = device.Width() > 0 && device.Height() > 0;
        const std::int32_t left = known && logical.Left == current.Left ? device.Left : r.Left;
        const std::int32_t top = known && logical.Top == current.Top ? device.Top : r.Top;
        return Bounds(left, top, r.Width(), r.Height());
    }
    // The other way: device in logical pixels, keeping each value of logical (where the window is
    // now, shown at current on the device) whose device value device leaves unchanged, so that a
    // window moved keeps its logical size whatever the rounding of its new position.
    TRect FollowBack(const TRect& device, const TRect& logical, const TRect& current) const {
        const TRect r = ToLogical(device);
        return Bounds(device.Left == current.Left ? logical.Left : r.Left, device.Top == current.Top ? logical.Top : r.Top,
                      device.Width() == current.Width() ? logical.Width() : r.Width(),
                      device.Height() == current.Height() ? logical.Height() : r.Height());
    }
    // The device point of a logical one, and the logical pixel whose device pixels hold a device
    // point (pointer positions: a pixel belongs to the logical pixel that covers it).
    TPoint ToDevice(TPoint p) const { return TPixelGrid(FScale).Point(p); }
    TPoint ToLogical(TPoint p) const {
        const TPixelGrid grid(FScale);
        return TPoint{static_cast<std::int32_t>(grid.FloorX(p.X)), static_cast<std::int32_t>(grid.FloorY(p.Y))};
    }

    // The scale the resource string of RESOURCE_MANAGER sets through Xft.dpi (the last line that
    // names it counts, as in the resource database); none when it is not there or its value is not
    // a positive number. The string comes from whoever set the property, so it is read defensively.
    static std::optional<double> FromResources(std::string_view resources) {
        std::optional<double> dpi;
        while (!resources.empty()) {
            const std::size_t end = resources.find('\n');
            std::string_view line = resources.substr(0, end);
            resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
            dpi = Number(Trim(line.substr(colon + 1)));
        }
        if (!dpi || !(*dpi > 0.0)) return std::nullopt;
        return *dpi / 96.0;
    }
    // The scale of a KESTROVA_SCALE value: a number in the range a pixel grid takes; none for an
    // empty value, and for one that is not such a number.
    static std::optional<double> FromOverride(std::string_view value) {
        const std::optional<double> scale = Number(Trim(value));
        if (!scale || *scale < TPixelGrid::MinScale || *scale > TPixelGrid::MaxScale) return std::nullopt;
        return scale;
    }

private:
    std::int32_t Divided(std::int32_t d) const {
        return FScale == 1.0 ? d : TPixelGrid::Round(static_cast<double>(d) / FScale);
    }
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
        return s;
    }
    // The whole of s as a finite decimal number; none when anything else is in it.
    static std::optional<double> Number(std::string_view s) {
        if (s.empty()) return std::nullopt;
        double value = 0.0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
        if (error != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    double FScale = 1.0;
};

}  // namespace Kestrova::Platform
