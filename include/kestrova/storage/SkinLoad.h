/// \file
/// LoadSkin: loads a skin container into a skin library as TKestrovaLib::LoadFromFile does, and says
/// why the skin cannot be used when it cannot: the file is missing or unreadable, its checksum does
/// not match (damaged, cut short, or not a skin container), it holds no items, an image does not
/// decode, or a catalogue name holds an item of the wrong kind. LoadFromFile itself stays silent.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <string>

namespace Kestrova {

class TKestrovaLib;

/// Why LoadSkin could not give a usable skin, or Loaded.
enum class TSkinLoadStatus : std::uint8_t {
    Loaded,         ///< every entry read; the skin can be attached
    FileMissing,    ///< no file of that name
    Unreadable,     ///< the file exists but cannot be read
    Damaged,        ///< shorter than the header, or the checksum does not match
    NoItems,        ///< a valid container with no entries
    BadImage,       ///< an image entry does not decode
    WrongKind,      ///< a name the drawing code asks for holds an item of another kind
};

/// What LoadSkin found: the outcome and, when the skin cannot be used, why.
struct KESTROVA_API TSkinLoadResult {
    /// The outcome.
    TSkinLoadStatus Outcome = TSkinLoadStatus::Loaded;
    /// Empty when loaded; otherwise one sentence naming the file and the defect.
    std::string Reason;
    /// True when the skin was loaded.
    explicit operator bool() const { return Outcome == TSkinLoadStatus::Loaded; }
};

/// Loads fileName into library (its items are replaced as by LoadFromFile, which opens the library
/// and redraws its forms), then checks what it read. A relative name is read from the working folder.
KESTROVA_API TSkinLoadResult LoadSkin(TKestrovaLib& library, const std::string& fileName);

}  // namespace Kestrova
