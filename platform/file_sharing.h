// DOS file sharing between the opens of one file, in one program or in
// several, kept in host open-file-description locks (host side only).
//
// An open says what it does (read, write) and what it denies the others
// (deny all: reading and writing; deny write; deny read; deny none and the
// compatibility mode: nothing). It is refused with error 32, sharing
// violation, when an open already there denies what it does or does what it
// denies. That is all of the DOS sharing table kept here: the compatibility
// mode counts as deny none, without DOS's own rules for it (which set it
// against the other modes case by case and share it only among one
// program's opens), so that a file nobody denies opens as it always did.
// Creating a file is an open for reading and writing, refused before it
// truncates; deleting or renaming one is refused with error 32 while an open
// holds it with a deny. Host programs (a host tool such as arj) take no
// part: they neither hold nor meet these locks.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "platform/dos_error.h"

namespace dos {

struct Sharing {
  static constexpr uint8_t kRead = 1, kWrite = 2;
  uint8_t does = 0;    // kRead and kWrite
  uint8_t denies = 0;  // kRead and kWrite
};

// What an open mode asks (access in bits 0 to 2, sharing in bits 4 to 6);
// false for a sharing value DOS does not know (5 to 7).
bool SharingOf(uint8_t mode, Sharing& sharing);

// Takes the sharing of an open on its host descriptor, which must be open
// for reading: kNoError, or kSharingViolation when another open refuses it
// (the caller then closes the descriptor, which gives back what was taken).
// A file system without such locks shares everything, as before.
ErrorCode TakeSharing(int fd, const Sharing& sharing);

// True when an open other than the descriptor's own holds the file with a
// deny (deny all, deny write or deny read).
bool HeldWithDeny(int fd);

// The files that any lock is held on at one moment, as the host lists its
// locks (/proc/locks), by inode number: a file not among them is held with
// no deny then, and its deletion needs no open to tell. Taken once for a
// batch of deletions, it stands for the test just before each, as that test
// stands for the moment of the change itself: a deny taken since does not
// stop it. Where the host does not list its locks, every file may be held.
// The listing stops lock changes on the whole host until they settle
// (about 10 ms for the first in a while): for many files only.
class LockCensus {
 public:
  LockCensus();
  bool MayHold(uint64_t inode) const { return !listed_ || inodes_.count(inode) > 0; }

 private:
  bool listed_ = false;
  std::unordered_set<uint64_t> inodes_;
};

}  // namespace dos
