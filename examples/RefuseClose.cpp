// SPDX-License-Identifier: MIT
// A skinned form whose close button asks first: the first click changes the caption, the second
// closes it.
#include <iostream>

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
    form->SetCaption("Close me twice");
    form->SetBounds(200, 150, 400, 300);
    auto* skin = form->Create<TKestrovaLib>();
    if (const TSkinLoadResult loaded = LoadSkin(*skin, argc > 1 ? argv[1] : "skin.kvs"); !loaded) {
        std::cerr << loaded.Reason << '\n';
        return 1;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);
    skinned->Attach();

    // [recipe]
    // The skinned close button, Alt+F4 and the desktop's own close all ask the form to close:
    // OnCloseQuery may refuse, then OnClose decides what closing does (hide, free, minimize).
    int asked = 0;
    form->OnCloseQuery = [form, &asked](TObject* /*sender*/, bool& canClose) {
        canClose = ++asked > 1;
        if (!canClose) form->SetCaption("Unsaved work: click close again to quit");
    };
    // [recipe end]

    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "refuse_close: " << e.what() << '\n';
    return 1;
}
