// SPDX-License-Identifier: MIT
#include <iostream>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

int main(int argc, char** argv) try {
    TApplication application;  // Wayland (WAYLAND_DISPLAY), else the X display named by DISPLAY
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Skinned");
    form->SetBounds(200, 150, 400, 300);

    auto* skin = form->Create<TKestrovaLib>();  // owned by the form: "$form.width" is this form's width
    const TSkinLoadResult loaded = LoadSkin(*skin, argc > 1 ? argv[1] : "skin.kvs");
    if (!loaded) {
        std::cerr << loaded.Reason << '\n';  // e.g. "skin.kvs: no such file in /home/me"
        return 1;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);
    skinned->Attach();  // the form becomes a borderless window drawn by the skin

    application.Run();  // shows the main form; its skinned close button ends the loop
    return 0;
} catch (const std::exception& e) {
    // No display, or one that cannot be opened: the message says what was tried and what to set
    // (KESTROVA_BACKEND=headless draws off screen).
    std::cerr << "skinned: " << e.what() << '\n';
    return 1;
}
