// SPDX-License-Identifier: MIT
#include "tools/kvs/ContainerCheck.h"

namespace Kestrova::Kvs {

// Prints one line per entry in the skip list, then a total for those counted but not listed; the
// result follows the count, not the list.
bool ReportSkipped(const TKestrovaFS& fs, std::ostream& err) {
    for (const TKestrovaFSSkip& skip : fs.Skipped()) {
        err << fs.FileName() << ": directory entry " << skip.Entry << " skipped: " << skip.Reason << "\n";
    }
    // With 5 skipped and 3 listed, this reports 2 more.
    if (fs.SkippedCount() > fs.Skipped().size()) {
        err << fs.FileName() << ": " << fs.SkippedCount() - fs.Skipped().size() << " more directory entries skipped\n";
    }
    return fs.SkippedCount() > 0;
}

}  // namespace Kestrova::Kvs
