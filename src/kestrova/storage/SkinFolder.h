// SPDX-License-Identifier: MIT
// A skin folder, as a skin's author keeps it: skin.txt and the PNG pictures it names. Packing one
// gives the same container kvs pack writes; the library loads a folder by packing it in memory.
#pragma once

#include <kestrova/core/Config.h>

#include <string>
#include <vector>

namespace Kestrova {

class TKestrovaFS;

// What packing a folder read, in order: its skin.txt first, then each picture (as named, relative
// to the folder or absolute).
struct TSkinFolderFiles {
    std::vector<std::string> Paths;
};

// The skin.txt of folder.
KESTROVA_API std::string SkinSourcePath(const std::string& folder);

// Adds the entries of folder's skin.txt to container (write mode), reading each picture. Errors
// raise ESkinSourceError naming the file, the line and the defect: a skin.txt or picture that is
// missing, not a regular file or too large, a line that does not parse, a picture that does not
// decode, or more than a reader keeps (entries, names and texts, pixels of all pictures together).
// The files read so far are in *files when given, also on failure, so that a watcher knows them.
KESTROVA_API void PackSkinFolder(const std::string& folder, TKestrovaFS& container, TSkinFolderFiles* files = nullptr);

}  // namespace Kestrova
