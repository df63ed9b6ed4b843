// The entry screen of one product's settings: 16 fields over 21 rows.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/entry_form.h"

namespace qel::editor {

// Builds the form over ProductSettings; the status is 0 when it is ready.
uint16_t BuildProductForm(std::unique_ptr<forms::EntryForm>& form);

// The post-edit hook: checks the field just left.
void CheckProductField(forms::EntryForm& form);

}  // namespace qel::editor
