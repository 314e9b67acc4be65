// SPDX-License-Identifier: MIT
// Draws a skinned form on the headless screen and saves what the screen shows as a PNG: for
// documentation, tests and build servers without a display.
//   screenshot SKIN.kvs OUT.png
#include <iostream>
#include <memory>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::cerr << "usage: screenshot SKIN.kvs OUT.png\n";
        return 2;
    }
    // [recipe]
    // The headless screen is a window system of its own: given to the application, it needs no
    // display, and the program reads back what it shows. 480 x 320 pixels, desktop colour behind.
    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{480, 320});
    THeadlessWindowSystem& headless = *screen;
    TApplication application(std::move(screen));

    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Screenshot");
    form->SetBounds(40, 30, 400, 260);
    auto* skin = form->Create<TKestrovaLib>();
    if (const TSkinLoadResult loaded = LoadSkin(*skin, argv[1]); !loaded) {
        std::cerr << loaded.Reason << '\n';
        return 1;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);
    auto* button = form->Create<TKestrovaButton>();
    button->SetParent(form);
    button->SetBounds(16, 16, 96, 28);
    button->SetCaption("OK");
    button->SetKestrovaForm(skinned);
    skinned->Attach();

    form->Show();
    application.ProcessMessages();    // everything pending is drawn and pushed
    headless.SaveSnapshot(argv[2]);   // the whole screen, opaque
    // [recipe end]
    std::cout << argv[2] << '\n';
    return 0;
} catch (const std::exception& e) {
    std::cerr << "screenshot: " << e.what() << '\n';
    return 1;
}
