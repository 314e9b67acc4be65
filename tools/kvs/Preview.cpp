// kvs preview SKIN.kvs: attaches the skin to a sizeable form on the headless screen and writes the
// composite surface of the skinned window as a PNG.
#include <algorithm>
#include <charconv>
#include <cstring>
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
#include "tools/kvs/Commands.h"
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Kvs {

namespace {

using namespace Platform;

// Generous for any window, and well inside what a surface and a PNG accept.
constexpr std::int32_t MaxPreviewSide = 8192;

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

TPreviewArgs ParseArgs(TArgs args) {
    TPreviewArgs out;
    bool haveSkin = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw EUsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--width") {
            out.Width = ParseSide(a, value());
        } else if (a == "--height") {
            out.Height = ParseSide(a, value());
        } else if (a == "--scale") {
            out.Scale = ParseScale(a, value());
        } else if (a == "-o") {
            out.Output = value();
        } else if (a == "--caption") {
            out.Caption = value();
        } else if (a == "--hover") {
            out.Hover = ParseButton(a, value());
        } else if (a == "--push") {
            out.Push = ParseButton(a, value());
        } else if (a == "--inactive") {
            out.Inactive = true;
        } else if (a == "--premultiplied") {
            out.Premultiplied = true;
        } else if (!a.starts_with("-") && !haveSkin) {
            out.Skin = a;
            haveSkin = true;
        } else {
            throw EUsageError("unexpected argument '" + a + "'");
        }
    }
    if (!haveSkin) throw EUsageError("preview needs the skin file");
    if (out.Width == 0 || out.Height == 0) throw EUsageError("preview needs --width and --height");
    if (out.Output.empty()) throw EUsageError("preview needs -o FILE.png");
    const TSize device = TPixelGrid::DeviceSize(TSize{out.Width, out.Height}, out.Scale);
    if (device.cx > MaxPreviewSide || device.cy > MaxPreviewSide) {
        throw EUsageError("preview at --scale " + std::to_string(out.Scale) + " would be " + std::to_string(device.cx) + "x" +
                          std::to_string(device.cy) + " pixels, more than " + std::to_string(MaxPreviewSide) + " a side");
    }
    return out;
}

TPoint Centre(const TRect& r, const TCustomForm& form) {
    return TPoint{form.Left() + (r.Left + r.Right) / 2, form.Top() + (r.Top + r.Bottom) / 2};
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

}  // namespace

int RunPreview(TArgs args) {
    const TPreviewArgs in = ParseArgs(args);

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
    library->LoadFromFile(in.Skin);
    if (library->Items()->Count() == 0) {
        throw EKvsError(in.Skin + ": no skin items (the file is missing, damaged or not a skin container)");
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(library);
    form->Show();
    application.ProcessMessages();
    skinned->Attach();
    if (!skinned->Attached() || skinned->Composite() == nullptr) {
        throw EKvsError(in.Skin + ": the skin could not be attached to a " + std::to_string(in.Width) + "x" +
                        std::to_string(in.Height) + " form");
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
    try {
        png.SaveToFile(in.Output);
    } catch (const std::exception& e) {
        throw EKvsError(in.Output + ": cannot write the preview (" + e.what() + ")");
    }
    return 0;
}

}  // namespace Kestrova::Kvs
