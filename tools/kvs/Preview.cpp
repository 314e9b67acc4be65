// SPDX-License-Identifier: MIT
// kvs preview SKIN.kvs: attaches the skin to a sizeable form on the headless screen and writes the
// composite surface of the skinned window as a PNG.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/OutputFolder.h"
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Kvs {

namespace {

using namespace Platform;

// Generous for any window (a 4K screen fits) while composing and encoding stay within about 200 MB:
// the surfaces a preview needs cost about 20 bytes a pixel together.
constexpr std::int32_t MaxPreviewSide = 4096;
constexpr std::int64_t MaxPreviewPixels = std::int64_t{3840} * 2160;

constexpr TOptionDef PreviewOptions[] = {
    {"width", 'w', "W", "the form's width, 1 to 4096 (required)"},
    {"height", 'H', "H", "the form's height, 1 to 4096 (required); at most 3840x2160 pixels in all"},
    {"output", 'o', "FILE.png", "the picture to write (- for standard output); required"},
    {"inactive", 0, "", "draw the window inactive"},
    {"caption", 0, "TEXT", "the window's caption (Kestrova unless given)"},
    {"hover", 0, "BUTTON", "the pointer rests on BUTTON: close, minimize or maximize"},
    {"push", 0, "BUTTON", "BUTTON is held down"},
    {"premultiplied", 0, "", "keep the composite's premultiplied colours instead of straight alpha"},
    {"scale", 0, "S", "the window's scale, 0.5 to 8; the picture is its device pixels, round(W x S) x round(H x S)"},
};

struct TPreviewArgs {
    std::string Skin;
    std::string Output;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    double Scale = 1.0;
    bool Inactive = false;
    bool Premultiplied = false;
    std::string Caption = "Kestrova";
    std::optional<TSystemButton> Hover;
    std::optional<TSystemButton> Push;
};

std::int32_t ParseSide(const std::string& option, const std::string& v) {
    std::int32_t n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > MaxPreviewSide) {
        throw EUsageError(option + " '" + v + "' is not a whole number from 1 to " + std::to_string(MaxPreviewSide));
    }
    return n;
}

// A scale such as 2 or 1.25, within what a window's pixel grid takes.
double ParseScale(const std::string& option, const std::string& v) {
    double s = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), s);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(s >= TPixelGrid::MinScale && s <= TPixelGrid::MaxScale)) {
        static_assert(TPixelGrid::MinScale == 0.5 && TPixelGrid::MaxScale == 8.0, "the message names the range");
        throw EUsageError(option + " '" + v + "' is not a number from 0.5 to 8");
    }
    return s;
}

TSystemButton ParseButton(const std::string& option, const std::string& v) {
    if (v == "close") return sbClose;
    if (v == "minimize") return sbMinimize;
    if (v == "maximize") return sbMaximize;
    throw EUsageError(option + " '" + v + "' is not one of close, minimize, maximize");
}

TPreviewArgs ReadArgs(const TParsedArgs& args) {
    TPreviewArgs out;
    out.Skin = Operand(args);
    const std::optional<std::string> width = args.Value("width");
    const std::optional<std::string> height = args.Value("height");
    if (!width || !height) throw EUsageError("preview needs --width and --height");
    out.Width = ParseSide("--width", *width);
    out.Height = ParseSide("--height", *height);
    if (std::int64_t{out.Width} * out.Height > MaxPreviewPixels) {
        throw EUsageError("a " + std::to_string(out.Width) + "x" + std::to_string(out.Height) +
                          " preview is larger than the 3840x2160 pixels (8294400) a preview may have");
    }
    const std::optional<std::string> output = args.Value("output");
    if (!output) throw EUsageError("preview needs -o FILE.png");
    out.Output = *output;
    out.Caption = args.ValueOr("caption", out.Caption);
    if (const auto v = args.Value("hover")) out.Hover = ParseButton("--hover", *v);
    if (const auto v = args.Value("push")) out.Push = ParseButton("--push", *v);
    out.Inactive = args.Has("inactive");
    out.Premultiplied = args.Has("premultiplied");
    // The picture written is the window's device pixels: at a scale other than 1 the limits hold
    // for them.
    if (const auto v = args.Value("scale")) {
        out.Scale = ParseScale("--scale", *v);
        const TSize device = TPixelGrid::DeviceSize(TSize{out.Width, out.Height}, out.Scale);
        const std::string named = "preview at --scale " + *v + " would be " + std::to_string(device.cx) + "x" +
                                  std::to_string(device.cy) + " pixels, ";
        if (device.cx > MaxPreviewSide || device.cy > MaxPreviewSide) {
            throw EUsageError(named + "more than " + std::to_string(MaxPreviewSide) + " a side");
        }
        if (std::int64_t{device.cx} * device.cy > MaxPreviewPixels) {
            throw EUsageError(named + "more than the 3840x2160 pixels (8294400) a preview may have");
        }
    }
    return out;
}

