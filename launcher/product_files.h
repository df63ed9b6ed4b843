// The files of the product directory that the clean-up deletes: every file
// the file-deletion step's walk meets, except the product archive.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "launcher/product_config.h"
#include "platform/dos_files.h"
#include "platform/dos_string.h"

namespace qel {

// Makes the product directory current, with its drive (a root keeps its
// "\\"); false when it cannot be.
bool MakeProductDirectoryCurrent(const ProductConfig& config);

// The message of a step that cannot make the product directory current.
inline constexpr const char* kNoProductDirectory = "Unable to ChDir to product-directory";

struct RemovableFile {
  std::string_view directory;  // full path of the directory that holds it (current)
  const dos::FoundFile& entry;
  std::string relativePath;  // below the product directory, "\" between the parts
  dos::PathText eraseName;   // the name the deletion hands to EraseFile
  // One of the launcher's own swap files in SwapDirectory, which a killed
  // launcher may have left: deleted with the rest, but no product file.
  bool swapFile = false;
};
using RemovableFileAction = std::function<void(const RemovableFile&)>;

// With the product directory current: the whole tree with UseSubdirectories,
// else the product directory's own files. The product archive is kept: the
// platform tells whether a file is the one ArchivePath names, so that a
// setting written another way (another drive letter on the same folder, a
// link, "." and "..", letter case) never gets it deleted.
void ForEachRemovableFile(const ProductConfig& config, const RemovableFileAction& action);

}  // namespace qel
