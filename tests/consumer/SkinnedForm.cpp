// A program that uses the installed library the way an application does: a form on the headless
// screen, the installed default skin, a skinned form component attached. It checks that the picture
// pushed for the layered window holds visible pixels and exits 0, else says what is wrong and exits 1.
#include <cstdio>
#include <memory>
#include <string>

#include <kestrova/ui/Application.h>
#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/ui/Form.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

#if KESTROVA_VERSION < 200
#error "the installed version macros are missing"
#endif

using namespace Kestrova;
using namespace Kestrova::Platform;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SKIN.kvs\n", argv[0]);
        return 2;
    }
    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{640, 480});
    THeadlessWindowSystem& headless = *screen;
    TApplication application(std::move(screen));

    TForm* form = application.CreateForm<TForm>();
    form->SetBounds(50, 50, 320, 240);
    form->Show();
    auto* library = form->Create<TKestrovaLib>();
    library->LoadFromFile(argv[1]);
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(library);
    skinned->Attach();
    application.ProcessMessages();

    const THeadlessWindow* window = headless.Window(form->Handle());
    if (window == nullptr || !window->Layered || window->LayeredPresents == 0) {
        std::fprintf(stderr, "no layered picture was pushed for the skinned form\n");
        return 1;
    }
    const THeadlessPicture& picture = window->LayeredPicture;
    long visible = 0;
    for (std::size_t i = 3; i < picture.Pixels.size(); i += 4) visible += picture.Pixels[i] != 0;
    std::printf("Kestrova %s (window systems %s): %d x %d layered picture, %ld visible pixels\n",
                KESTROVA_VERSION_STRING, AvailableWindowSystems().c_str(), picture.Width, picture.Height, visible);
    return picture.Width == 320 && picture.Height == 240 && visible > 0 ? 0 : 1;
}
