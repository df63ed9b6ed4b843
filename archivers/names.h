// Member names in DOS form: "\" separates components, names compare without
// regard to case. (Splitting and joining paths: platform/path_text.h; which
// names a member may have: fileutil/member_names.h.)
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qel::archivers {

// Why a link stored as `name` may not lead to `target` (both DOS form), or
// empty when it may: an empty target, an absolute one or one on a drive,
// control characters, or a place outside the folder it is unpacked into
// (or packed from). ".." is followed as the host follows it, back out of
// the part before it, which must then be no link (`isLink`, given a path
// below the folder): the host would go back from where that link leads.
std::string UnsafeLinkReason(std::string_view name, std::string_view target,
                             const std::function<bool(const std::string&)>& isLink);

// The name a file is stored under: "\" separators, no drive, no leading
// "\", no "." or ".." components.
std::string StoredNameOf(std::string_view dosPath);

// EXE, COM and BAT files are programs to DOS (any case).
bool HasProgramExtension(std::string_view name);

}  // namespace qel::archivers
