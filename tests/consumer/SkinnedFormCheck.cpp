// SPDX-License-Identifier: MIT
#include "SkinnedFormCheck.h"

#include <cstdio>
#include <exception>
#include <string>

#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

#if KESTROVA_VERSION < 200
#error "the installed version macros are missing"
#endif

using namespace Kestrova;
using namespace Kestrova::Platform;

// Builds a skinned form through the installed headers and turns the outcome into an exit code. The
// application makes the form, and the form makes both the library and the skin component, so the
// function deletes nothing itself. The library is loaded and handed to the skin component before
// Attach, and the message queue is worked off before the headless window is read. A std::exception
// thrown on the way becomes a message and a 1.
int CheckSkinnedForm(const char* skinFile) {
    try {
        TApplication& application = Application();
        // The pointer form of the cast gives null instead of throwing, so a wrong window system
        // can be reported by its name.
        auto* headless = dynamic_cast<THeadlessWindowSystem*>(&application.WindowSystem());
        if (headless == nullptr) {
            std::fprintf(stderr, "the application runs on %s, not on the headless screen\n",
                         application.WindowSystem().Name().c_str());
            return 1;
        }
        TForm* form = application.CreateForm<TForm>();
        form->SetBounds(50, 50, 320, 240);
        form->Show();
        auto* library = form->Create<TKestrovaLib>();
        library->LoadFromFile(skinFile);
        auto* skinned = form->Create<TKestrovaForm>();
        skinned->SetKLibrary(library);
        skinned->Attach();
        application.ProcessMessages();

        const THeadlessWindow* window = headless->Window(form->Handle());
        // The null test must stay first: the other two conditions read through the pointer.
        if (window == nullptr || !window->Layered || window->LayeredPresents == 0) {
            std::fprintf(stderr, "no layered picture was pushed for the skinned form\n");
            return 1;
        }
        const THeadlessPicture& picture = window->LayeredPicture;
        long visible = 0;
        // A pixel takes four bytes and the fourth is its opacity, so a 320 x 240 picture is 76800
        // steps through 307200 bytes.
        for (std::size_t i = 3; i < picture.Pixels.size(); i += 4) visible += picture.Pixels[i] != 0;
        std::printf("Kestrova %s (window systems %s, on %s): %d x %d layered picture, %ld visible pixels\n",
                    KESTROVA_VERSION_STRING, AvailableWindowSystems().c_str(), headless->Name().c_str(), picture.Width,
                    picture.Height, visible);
        // The conditional binds last: 0 needs the exact size given to SetBounds and at least one
        // visible pixel.
        return picture.Width == 320 && picture.Height == 240 && visible > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
