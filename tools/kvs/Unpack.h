// SPDX-License-Identifier: MIT
// The writing half of kvs unpack, apart from its command line so that a fuzz target can drive it
// with a folder of its own.
#pragma once

namespace Kestrova {
class TKestrovaFS;
}

namespace Kestrova::Kvs {

class TOutputFolder;

// Writes skin.txt and one PNG per image entry of fs (read-only) into folder. Without force, a folder
// already holding any of those names is refused with EKvsError naming them, and nothing is written;
// all files go through temporaries renamed into place only once every one is written.
void UnpackInto(TKestrovaFS& fs, TOutputFolder& folder, bool force);

}  // namespace Kestrova::Kvs
