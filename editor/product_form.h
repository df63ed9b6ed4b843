// The entry screen of one product's settings: 16 fields over 21 rows.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/entry_screen.h"

namespace qel::editor {

// Builds the form over ProductSettings; the status is 0 when it is ready.
uint16_t BuildProductForm(std::unique_ptr<EntryScreen>& screen);

// The post-edit hook: checks the field just left, and on accept or abandon
// that the product has a directory and a program.
void CheckProductField(EntryScreen& screen);

}  // namespace qel::editor
