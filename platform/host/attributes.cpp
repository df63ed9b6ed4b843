#include "platform/host/attributes.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/host/paths.h"

namespace dos {
namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
constexpr uint8_t kStoredBits = DosAttr::kHidden | DosAttr::kSystem | DosAttr::kArchive;

// The attributes from the stored text (`length` bytes of `text`, or < 0
// for none) and the stat.
DosAttr AttributesOf(char (&text)[32], ssize_t length, const struct stat& info) {
  uint8_t bits = S_ISDIR(info.st_mode) ? DosAttr::kDirectory : DosAttr::kArchive;
  if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text[length] = '\0';
    unsigned long stored = std::strtoul(text + 2, nullptr, 16);
    bits = static_cast<uint8_t>((bits & DosAttr::kDirectory) | (stored & kStoredBits));
  }
  if (!S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR)) bits |= DosAttr::kReadOnly;
  return DosAttr(bits);
}

#ifdef __linux__
// getxattrat(2), which hosts since Linux 6.13 have and their C library may
// not name yet: its number is the same on every architecture.
constexpr long kGetXattrAt = 464;
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};
std::atomic<bool> noGetXattrAt{false};

ssize_t GetXattrAt(int folder, const std::string& name, char* text, size_t size) {
  if (noGetXattrAt.load(std::memory_order_relaxed)) return -2;
  XattrArgs args{reinterpret_cast<uintptr_t>(text), static_cast<uint32_t>(size), 0};
  long length = syscall(kGetXattrAt, folder, name.c_str(), 0, kAttrName, &args, sizeof args);
  if (length < 0 && errno == ENOSYS) {
    noGetXattrAt = true;
    return -2;
  }
  return length;
}
#else
ssize_t GetXattrAt(int, const std::string&, char*, size_t) { return -2; }
#endif

}  // namespace

DosAttr HostAttributes(const std::string& hostPath, const struct stat& info) {
  char text[32] = {};
  return AttributesOf(text, getxattr(hostPath.c_str(), kAttrName, text, sizeof text - 1), info);
}

DosAttr HostAttributesAt(int folder, const std::string& hostFolder, const std::string& name,
                         const struct stat& info) {
  char text[32] = {};
  ssize_t length = GetXattrAt(folder, name, text, sizeof text - 1);
  if (length == -2) return HostAttributes(HostChild(hostFolder, name), info);
  return AttributesOf(text, length, info);
}

namespace {

// Read-only in the permission bits (`chmod`), the rest in the extended
// attribute (`setxattr`), for a file or directory of mode `mode`.
template <class Chmod, class Setxattr>
bool Apply(mode_t mode, DosAttr attr, Chmod chmod, Setxattr setxattr) {
  mode_t bits = mode & 07777;
  mode_t wanted = attr.ReadOnly() ? (bits & ~S_IWUSR) : (bits | S_IWUSR);
  if (!S_ISDIR(mode) && wanted != bits && chmod(wanted) != 0) return false;
  char text[16];
  int length =
      std::snprintf(text, sizeof text, "0x%x", attr.bits() & (kStoredBits | DosAttr::kReadOnly));
  if (setxattr(text, static_cast<size_t>(length)) != 0) {
    // Where the file system cannot hold the attribute, the file stays
    // archive-only and nothing else changes.
    if (errno != ENOTSUP && errno != EPERM) return false;
  }
  return true;
}

}  // namespace

bool SetHostAttributes(const std::string& hostPath, const struct stat& info, DosAttr attr) {
  const char* path = hostPath.c_str();
  return Apply(
      info.st_mode, attr, [path](mode_t mode) { return chmod(path, mode); },
      [path](const char* text, size_t length) {
        return setxattr(path, kAttrName, text, length, 0);
      });
}

bool SetOpenFileAttributes(int fd, DosAttr attr) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  return Apply(
      info.st_mode, attr, [fd](mode_t mode) { return fchmod(fd, mode); },
      [fd](const char* text, size_t length) { return fsetxattr(fd, kAttrName, text, length, 0); });
}

namespace {

DosDateTime TurnedToDos(time_t seconds) {
  struct tm local;
  if (!localtime_r(&seconds, &local) || local.tm_year < 80) return DosDateTime::FromParts(0x21, 0);
  int year = local.tm_year - 80;
  if (year > 127) year = 127;
  uint16_t date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  uint16_t time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return DosDateTime::FromParts(date, time);
}

// Files walked or unpacked together mostly share a few times: each thread
// keeps the last ones it turned in the zone TZ names, and asks the C
// library (which locks its zone for every call) only for a new one.
template <typename From, typename To, typename Turn>
To TurnedInZone(From from, Turn turn) {
  struct Turned {
    bool kept = false;
    From from{};
    To to{};
  };
  constexpr std::size_t kKept = 8;
  thread_local std::array<Turned, kKept> turned{};
  thread_local std::size_t next = 0;
  thread_local std::string zoneOf;  // TZ as it was when they were turned
  const char* named = std::getenv("TZ");
  std::string_view zoneNow = named ? named : "\n";  // no TZ: the host's
  if (zoneNow != zoneOf) {
    turned = {};
    zoneOf = zoneNow;
  }
  for (const Turned& known : turned)
    if (known.kept && known.from == from) return known.to;
  To to = turn(from);
  turned[next] = {true, from, to};
  next = (next + 1) % kKept;
  return to;
}

time_t LocalTimeOf(DosDateTime when) {
  // mktime reads the time zone again on every call; the C library locks
  // it, but where the checkers cannot see, so threads take turns here.
  static std::mutex zone;
  struct tm local = {};
  local.tm_year = (when.date() >> 9) + 80;
  local.tm_mon = ((when.date() >> 5) & 15) - 1;
  local.tm_mday = when.date() & 31;
  local.tm_hour = when.time() >> 11;
  local.tm_min = (when.time() >> 5) & 63;
  local.tm_sec = (when.time() & 31) * 2;
  local.tm_isdst = -1;
  time_t seconds;
  {
    std::lock_guard lock(zone);
    seconds = mktime(&local);
  }
  return seconds;
}

}  // namespace

DosDateTime DosTimeFromHost(time_t seconds) {
  return TurnedInZone<time_t, DosDateTime>(seconds, TurnedToDos);
}

FileStamp StampOf(const struct stat& info) {
  auto nanoseconds = [](const struct timespec& at) {
    return static_cast<int64_t>(at.tv_sec) * 1000000000 + at.tv_nsec;
  };
  return {{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)},
          static_cast<uint32_t>(info.st_nlink),
          nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim)};
}

time_t HostTimeFromDos(DosDateTime when) {
  return TurnedInZone<DosDateTime, time_t>(when, LocalTimeOf);
}

}  // namespace dos
