#include "fileutil/file_util.h"

#include <cstdint>

#include "platform/dos_files.h"
#include "platform/path_text.h"

namespace qel {

bool EraseFile(std::string_view path) {
  dos::PathText name;
  if (!dos::ToDosPath(path, name)) return false;
  dos::FileSystem& files = dos::Files();
  // The open tells a missing or locked file apart before anything changes.
  auto handle = files.Open(name, dos::kOpenRead);
  if (!handle.ok()) return false;
  files.Close(handle.value);
  files.SetAttributes(name, dos::kArchiveOnly);
  return files.Delete(name).ok();
}

bool CanOpenFile(std::string_view path) {
  dos::PathText name;
  if (!dos::ToDosPath(path, name) || name.empty()) return false;
  dos::FileSystem& files = dos::Files();
  auto handle = files.Open(name, dos::kOpenRead | dos::kDenyNone);
  if (!handle.ok()) return false;
  files.Close(handle.value);
  return true;
}

int32_t FileSizeOf(std::string_view path) {
  dos::PathText name;
  if (!dos::ToDosPath(path, name)) return -1;
  dos::FileSystem& files = dos::Files();
  auto handle = files.Open(name, dos::kOpenRead | dos::kDenyNone);
  if (!handle.ok()) return -1;
  auto size = dos::FileSizeOfHandle(handle.value);
  files.Close(handle.value);
  if (!size.ok()) return -1;
  return size.value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size.value);
}

}  // namespace qel
