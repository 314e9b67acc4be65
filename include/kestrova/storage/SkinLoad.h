// SPDX-License-Identifier: MIT
/// \file
/// LoadSkin: loads a skin into a skin library as TKestrovaLib::LoadFromFile does, and says why the
/// skin cannot be used when it cannot: the file is missing, unreadable or not a regular file, it is
/// not a skin container or its checksum does not match (damaged, cut short), it holds no items, an
/// image does not decode, or a catalogue name holds an item of the wrong kind. LoadFromFile itself
/// stays silent. A skin is a container file, or a skin folder (skin.txt and its PNG pictures, as kvs
/// pack reads them), which is packed in memory and loaded as the packed file would be.
/// ReloadSkin does the same for a skin that changes while the program runs: what cannot be used
/// leaves the library as it was, so the last good skin stays on the screen.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrova {

class TKestrovaLib;

/// Why LoadSkin could not give a usable skin, or Loaded.
enum class TSkinLoadStatus : std::uint8_t {
    Loaded,         ///< every entry read; the skin can be attached
    FileMissing,    ///< no file or folder of that name
    Unreadable,     ///< it exists but cannot be read, or is not a regular file or a folder
    Damaged,        ///< not a skin container, shorter than the header, or the checksum does not match
    NoItems,        ///< a valid container with no entries
    BadImage,       ///< an image entry does not decode
    WrongKind,      ///< a name the drawing code asks for holds an item of another kind
    BadSource,      ///< a skin folder whose skin.txt or pictures cannot be packed (the reason says where)
};

/// What LoadSkin found: the outcome and, when the skin cannot be used, why.
struct KESTROVA_API TSkinLoadResult {
    /// The outcome.
    TSkinLoadStatus Outcome = TSkinLoadStatus::Loaded;
    /// Empty when loaded; otherwise one sentence naming the file and the defect.
    std::string Reason;
    /// The files the skin was read from: the container file, or a folder's skin.txt and the pictures
    /// it named (as far as they were read), so that a watcher knows which changes matter.
    std::vector<std::string> Files;
    /// True when the skin was loaded.
    explicit operator bool() const { return Outcome == TSkinLoadStatus::Loaded; }
};

/// Loads path, a container file or a skin folder, into library (its items are replaced as by
/// LoadFromFile, which opens the library and redraws its forms), then checks what it read. A skin
/// that cannot be read leaves the library empty; a readable one with an item of the wrong kind is
/// loaded and reported. A relative path is read from the working folder (UTF-8).
/// Every defect of the skin is reported in the result, not thrown; the library is not owned and must
/// outlive the call. Call it on the application's thread, since the library's forms are redrawn.
KESTROVA_API TSkinLoadResult LoadSkin(TKestrovaLib& library, const std::string& path);

/// Loads path as LoadSkin does, but only a skin that can be used: on any failure the library keeps
/// the items it had and no form is redrawn. Every defect is reported in the result, not thrown; call
/// it on the application's thread.
KESTROVA_API TSkinLoadResult ReloadSkin(TKestrovaLib& library, const std::string& path);

}  // namespace Kestrova
