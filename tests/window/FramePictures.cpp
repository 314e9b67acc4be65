// SPDX-License-Identifier: MIT
// Not a test: writes the pictures of the documentation that show the frame's geometry, on the
// headless screen: dusk maximized (its visible frame on the screen's edges, the shadow beyond them)
// and a dusk form whose controls are aligned inside the frame.
// Usage: frame_pictures DUSK.kvs OUTPUT_FOLDER
#include <iostream>
#include <memory>
#include <string>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Button.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

namespace {

// A dusk-skinned form on its own screen of size screen, shown; fill adds its controls.
void Write(const std::string& skin, TSize screen, const TRect& bounds, bool maximized, const std::string& file,
           void (*fill)(TForm&)) {
    auto ws = std::make_unique<THeadlessWindowSystem>(screen);
    THeadlessWindowSystem& headless = *ws;
    TApplication app(std::move(ws));
    TForm* form = app.CreateForm<TForm>();
    form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    form->SetCaption(maximized ? "Dusk, maximized" : "Aligned controls");
    if (fill != nullptr) fill(*form);
    auto* lib = form->Create<TKestrovaLib>();
    lib->LoadFromFile(skin);
    if (lib->Items()->Count() == 0) throw std::runtime_error(skin + ": no skin there");
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(lib);
    form->Show();
    skinned->Attach();
    if (maximized) form->SetWindowState(wsMaximized);
    app.ProcessMessages();
    headless.ActivateWindow(form->Handle());
    app.ProcessMessages();
    headless.SaveSnapshot(file);
}

void AlignedControls(TForm& form) {
    const struct {
        TAlign Align;
        const char* Caption;
        int Size;
    } controls[] = {{alTop, "alTop", 28}, {alBottom, "alBottom", 28}, {alLeft, "alLeft", 70},
                    {alRight, "alRight", 70}, {alClient, "alClient", 0}};
    for (const auto& c : controls) {
        TButton* b = form.Create<TButton>();
        b->SetParent(&form);
        b->SetBounds(0, 0, c.Size, c.Size);
        b->SetCaption(c.Caption);
        b->SetAlign(c.Align);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: frame_pictures DUSK.kvs OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        const std::string skin = argv[1], folder = argv[2];
        Write(skin, TSize{480, 300}, Bounds(60, 40, 300, 200), true, folder + "/dusk-maximized.png", nullptr);
        Write(skin, TSize{420, 300}, Bounds(30, 20, 360, 260), false, folder + "/aligned-controls.png", AlignedControls);
    } catch (const std::exception& e) {
        std::cerr << "frame_pictures: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
