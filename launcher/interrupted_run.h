// What a run does about one that was cut short: the record that its run
// left, the swap files and temporaries that run made, and whether the
// product is to be taken as unpacked.
#pragma once

#include <string_view>

#include "launcher/run_record.h"

namespace qel {

// The archivers' own temporaries already in a directory ("~Q" and a number
// of theirs), the place a packing archiver's temporaries are recorded by.
TemporaryPlace TemporariesIn(std::string_view directory);

}  // namespace qel
