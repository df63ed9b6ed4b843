// What every file system can do with the DOS services alone.
#include "platform/dos_files.h"

namespace dos {

DosResult<FileHandle> FileSystem::CreateNew(const DosPath& path, DosAttr attr) {
  DosResult<DosAttr> there = GetAttributes(path);
  if (there.ok()) return DosResult<FileHandle>::Failure(kFileExists);
  if (there.error != kFileNotFound) return DosResult<FileHandle>::Failure(there.error);
  return Create(path, attr);
}

DosStatus FileSystem::Replace(const DosPath& from, const DosPath& to) {
  DosStatus deleted = Delete(to);
  if (!deleted.ok() && deleted.error != kFileNotFound) return deleted;
  return Rename(from, to);
}

}  // namespace dos
