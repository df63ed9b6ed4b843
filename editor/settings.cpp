/*
 * Holds the editor's shared state in function-local statics, created on first use and handed out
 * by reference, so loading, form and saving work on the same objects.
 */
#include "editor/settings.h"

#include <map>

namespace qel::editor {

bool IsMarker(std::string_view value) { return value == ErrorMarker || value == ArchiverMarker; }

CommonSettings& Common() {
  static CommonSettings settings;
  return settings;
}

ProductSettings& Product() {
  static ProductSettings settings;
  return settings;
}

dos::PathText& FoundPath(const settings::ArchiverProgram& program) {
  static std::map<const settings::ArchiverProgram*, dos::PathText> found;
  // Keyed by address, so callers must pass the original archiver object and not a copy. The first
  // request creates an empty entry, which stands for "not searched".
  return found[&program];
}

}  // namespace qel::editor
