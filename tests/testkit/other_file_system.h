// A folder on a host file system other than the machine's (a tmpfs such as
// /dev/shm), reached from the machine's drives through a link: one drive
// letter over two file systems. Folder and link go with this object.
#pragma once

#include <string>

#include "tests/testkit/temp_machine.h"

namespace qeltest {

class OtherFileSystem {
 public:
  // The link is made at `relative`, below the machine's root.
  OtherFileSystem(const TempMachine& machine, const std::string& relative);
  ~OtherFileSystem();
  OtherFileSystem(const OtherFileSystem&) = delete;
  OtherFileSystem& operator=(const OtherFileSystem&) = delete;

  // False when no second file system is at hand (the test is skipped).
  bool ok() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string link_;
};

}  // namespace qeltest
