// SPDX-License-Identifier: MIT
// Keys on a skinned form: Esc closes it, Ctrl+Q ends the program, typed text goes to the caption.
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
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Type something");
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
    // With KeyPreview the form sees every key before the focused control does. OnKeyDown gets key
    // codes (vk... from KeyCodes.h) and the modifiers; setting the key to 0 stops it there.
    // OnKeyPress gets the text a key types, one character at a time (UTF-32).
    form->SetKeyPreview(true);
    form->OnKeyDown = [form, &application](TObject*, std::uint16_t& key, TShiftState shift) {
        if (key == vkEscape) {
            form->Close();
            key = 0;
        } else if (key == 'Q' && shift.Contains(ssCtrl)) {
            application.Terminate();
            key = 0;
        }
    };
    std::string typed;
    form->OnKeyPress = [form, &typed](TObject*, char32_t& key) {
        // Printable ASCII only, to keep the example short; the caption takes any UTF-8.
        if (key < U' ' || key > U'~') return;
        typed += static_cast<char>(key);
        form->SetCaption(typed);
    };
    // [recipe end]

    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "handle_key: " << e.what() << '\n';
    return 1;
}
