// Packing: choosing the files, planning the new archive beside the old one
// (update keeps unchanged members), building it under a temporary name,
// putting it in place, and, for a move, deleting what it holds.
#pragma once

#include <string>
#include <vector>

#include "archivers/engine.h"
#include "archivers/sources.h"

namespace qel::archivers {

struct PackRequest {
  std::string archive;             // DOS path, with its extension
  std::vector<std::string> specs;  // the files; "*.*" when none is given
  SourceOptions sources;
  bool move = false;               // delete each file once the archive holding it is in place
  bool update = false;             // add only new and changed files; keep the other members
  std::string temporaryDirectory;  // where the new archive is built; "" its own directory
  PackSettings settings;
};

Failure Pack(Engine& engine, const PackRequest& request, Report& report);

}  // namespace qel::archivers
