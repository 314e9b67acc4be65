// SPDX-License-Identifier: MIT
/// \file
/// The library's version, its language requirement and the mark on every declaration a program may
/// call when the library is a shared object. Every public header includes this one first.
#pragma once

// Kestrova's headers use concepts, designated initialisers and std::span: a program has to be
// compiled as C++20 (-std=c++20, /std:c++20, or cxx_std_20 through the Kestrova::kestrova target).
#if defined(_MSVC_LANG)
#define KESTROVA_CPLUSPLUS _MSVC_LANG
#else
#define KESTROVA_CPLUSPLUS __cplusplus
#endif
#if KESTROVA_CPLUSPLUS < 202002L
#error "Kestrova needs C++20: compile with -std=c++20 (or link the Kestrova::kestrova CMake target, which asks for it)"
#endif

#define KESTROVA_VERSION_MAJOR 0
#define KESTROVA_VERSION_MINOR 3
#define KESTROVA_VERSION_PATCH 0
#define KESTROVA_VERSION_STRING "0.3.0"
// One number that grows with every release: 10000 * major + 100 * minor + patch.
#define KESTROVA_VERSION (KESTROVA_VERSION_MAJOR * 10000 + KESTROVA_VERSION_MINOR * 100 + KESTROVA_VERSION_PATCH)

// The library compiles with hidden symbols; what a program may use is marked KESTROVA_API and stays
// visible in the shared library. Windows builds are static, where the mark means nothing.
#if defined(_WIN32) || defined(__CYGWIN__)
#define KESTROVA_API
#else
#define KESTROVA_API __attribute__((visibility("default")))
#endif

/// \def KESTROVA_CPLUSPLUS
/// The language version the program is compiled as (__cplusplus, or _MSVC_LANG with MSVC); below
/// 202002L every public header stops the compilation with an error saying to use C++20.

/// \def KESTROVA_VERSION_MAJOR
/// The major version of the headers.

/// \def KESTROVA_VERSION_MINOR
/// The minor version of the headers.

/// \def KESTROVA_VERSION_PATCH
/// The patch version of the headers.

/// \def KESTROVA_VERSION_STRING
/// The version of the headers as text, "major.minor.patch".

/// \def KESTROVA_VERSION
/// The version of the headers as one number, 10000 * major + 100 * minor + patch, for preprocessor tests.

/// \def KESTROVA_API
/// Marks a declaration a program may use: it stays visible in the shared library, whose other
/// symbols are hidden. Empty on Windows, whose builds are static.
