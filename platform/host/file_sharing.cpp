// The sharing table in four lock bytes of the file, far beyond the 4 GiB a
// DOS program can reach: one for each thing an open may do (read, write)
// and one for each thing it may deny. An open takes a shared lock on the
// byte of everything it does and denies, and only then tests, for an
// exclusive lock, the opposite bytes: the deny byte of what it does and the
// do byte of what it denies. Shared locks never conflict with each other and
// every call is one that does not wait, so nothing blocks; and of two opens
// that refuse each other, the one that tests last sees the other's lock, so
// both can never succeed (racing, both may be refused). The locks belong to
// the host's open file description: other descriptions conflict with them,
// even in the same program, and closing the handle gives them back. Bytes
// next to each other are locked and tested in one call: a compatibility
// open takes one lock and makes one test.
#include "platform/file_sharing.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace dos {
namespace {

constexpr off_t kTableStart = INT64_MAX - 16;
constexpr uint8_t kEach[] = {Sharing::kRead, Sharing::kWrite};

off_t DoesByte(uint8_t what) { return kTableStart + (what == Sharing::kRead ? 0 : 1); }
off_t DeniesByte(uint8_t what) { return kTableStart + (what == Sharing::kRead ? 2 : 3); }

enum class Lock { kTaken, kRefused, kUnsupported };

struct flock Range(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

// The bytes of a set (a bit for each of the four) in runs of neighbours.
template <class Each>
bool ForEachRun(unsigned bytes, Each each) {
  for (off_t first = 0; first < 4;) {
    if (!(bytes >> first & 1)) {
      ++first;
      continue;
    }
    off_t end = first;
    while (end < 4 && (bytes >> end & 1)) ++end;
    if (!each(kTableStart + first, end - first)) return false;
    first = end;
  }
  return true;
}

Lock TakeShared(int fd, off_t start, off_t length) {
  struct flock lock = Range(F_RDLCK, start, length);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kTaken;
  // A foreign exclusive lock holds the byte; anything else: no such locks.
  return errno == EAGAIN || errno == EACCES ? Lock::kRefused : Lock::kUnsupported;
}

// Another open description holds a byte of the range.
bool Held(int fd, off_t start, off_t length) {
  struct flock probe = Range(F_WRLCK, start, length);
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

unsigned Bit(off_t byte) { return 1u << (byte - kTableStart); }

void GiveBack(int fd) {
  struct flock all = Range(F_UNLCK, kTableStart, 4);
  fcntl(fd, F_OFD_SETLK, &all);
}

}  // namespace

bool SharingOf(uint8_t mode, Sharing& sharing) {
  uint8_t access = mode & 7;
  sharing.does = access == 0   ? Sharing::kRead
                 : access == 1 ? Sharing::kWrite
                               : Sharing::kRead | Sharing::kWrite;
  switch ((mode >> 4) & 7) {
    case 0:  // compatibility mode
    case 4:  // deny none
      sharing.denies = 0;
      return true;
    case 1:
      sharing.denies = Sharing::kRead | Sharing::kWrite;
      return true;
    case 2:
      sharing.denies = Sharing::kWrite;
      return true;
    case 3:
      sharing.denies = Sharing::kRead;
      return true;
    default:
      return false;
  }
}

ErrorCode TakeSharing(int fd, const Sharing& sharing) {
  unsigned mine = 0, theirs = 0;
  for (uint8_t what : kEach) {
    if (sharing.does & what) {
      mine |= Bit(DoesByte(what));
      theirs |= Bit(DeniesByte(what));
    }
    if (sharing.denies & what) {
      mine |= Bit(DeniesByte(what));
      theirs |= Bit(DoesByte(what));
    }
  }
  Lock taken = Lock::kTaken;
  ForEachRun(mine, [&](off_t start, off_t length) {
    taken = TakeShared(fd, start, length);
    return taken == Lock::kTaken;
  });
  if (taken == Lock::kRefused) return kSharingViolation;
  if (taken == Lock::kUnsupported) {
    GiveBack(fd);
    return kNoError;
  }
  bool free =
      ForEachRun(theirs, [fd](off_t start, off_t length) { return !Held(fd, start, length); });
  return free ? kNoError : kSharingViolation;
}

bool HeldWithDeny(int fd) {
  return !ForEachRun(Bit(DeniesByte(Sharing::kRead)) | Bit(DeniesByte(Sharing::kWrite)),
                     [fd](off_t start, off_t length) { return !Held(fd, start, length); });
}

LockCensus::LockCensus() {
  // "1: OFDLCK ADVISORY READ -1 08:02:1234 0 EOF", a waiter's with "->"
  // before the kind: the inode is the last part of the one word that
  // holds two colons.
  std::ifstream table("/proc/locks");
  if (!table) return;
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      std::size_t second = word.find(':', word.find(':') + 1);
      if (second == std::string::npos || word.find(':') == word.size() - 1) continue;
      char* end = nullptr;
      unsigned long long inode = std::strtoull(word.c_str() + second + 1, &end, 10);
      if (end && *end == '\0' && end != word.c_str() + second + 1) inodes_.insert(inode);
      break;
    }
  }
  listed_ = !table.bad();
}

}  // namespace dos
