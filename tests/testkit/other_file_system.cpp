/*
 * Finds a writable shared-memory folder whose device number differs from that of the machine's
 * root, makes a folder of its own there and links to it from the machine. If no candidate serves,
 * both paths stay empty: ok() is false and the destructor has nothing to remove.
 */
#include "tests/testkit/other_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace qeltest {
namespace {

bool Device(const std::string& path, dev_t& device) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  device = info.st_dev;
  return true;
}

}  // namespace

OtherFileSystem::OtherFileSystem(const TempMachine& machine, const std::string& relative) {
  dev_t home = 0, other = 0;
  if (!Device(machine.root(), home)) return;
  for (const char* candidate : {"/dev/shm", "/run/shm"}) {
    if (!Device(candidate, other) || other == home || access(candidate, W_OK) != 0) continue;
    std::string pattern = std::string(candidate) + "/qeltest-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data())) continue;
    link_ = machine.Host(relative);
    std::error_code failed;
    std::filesystem::create_directory_symlink(pattern, link_, failed);
    if (failed) {
      std::filesystem::remove_all(pattern, failed);
      link_.clear();
      continue;
    }
    // Set last, so ok() is true only once the link exists too.
    folder_ = pattern;
    return;
  }
}

OtherFileSystem::~OtherFileSystem() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  // Removes the link itself; remove does not follow it.
  if (!link_.empty()) std::filesystem::remove(link_, ignored);
}

}  // namespace qeltest
