// SPDX-License-Identifier: MIT
// Finds its skin in the folder of the program itself, so the program and its skin can be copied
// anywhere together (CMakeLists.txt of the examples shows the install rule that puts them there).
#include <filesystem>
#include <iostream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

// [recipe]
// The folder the running program was started from, whatever the working folder is.
std::filesystem::path ProgramFolder() {
#if defined(_WIN32)
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// The skin shipped beside the program: "app.kvs" next to the executable.
TSkinLoadResult LoadShippedSkin(TKestrovaLib& skin) {
    return LoadSkin(skin, (ProgramFolder() / "app.kvs").string());
}
// [recipe end]

int main() try {
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("Skin beside the program");
    form->SetBounds(200, 150, 400, 300);
    auto* skin = form->Create<TKestrovaLib>();
    if (const TSkinLoadResult loaded = LoadShippedSkin(*skin); !loaded) {
        std::cerr << loaded.Reason << '\n';  // names the full path it tried
        return 1;
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);
    skinned->Attach();
    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "skin_beside: " << e.what() << '\n';
    return 1;
}
