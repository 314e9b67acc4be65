// SPDX-License-Identifier: MIT
// TForm1: the demo's one form. It carries one of each skinned control kind, a skin library, the
// skinned-form component, a clock timer and an ordinary push button that switches the skin on and
// off; its components and their properties come from the form description embedded in the program.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <kestrova/ui/Button.h>
#include <kestrova/core/ClassRegistry.h>
#include <kestrova/ui/Form.h>
#include <kestrova/ui/Timer.h>

namespace Kestrova {
class TKestrovaForm;
class TKestrovaLib;
class TKestrovaProgressBar;
class TKestrovaButton;
class TKestrovaCheckBox;
class TKestrovaRadioBox;
}  // namespace Kestrova

namespace Kestrova::Demo {

// The skin file the demo loads, looked up in the process's current directory.
inline constexpr std::string_view SkinFileName = "skin.kvs";

class TForm1 : public Platform::TForm {
public:
    // Reads the embedded form description into the new form and binds the fields below to the
    // components it created; a description that lacks one of them raises EReadError.
    explicit TForm1(Platform::TComponent* owner);

    // Published component fields, in declaration order. The form owns the components.
    TKestrovaForm* KestrovaForm = nullptr;
    Platform::TTimer* Timer1 = nullptr;
    TKestrovaLib* KestrovaLib = nullptr;
    Platform::TButton* Button1 = nullptr;
    TKestrovaProgressBar* KestrovaProgressBar1 = nullptr;
    TKestrovaButton* KestrovaButton1 = nullptr;
    TKestrovaButton* KestrovaButton2 = nullptr;
    TKestrovaButton* KestrovaButton3 = nullptr;
    TKestrovaCheckBox* KestrovaCheckBox1 = nullptr;
    TKestrovaCheckBox* KestrovaCheckBox2 = nullptr;
    TKestrovaCheckBox* KestrovaCheckBox3 = nullptr;
    TKestrovaCheckBox* KestrovaCheckBox4 = nullptr;
    TKestrovaRadioBox* KestrovaRadioBox1 = nullptr;
    TKestrovaRadioBox* KestrovaRadioBox2 = nullptr;
    TKestrovaRadioBox* KestrovaRadioBox3 = nullptr;
    TKestrovaRadioBox* KestrovaRadioBox4 = nullptr;

    // The skin Button1 loads: SkinFileName in the current directory unless the program names another.
    std::string SkinFile{SkinFileName};

    // Published handlers, named by the form description.
    // Switches the skin off when it is on; otherwise loads SkinFile and switches it on. A skin
    // that cannot be had leaves the form unskinned and raises ESkinUnavailable for the
    // application's error reporting.
    void Button1Click(Platform::TObject* sender);
    // Puts the local time into the caption and advances the progress bar, wrapping at its end.
    void Timer1Timer(Platform::TObject* sender);
    // Shows the bar's position as a whole percentage of its Max, halves rounded to even.
    void KestrovaProgressBar1Progress(Platform::TObject* sender);
};

// The skin file could not be used: the message names the file and the reason.
class ESkinUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The description TForm1 is read from.
std::string_view Unit1Description();

// Registers TForm1 and its handlers for form descriptions.
void RegisterUnit1Classes(Platform::TClassRegistry& registry);

// The program's units initialise, library units first: every class the description names becomes
// known to registry.
void InitializeUnits(Platform::TClassRegistry& registry);

}  // namespace Kestrova::Demo
