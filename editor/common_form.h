// The entry screen of the common settings: 24 fields over 28 rows.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/entry_screen.h"

namespace qel::editor {

// Builds the form over CommonSettings; the status is 0 when it is ready.
uint16_t BuildCommonForm(std::unique_ptr<EntryScreen>& screen);

// The post-edit hook: checks the field just left.
void CheckCommonField(EntryScreen& screen);

}  // namespace qel::editor
