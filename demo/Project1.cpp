// SPDX-License-Identifier: MIT
// Project1: the demo program (installed as kestrova-demo). It opens TForm1 in a window of the
// display the library chooses; on the headless screen (asked for explicitly) it runs the scripted
// tour instead and writes one picture per step, at the screen's scale given with --scale. With
// --watch it reloads its skin whenever the skin's file or folder changes.
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "demo/DemoTour.h"
#include "demo/LayerDump.h"
#include "demo/Unit1.h"
#include <kestrova/ui/Application.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinWatcher.h>
#include <kestrova/window/KestrovaForm.h>

namespace {

using namespace Kestrova;
using namespace Kestrova::Platform;

constexpr std::string_view DefaultTourFolder = "kestrova-tour";

// The name the program was started by (Project1 in the build tree, kestrova-demo installed), for
// its messages.
std::string ProgramName = "Project1";

void PrintUsage(std::ostream& out) {
    out << "usage: " << ProgramName << " [--skin FILE_OR_DIR [--watch]] [--tour DIR] [--dump FILE] [--scale S]\n"
           "  Shows the demo form on the Wayland compositor (WAYLAND_DISPLAY) or the X display (DISPLAY).\n"
           "  Without either it says so and exits 1; KESTROVA_BACKEND=headless runs a scripted tour on\n"
           "  the headless screen instead, writing one PNG per step into "
        << DefaultTourFolder
        << "/.\n"
           "  --tour DIR   run the tour on the headless screen into DIR, display or not\n"
           "  --dump FILE  on a display, write every picture the skinned window is given to FILE (PNG,\n"
           "               premultiplied as pushed), for checking the screen against it\n"
           "  --skin FILE_OR_DIR  the skin the form's button switches on: a skin container, or a skin\n"
           "               folder (skin.txt and its pictures, packed in memory); default: skin.kvs in the\n"
           "               current directory\n"
           "  --watch      show the skin at once, and load it again whenever its file or folder changes;\n"
           "               a state that cannot be used is reported here and the last good skin stays\n"
           "  --scale S    on the headless screen, its scale (2, 1.5...): the tour's pictures are its\n"
           "               device pixels\n";
}

// The headless screen for the tour; otherwise the window system the library chooses, whose error
// (no display named, a display that cannot be opened) ends the program with its message.
std::unique_ptr<TWindowSystem> ChooseWindowSystem(bool tour) {
    if (tour) return std::make_unique<THeadlessWindowSystem>(Demo::TDemoTour::ScreenSize);
    return CreateDefaultWindowSystem();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0) ProgramName = std::filesystem::path(argv[0]).filename().string();
    std::string tourFolder;
    bool watch = false;
    bool tour = false;
    std::string dumpFile;
    std::string skinFile;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (arg == "--tour") {
            if (i + 1 >= argc) {
                std::cerr << ProgramName << ": --tour needs the folder to write the pictures into\n";
                return 2;
            }
            tour = true;
            tourFolder = argv[++i];
            continue;
        }
        if (arg == "--skin") {
            if (i + 1 >= argc) {
                std::cerr << ProgramName << ": --skin needs the skin file or folder to use\n";
                return 2;
            }
            skinFile = argv[++i];
            continue;
        }
        if (arg == "--watch") {
            watch = true;
            continue;
        }
        if (arg == "--scale") {
            const std::string_view v = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            const auto r = std::from_chars(v.data(), v.data() + v.size(), scale);
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() ||
                !(scale >= TPixelGrid::MinScale && scale <= TPixelGrid::MaxScale)) {
                std::cerr << ProgramName << ": --scale needs a number from 0.5 to 8\n";
                return 2;
            }
            continue;
        }
        if (arg == "--dump" && i + 1 < argc) {
            dumpFile = argv[++i];
            continue;
        }
        std::cerr << ProgramName << ": unknown argument '" << arg << "'\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (watch && skinFile.empty()) {
        std::cerr << ProgramName << ": --watch needs --skin FILE_OR_DIR, the skin to watch\n";
        return 2;
    }

    try {
        std::unique_ptr<TWindowSystem> system = ChooseWindowSystem(tour);
        // The headless screen's windows start at its scale.
        if (auto* screen = dynamic_cast<THeadlessWindowSystem*>(system.get())) screen->SetScreenScale(scale);
        if (!dumpFile.empty() && dynamic_cast<THeadlessWindowSystem*>(system.get()) == nullptr)
            system = std::make_unique<Demo::TLayerDump>(std::move(system), dumpFile);
        TApplication application(std::move(system));
        Demo::InitializeUnits(application.Classes());
        application.Initialize();
        Demo::TForm1* form1 = nullptr;
        application.CreateForm(&form1);
        if (!skinFile.empty()) form1->SkinFile = skinFile;

        auto* headless = dynamic_cast<THeadlessWindowSystem*>(&application.WindowSystem());
        if (headless == nullptr) {
            if (watch) {
                // The watcher loads the skin now and after every change; the form shows it from the
                // first good load on, and a broken state is said here while the last good skin stays.
                auto* watcher = form1->Create<TSkinWatcher>();
                watcher->SetLibrary(form1->KestrovaLib);
                watcher->SetSkinPath(skinFile);
                watcher->OnReload = [form1](TObject*, const TSkinLoadResult& result) {
                    if (!result) {
                        std::cerr << ProgramName << ": " << result.Reason << " (the last good skin stays)" << std::endl;
                        return;
                    }
                    std::cerr << ProgramName << ": loaded " << form1->SkinFile << std::endl;
                    if (!form1->KestrovaForm->Attached()) form1->Button1Click(nullptr);
                };
                watcher->SetActive(true);
            }
            application.Run();
            return 0;
        }
        if (watch) {
            std::cerr << ProgramName << ": --watch needs a display; on the headless screen the tour runs instead\n";
            return 2;
        }
        if (!tour) {
            tourFolder = std::string(DefaultTourFolder);
            std::cout << "KESTROVA_BACKEND=headless: running the tour into " << tourFolder << "/\n";
        }
        Demo::TDemoTour demoTour(application, *headless, *form1);
        for (const std::string& file : demoTour.Run(tourFolder)) std::cout << file << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << ProgramName << ": " << e.what() << '\n';
        return 1;
    }
}
