// SPDX-License-Identifier: MIT
// What every consumer program checks, the way an application uses the library: a form of the
// current application on the headless screen, the installed default skin, a skinned form component
// attached, and a layered picture pushed that holds visible pixels.
#pragma once

// 0 when the check holds; else 1, with what is wrong on standard error.
int CheckSkinnedForm(const char* skinFile);
