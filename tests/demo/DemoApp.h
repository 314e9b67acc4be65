// SPDX-License-Identifier: MIT
// The demo's form on a headless screen of the tour's size, created as the program creates it, with
// the working folder moved into a scratch folder of its own for as long as the object lives.
#pragma once

#include <filesystem>
#include <memory>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/ui/Application.h>
#include "demo/DemoTour.h"
#include "demo/Unit1.h"
#include "tests/storage/TempDir.h"

namespace Kestrova::Demo {

class TDemoApp {
protected:
    TDemoApp() : FPrevious(std::filesystem::current_path()) {
        std::filesystem::current_path(FDir.Path());
        auto ws = std::make_unique<Platform::THeadlessWindowSystem>(TDemoTour::ScreenSize);
        Ws = ws.get();
        App = std::make_unique<Platform::TApplication>(std::move(ws));
        InitializeUnits(App->Classes());
        App->CreateForm(&Form);
    }
    ~TDemoApp() {
        App.reset();
        std::filesystem::current_path(FPrevious);
    }
    TDemoApp(const TDemoApp&) = delete;
    TDemoApp& operator=(const TDemoApp&) = delete;

    Kestrova::Testing::TTempDir FDir;
    std::filesystem::path FPrevious;
    Platform::THeadlessWindowSystem* Ws = nullptr;
    std::unique_ptr<Platform::TApplication> App;
    TForm1* Form = nullptr;
};

}  // namespace Kestrova::Demo