// The middle of a button, in 64 bits: a skin's slices may put its edges anywhere in 32 bits. A
// middle off the screen stays there (clamped to what a point holds).
TPoint Centre(const TRect& r, const TCustomForm& form) {
    auto middle = [](std::int64_t origin, std::int64_t a, std::int64_t b) {
        const std::int64_t v = origin + (a + b) / 2;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return TPoint{middle(form.Left(), r.Left, r.Right), middle(form.Top(), r.Top, r.Bottom)};
}

// Copies the surface into png, top row first, turning premultiplied colours back into straight
// ones unless premultiplied is asked for.
void CopySurface(const TDIBSection& surface, TPNGObject& png, bool premultiplied) {
    const std::int32_t width = surface.Width();
    png.SetSize(width, surface.Height());
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (std::int32_t y = 0; y < surface.Height(); ++y) {
        const std::uint8_t* src = surface.ScanLine(y);
        std::uint8_t* dst = png.ScanLineForWrite(y);
        if (premultiplied) {
            std::memcpy(dst, src, bytes);
            continue;
        }
        for (std::int32_t x = 0; x < width; ++x, src += 4, dst += 4) {
            const unsigned a = src[3];
            dst[3] = src[3];
            for (int c = 0; c < 3; ++c) {
                dst[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (src[c] * 255u + a / 2) / a));
            }
        }
    }
}


int RunPreview(const TParsedArgs& args) {
    const TPreviewArgs in = ReadArgs(args);

    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{in.Width, in.Height});
    THeadlessWindowSystem& headless = *screen;
    // The form's window starts at the screen's scale: the picture is its device pixels.
    headless.SetScreenScale(in.Scale);
    TApplication application(std::move(screen));
    auto* form = application.CreateForm<TForm>();
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    form->SetBounds(0, 0, in.Width, in.Height);
    form->SetCaption(in.Caption);

    auto* library = form->Create<TKestrovaLib>();
    const TSkinLoadResult loaded = LoadSkin(*library, in.Skin);
    if (library->Items()->Count() == 0) throw EKvsError(loaded.Reason.empty() ? in.Skin + ": no skin items" : loaded.Reason);
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(library);
    form->Show();
    application.ProcessMessages();
    skinned->Attach();
    if (!skinned->Attached() || skinned->Composite() == nullptr) {
        throw EKvsError(in.Skin + ": the skin could not be attached to a " + std::to_string(in.Width) + "x" +
                        std::to_string(in.Height) + " form");
    }

    // Smaller than the skin's minimum the skin was not made for the size, which may be what is
    // being looked at: said, and drawn all the same.
    const TSize minimum = form->MinimumSize();
    if (in.Width < minimum.cx || in.Height < minimum.cy) {
        std::cerr << "kvs preview: " << in.Skin << ": " << in.Width << "x" << in.Height
                  << " is below the skin's minimum size " << minimum.cx << "x" << minimum.cy
                  << " (window_size_min); the picture is written at the size asked for\n";
    }

    if (in.Inactive) {
        headless.DeactivateWindow(form->Handle());
    } else {
        headless.ActivateWindow(form->Handle());
    }
    application.ProcessMessages();
    if (in.Hover) {
        headless.MovePointer(Centre(skinned->GetButtonRect(*in.Hover), *form));
        application.ProcessMessages();
    }
    if (in.Push) {
        const TPoint p = Centre(skinned->GetButtonRect(*in.Push), *form);
        headless.MovePointer(p);
        headless.PressButton(p);
        application.ProcessMessages();
    }

    // Errors while composing reach the application's error reporting, which keeps the loop going;
    // a picture composed past an error is not what the skin draws, so none is written.
    if (!application.ExceptionMessages().empty()) {
        throw EKvsError(in.Skin + ": the skinned window could not be composed: " + application.ExceptionMessages().front());
    }
    TPNGObject png;
    CopySurface(*skinned->Composite(), png, in.Premultiplied);
    std::vector<std::uint8_t> bytes;
    png.SaveToStream(bytes);
    WriteOutputFile(in.Output, bytes);
    return 0;
}

}  // namespace

const TKvsCommand PreviewCommand{
    "preview",
    "SKIN -o FILE.png --width W --height H [--inactive] [--caption TEXT] [--hover BUTTON] [--push BUTTON] "
    "[--premultiplied] [--scale S]",
    "write the skinned window of a sizeable W x H form as a PNG (SKIN is a container file or a skin\n"
    "      folder; active unless --inactive; BUTTON is close, minimize or maximize; straight alpha unless\n"
    "      --premultiplied, which keeps the composite surface's premultiplied colours as they stand; at\n"
    "      --scale S, 2 or 1.25 say, the picture is the window's device pixels, round(W x S) x round(H x S))",
    PreviewOptions, 1, 1, RunPreview};

}  // namespace Kestrova::Kvs
