// The walk over the product directory's tree that QEL's own steps share
// (attribute clearing, the snapshots, the record before packing, the archive
// check and the clean-up). Each folder is read whole in one platform call,
// with what the steps need of its entries, and the folders of a tree are
// read and acted on side by side on the cores. A folder is opened from its
// parent's open handle by its name, never through a link, so that no walk
// leaves the tree and none needs a path for each entry: a tree deeper than a
// DOS path reaches is walked all the same.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_attr.h"
#include "platform/dos_files.h"
#include "platform/path_text.h"

namespace qel {

// Folders are read for this many levels, the top folder being level 1. A
// folder that would be deeper is not entered, and neither is one that
// cannot be opened: what lies below either stays as it is.
inline constexpr int kWalkLevels = 32;

// One folder of a tree as the walk read it.
struct WalkedFolder {
  std::string relative;  // below the top: "" for the top, else "A\\B\\"
  std::string name;      // its name in its parent ("" for the top)
  int index = 0;         // its own index in the listing
  int parent = -1;       // the parent's index in the listing; -1 for the top
  int level = 1;
  bool read = false;  // its entries could be read
  // Every entry of a plain name (IsPlainName), its sub-folders included.
  std::vector<dos::FolderEntry> entries;
};

struct TreeListing {
  // Each folder read or left unread, parents before their children; the
  // top first, when it could be opened at all.
  std::deque<WalkedFolder> folders;
};

struct WalkOptions {
  int levels = kWalkLevels;  // 1: the top folder's own entries only
  // Whether the entries' hidden, system and archive attributes are read (a
  // look-up for each entry on the host).
  bool attributes = true;
  // Whether hidden and system folders are entered (needs `attributes`).
  bool hiddenFolders = true;
  // Whether other cores help: not for work that the host does one at a
  // time anyway (folders removed from one parent wait for each other).
  bool onTheCores = true;
};

// Runs with a folder open (its handle) on any thread: it may change the
// folder's entries, and acts on its own folder only.
using FolderAction = std::function<void(dos::FolderHandle, WalkedFolder&)>;
// Runs once every folder below a folder is done, with the folder's parent
// open (its handle), on any thread, bottom up.
using FinishedAction = std::function<void(dos::FolderHandle parent, const WalkedFolder&)>;

// Reads the tree from `top` (a DOS path; links on the way to it followed),
// on the cores. `action` runs for each folder as it is read, `finished`
// for each sub-folder; either may be empty.
TreeListing ReadTree(const dos::PathText& top, const WalkOptions& options,
                     const FolderAction& action = {}, const FinishedAction& finished = {});

// Runs `action` for each folder of `listing` that was read, with it open
// again, on the cores; then `finished` for each, bottom up.
void VisitTree(const dos::PathText& top, TreeListing& listing, const FolderAction& action,
               const FinishedAction& finished = {});

// A host name DOS would read as a path ("..\\X", "C:X"), or one longer than
// a DOS path, which would be cut to name another entry, is not plain: no
// walk acts on it.
bool IsPlainName(const std::string& name);

}  // namespace qel
