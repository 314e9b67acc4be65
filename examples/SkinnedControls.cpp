// SPDX-License-Identifier: MIT
// A skinned form with a skinned push button and check box: the button's click reads the box.
#include <iostream>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

int main(int argc, char** argv) try {
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Skinned controls");
    form->SetBounds(200, 150, 320, 200);
    auto* skin = form->Create<TKestrovaLib>();
    if (const TSkinLoadResult loaded = LoadSkin(*skin, argc > 1 ? argv[1] : "skin.kvs"); !loaded) {
        std::cerr << loaded.Reason << '\n';
        return 1;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);

    // [recipe]
    // Skinned controls are children of the form like any control, placed in client coordinates,
    // and drawn from the skin of the TKestrovaForm they name.
    auto* remember = form->Create<TKestrovaCheckBox>();
    remember->SetParent(form);
    remember->SetBounds(16, 16, 160, 20);
    remember->SetCaption("Remember me");
    remember->SetKestrovaForm(skinned);

    auto* ok = form->Create<TKestrovaButton>();
    ok->SetParent(form);
    ok->SetBounds(16, 56, 96, 28);
    ok->SetCaption("OK");
    ok->SetKestrovaForm(skinned);
    ok->OnClick = [remember, form](TObject*) {
        form->SetCaption(remember->Checked() ? "Remembered" : "Not remembered");
    };

    skinned->Attach();  // after the children: it moves them by the skin's frame
    // [recipe end]

    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "skinned_controls: " << e.what() << '\n';
    return 1;
}
