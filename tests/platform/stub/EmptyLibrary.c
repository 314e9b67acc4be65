// SPDX-License-Identifier: MIT
/* A stand-in for a window-system library that has none of its functions (MissingLibraryTest.cpp). */
int kestrova_stub_library(void) { return 0; }
