#include "editor/settings.h"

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

}  // namespace qel::editor
