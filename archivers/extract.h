// Extracting into the current directory: names that would reach outside it
// are refused, every file is written whole or not at all (a file that
// fails its check is deleted; one that replaces a file on the disk is
// written under a temporary name first), and dates, attributes and
// permission bits are put back.
#pragma once

#include <string>

#include "archivers/engine.h"

namespace qel::archivers {

struct ExtractRequest {
  std::string archive;     // DOS path, with its extension
  bool usePaths = false;   // recreate the stored directories; otherwise all files here
  bool onlyNewer = false;  // only files that are new, or newer than the file on the disk
  int threads = 0;         // worker threads beside the caller's
};

Failure Extract(Engine& engine, const ExtractRequest& request, Report& report);

}  // namespace qel::archivers
