#include "editor/settings.h"

#include "fileutil/file_util.h"
#include "platform/paths.h"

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

bool DirectoryUsable(std::string_view directory) {
  return directory.empty() || dos::DirectoryExists(TrimTrailingBackslash(directory));
}

dos::EditorDirText FullDirectory(std::string_view directory) {
  return dos::EditorDirText(dos::AddTrailingBackslash(dos::ExpandPath(directory)));
}

}  // namespace qel::editor
