// Choosing the files to pack: DOS file patterns with wildcards, searched in
// the current directory (or the pattern's own), and below it with recursion.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archivers/failure.h"
#include "platform/dos_files.h"

namespace qel::archivers {

struct SourceFile {
  std::string stored;  // the name to store, DOS form
  std::string path;    // the DOS path to read it from
  dos::FoundFile found;
  // A symbolic link (to a file, a folder or nothing): its target, DOS
  // form; `found` has its own date. A search shows a link to a file as
  // that file, and leaves out one to a folder: each is taken as the link.
  std::optional<std::string> link;
};

struct SourceOptions {
  bool recurse = false;     // the pattern's mask in every directory below too
  bool storePaths = false;  // names keep their directories
  bool hidden = false;      // hidden files (and directories) are taken too
  bool system = false;      // and system ones
  bool readOnly = true;     // and read-only ones
};

// Every file that a pattern matches, each directory's files by name, then its
// sub-directories (each one first as a directory of its own, when the mask
// matches every name and paths are stored, so that empty ones are kept).
// A path too long for DOS is reported and left out. The folders of a tree
// are searched on `threads` workers beside the caller's.
std::vector<SourceFile> CollectSources(std::span<const std::string> specs,
                                       const SourceOptions& options, int threads, Report& report);

// What may be packed of the files found. A file of our own making
// (fileutil/own_names.h) never is, nor is a file named twice by the specs.
// A file whose stored name the unpackers refuse, and two files whose names
// DOS cannot tell apart ("UPPER.TXT", "upper.txt"), are left out with a
// "Skipping:" line and left in place, as an unreadable file is. A link is
// passed over with such a line, and no failure, where the archive cannot
// hold links (`links` false) or the unpackers would not make it.
std::vector<SourceFile> Packable(std::vector<SourceFile> found, bool links, Report& report);

}  // namespace qel::archivers
