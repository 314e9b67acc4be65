// SPDX-License-Identifier: MIT
#include "demo/Unit1.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <kestrova/controls/ControlClasses.h>
#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/ui/Application.h>
#include <kestrova/core/FormReader.h>
#include <kestrova/core/ReadError.h>
#include <kestrova/core/SysUtils.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/storage/StorageClasses.h>
#include <kestrova/window/KestrovaForm.h>
#include <kestrova/window/WindowClasses.h>

namespace Kestrova::Demo {

using namespace Platform;

namespace {

// Binds a published field to the component of that name the description created.
template <class T>
void Bind(TForm1& form, T*& field, const std::string& name) {
    field = dynamic_cast<T*>(form.FindComponent(name));
    if (field == nullptr) throw EReadError(0, "the form description holds no component " + name + " of the expected class");
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    TFormReader(Application().Classes()).ReadComponentRes(*this, Unit1Description());
    Bind(*this, KestrovaForm, "KestrovaForm");
    Bind(*this, Timer1, "Timer1");
    Bind(*this, KestrovaLib, "KestrovaLib");
    Bind(*this, Button1, "Button1");
    Bind(*this, KestrovaProgressBar1, "KestrovaProgressBar1");
    Bind(*this, KestrovaButton1, "KestrovaButton1");
    Bind(*this, KestrovaButton2, "KestrovaButton2");
    Bind(*this, KestrovaButton3, "KestrovaButton3");
    Bind(*this, KestrovaCheckBox1, "KestrovaCheckBox1");
    Bind(*this, KestrovaCheckBox2, "KestrovaCheckBox2");
    Bind(*this, KestrovaCheckBox3, "KestrovaCheckBox3");
    Bind(*this, KestrovaCheckBox4, "KestrovaCheckBox4");
    Bind(*this, KestrovaRadioBox1, "KestrovaRadioBox1");
    Bind(*this, KestrovaRadioBox2, "KestrovaRadioBox2");
    Bind(*this, KestrovaRadioBox3, "KestrovaRadioBox3");
    Bind(*this, KestrovaRadioBox4, "KestrovaRadioBox4");
}

void TForm1::Button1Click(TObject* /*sender*/) {
    if (KestrovaForm->Attached()) {
        KestrovaForm->Detach();
        Button1->SetCaption("Enable KestrovaLib");
        return;
    }
    // The library's checked load says why a file cannot be used; the user is told, and the form
    // stays as it is.
    const TSkinLoadResult loaded = LoadSkin(*KestrovaLib, SkinFile);
    if (!loaded) throw ESkinUnavailable(loaded.Reason + "; the form stays unskinned");
    KestrovaForm->Attach();
    if (!KestrovaForm->Attached()) {
        throw ESkinUnavailable(SkinFile + ": the skin could not be attached to the form; the form stays unskinned");
    }
    Button1->SetCaption("Disable KestrovaLib");
    // Button1 shows over the layer; the layer is pushed again so that its new caption shows.
    KestrovaForm->UpdateLayer();
}

void TForm1::Timer1Timer(TObject* /*sender*/) {
    SetCaption(FormatDateTime("Текущее время: hh:mm:ss", Now()));
    if (KestrovaProgressBar1->Position() == KestrovaProgressBar1->Max()) {
        KestrovaProgressBar1->SetPosition(KestrovaProgressBar1->Min());
    } else {
        KestrovaProgressBar1->SetPosition(KestrovaProgressBar1->Position() + 1);
    }
}

void TForm1::KestrovaProgressBar1Progress(TObject* /*sender*/) {
    const std::int32_t max = KestrovaProgressBar1->Max();
    // A bar without a range has no percentage; dividing by zero would make the rounding undefined.
    if (max == 0) throw std::domain_error("KestrovaProgressBar1: Max is 0, so the position has no percentage");
    const long double ratio =
        static_cast<long double>(KestrovaProgressBar1->Position()) / static_cast<long double>(max) * 100.0L;
    // nearbyint rounds in the current mode, which is to nearest with halves to the even neighbour.
    const auto percent = static_cast<std::int64_t>(std::nearbyint(ratio));
    KestrovaProgressBar1->SetText(Format("%d%%", percent));
}

void RegisterUnit1Classes(TClassRegistry& registry) {
    registry.RegisterComponentClass<TForm1, TForm>("TForm1")
        .Method("Button1Click", &TForm1::Button1Click)
        .Method("Timer1Timer", &TForm1::Timer1Timer)
        .Method("KestrovaProgressBar1Progress", &TForm1::KestrovaProgressBar1Progress);
}

void InitializeUnits(TClassRegistry& registry) {
    RegisterStorageClasses(registry);
    RegisterWindowClasses(registry);
    RegisterControlClasses(registry);
    RegisterUnit1Classes(registry);
}

}  // namespace Kestrova::Demo
