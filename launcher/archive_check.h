// Before the clean-up deletes anything, the new archive is read back with the
// archive reader: it must hold every file of the product, with its path and
// size, or nothing is deleted.
//
// Names that a reader cuts (12 characters of a name, 80 of a directory, a HYP
// name directory and all) are matched on what it keeps. Each entry stands
// for one file only, and the files to be found are the product's files as
// they were before packing as well as those about to be deleted: an archiver
// that moved a file into the archive no longer leaves it on disk, but its
// entry may not also vouch for a file of the same kept name that it left out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "launcher/directory_walk.h"
#include "launcher/product_config.h"
#include "platform/dos_string.h"

namespace qel {

struct ProductFile {
  std::string relativePath;  // below the product directory, "\" between the parts
  uint32_t size = 0;
};

// The files of a listing of the product directory that the clean-up would
// delete, but for those of our own making (swap files, temporaries:
// own_names.h), which no packer packs.
std::vector<ProductFile> RemovableFiles(const ProductConfig& config, const TreeListing& listing);

// Records the product's files right before the packing archiver runs, from
// a listing taken then; the check looks for these too.
void RecordFilesBeforePacking(const ProductConfig& config, const TreeListing& listing);
void ForgetFilesBeforePacking();

// True when the archive at ArchivePath holds every file recorded before
// packing and every file of `now`, a listing of the product directory that
// the clean-up would delete. Of the listing's links (ForEachProductLink),
// the paths of those the archive has an entry of go into `heldLinks`: the
// clean-up may delete them.
bool ArchiveHoldsProduct(const ProductConfig& config, const TreeListing& now,
                         std::set<std::string>* heldLinks = nullptr);

// The files recorded before packing that are neither in the product
// directory any more nor held by the archive at ArchivePath: what an
// archiver moved elsewhere.
std::vector<std::string> FilesGone(const ProductConfig& config);

// True when the archive opens and its directory reads through to the mark
// its format ends with: a new archive that a stop found whole. LZH and SQZ
// need their final zero byte, since the end of the file after a member
// reads as whole too; HYP has no mark and ends with its last member (the
// packers put an archive under its name only once it is whole).
bool ArchiveReadsWhole(const dos::PathText& archive);

// What a reader of this format keeps of a file's relative path: the
// candidates an entry read back must equal, as "PATH\0NAME" in upper case.
std::vector<std::string> KeptNames(uint8_t arcFormat, std::string_view relativePath);

}  // namespace qel
