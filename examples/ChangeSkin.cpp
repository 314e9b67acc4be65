// SPDX-License-Identifier: MIT
// Switches between two skins with F2 while the program runs; a skin that cannot be used is
// reported and the one on screen stays.
#include <iostream>
#include <string>

#include <kestrova/platform/KeyCodes.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::cerr << "usage: change_skin FIRST.kvs SECOND.kvs\n";
        return 2;
    }
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("F2 switches the skin");
    form->SetBounds(200, 150, 400, 300);
    form->SetKeyPreview(true);

    // [recipe]
    // Each skin in a library of its own, loaded once; switching attaches the form to the other
    // library and redraws it. A skin that fails to load leaves the current one on screen.
    auto* first = form->Create<TKestrovaLib>();
    auto* second = form->Create<TKestrovaLib>();
    for (auto [library, file] : {std::pair{first, argv[1]}, std::pair{second, argv[2]}}) {
        if (const TSkinLoadResult loaded = LoadSkin(*library, file); !loaded)
            std::cerr << loaded.Reason << '\n';  // names the file and what is wrong with it
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(first->Opened() ? first : second);
    skinned->Attach();

    constexpr std::uint16_t vkF2 = vkF1 + 1;  // vkF1 + n - 1 is Fn
    form->OnKeyDown = [skinned, first, second](TObject*, std::uint16_t& key, TShiftState) {
        if (key != vkF2) return;
        TKestrovaLib* other = skinned->KLibrary() == first ? second : first;
        if (other->Opened()) skinned->SetKLibrary(other);  // redraws with the other skin
        key = 0;                                            // handled
    };
    // [recipe end]

    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "change_skin: " << e.what() << '\n';
    return 1;
}
