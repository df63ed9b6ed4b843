// Member names in DOS form: "\" separates components, names compare without
// regard to case. (Splitting and joining paths: platform/path_text.h.)
#pragma once

#include <string>
#include <string_view>

namespace qel::archivers {

// Why a member's name may not be extracted ("a \"..\" component", "a
// drive", ...), or empty when it may: no name from an archive reaches
// outside the directory it is extracted into, and none is one QEL takes
// for a file of its own.
std::string UnsafeNameReason(std::string_view name);

// The name a file is stored under: "\" separators, no drive, no leading
// "\", no "." or ".." components.
std::string StoredNameOf(std::string_view dosPath);

// EXE, COM and BAT files are programs to DOS (any case).
bool HasProgramExtension(std::string_view name);

}  // namespace qel::archivers
