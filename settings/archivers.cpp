#include "settings/archivers.h"

#include "platform/paths.h"

namespace qel::settings {

const ArchiveKind* FindArchiveKind(std::string_view name) {
  for (const ArchiveKind& kind : kArchiveKinds)
    if (kind.name == name) return &kind;
  return nullptr;
}

dos::PathText LocateDefaultProgram(const ArchiverProgram& program) {
  for (const char* name : program.programs) {
    if (!name) continue;
    dos::PathText found = dos::LocateFile(name);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace qel::settings
