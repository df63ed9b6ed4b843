// The files of the product directory that the clean-up deletes: every file
// the walk meets where the clean-up looks, except the product archive and
// the run records; and the links there.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "launcher/directory_walk.h"
#include "launcher/product_config.h"
#include "platform/dos_files.h"
#include "platform/dos_string.h"

namespace qel {

// Makes the product directory current, with its drive (a root keeps its
// "\\"); false when it cannot be, or when a link takes it outside every
// drive.
bool MakeProductDirectoryCurrent(const ProductConfig& config);

// The message of a step that cannot make the product directory current.
inline constexpr const char* kNoProductDirectory = "Unable to ChDir to product-directory";

// Where the product's walks start: the product directory without its
// trailing "\\" (a root keeps it).
dos::PathText ProductTop(const ProductConfig& config);

// Reads the folders the clean-up empties: the whole tree with
// UseSubdirectories, else the product directory's own entries; `action` as
// ReadTree runs it.
TreeListing ReadProductFiles(const ProductConfig& config, bool attributes,
                             const FolderAction& action = {});

struct RemovableFile {
  const WalkedFolder& folder;
  const dos::FolderEntry& entry;  // a file, never a link
  std::string relativePath;       // below the product directory, "\" between the parts
};
using RemovableFileAction = std::function<void(const RemovableFile&)>;

// Each file of the listing where the clean-up looks (a listing of the whole
// tree is taken as far as UseSubdirectories says). The product archive and
// the run's record (which lie there when the archive directory is the
// product directory), and any other product's record, are kept: the
// platform tells whether a file is one of them, so that a setting written
// another way (another drive letter on the same folder, a link, "." and
// "..", letter case) never gets it deleted. A symbolic link, which a
// search shows as the file it leads to, is no file here: the links are
// ForEachProductLink's.
void ForEachRemovableFile(const ProductConfig& config, const TreeListing& listing,
                          const RemovableFileAction& action);

// The same folders' sub-folders, by path below the product directory.
void ForEachProductFolder(const ProductConfig& config, const TreeListing& listing,
                          const std::function<void(const WalkedFolder&)>& action);

// The symbolic links of the listing, where the clean-up looks (to a file,
// to a folder, to nothing), with their paths below the product directory.
// Kept as the files are: none of them is the archive, but one may have a
// record's name.
void ForEachProductLink(const ProductConfig& config, const TreeListing& listing,
                        const std::function<void(const WalkedFolder&, const dos::FolderEntry&,
                                                 const std::string& relativePath)>& action);

// Whether the product directory holds a file of the product's (none of our
// own making) where ForEachRemovableFile looks.
bool HoldsProductFiles(const ProductConfig& config);

}  // namespace qel
