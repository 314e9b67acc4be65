// SPDX-License-Identifier: MIT
// Fuzzes drawing: any bytes loaded as a skin are attached to a sizeable form on the headless screen,
// which is then hovered, pushed and resized. Nothing may crash or touch memory outside a buffer;
// decoding and metric errors either propagate from the call or reach the application's reporting.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/MetricExpression.h>
#include <kestrova/window/KestrovaForm.h>
#include "fuzz/MemoryFile.h"

using namespace Kestrova;
using namespace Kestrova::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes = Fuzz::WithChecksum(data, size);
    Fuzz::TMemoryFile file(bytes.data(), bytes.size());
    // The form's sizes come from the input's first bytes, so they vary with it.
    const std::int32_t width = size > 0 ? 40 + data[0] * 2 : 200;
    const std::int32_t height = size > 1 ? 30 + data[1] * 2 : 150;

    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{640, 560});
    THeadlessWindowSystem& headless = *screen;
    TApplication application(std::move(screen));
    auto* form = application.CreateForm<TForm>();
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    form->SetBounds(0, 0, width, height);
    auto* library = form->Create<TKestrovaLib>();
    try {
        library->LoadFromFile(file.Path());
    } catch (const EPNGError&) {
        return 0;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(library);
    form->Show();
    application.ProcessMessages();
    try {
        skinned->Attach();
        application.ProcessMessages();
        for (TSystemButton button : {sbClose, sbMinimize, sbMaximize}) {
            const TRect r = skinned->GetButtonRect(button);
            // Only points on the form: extreme rectangles are the skin's, not the pointer's.
            const TPoint p{static_cast<std::int32_t>((std::int64_t{r.Left} + r.Right) / 2 % 600),
                           static_cast<std::int32_t>((std::int64_t{r.Top} + r.Bottom) / 2 % 500)};
            headless.MovePointer(p);
            application.ProcessMessages();
            headless.PressButton(p);
            application.ProcessMessages();
            headless.ReleaseButton(TPoint{p.X + 3, p.Y + 3});
            application.ProcessMessages();
        }
        headless.DeactivateWindow(form->Handle());
        application.ProcessMessages();
        form->SetBounds(10, 10, height, width);
        application.ProcessMessages();
        form->SetBounds(0, 0, 1, 1);
        application.ProcessMessages();
    } catch (const EMetricError&) {
    } catch (const EPNGError&) {
    }
    return 0;
}
