#include "archivers/file_io.h"

#include <algorithm>
#include <climits>

#include "archivers/temporaries.h"
#include "archivers/work_queue.h"
#include "platform/path_text.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWrite = 64 << 10;
constexpr std::size_t kDeleteBatch = 128;
// Deleted in batches, files are tested against one census of the host's
// locks each; taking the first makes the host wait for its lock lists to
// settle (about 10 ms, once), so fewer files go one by one.
constexpr std::size_t kCensusFiles = 2048;

}  // namespace

DiskRoom::DiskRoom(std::string_view path) : drive_(dos::DriveOf(path)) {
  auto free = dos::Files().GetDiskFree(drive_);
  if (!free.ok()) return;
  uint64_t cluster = uint64_t{free.value.bytesPerSector} * free.value.sectorsPerCluster;
  uint64_t bytes = uint64_t{free.value.freeClusters} * cluster;
  // DOS caps the figure for large drives: a capped figure sets no limit.
  limited_ = cluster > 0 && bytes + cluster <= INT32_MAX;
  left_ = static_cast<int64_t>(bytes);
}

bool DiskRoom::Take(uint64_t bytes) {
  if (!limited_) return true;
  int64_t want = static_cast<int64_t>(bytes);
  int64_t left = left_.load();
  do {
    if (left < want) return false;
  } while (!left_.compare_exchange_weak(left, left - want));
  return true;
}

void DiskRoom::Give(uint64_t bytes) {
  if (limited_) left_ += static_cast<int64_t>(bytes);
}

dos::DosStatus SeekTo(dos::FileHandle handle, uint64_t offset) {
  auto at = dos::Files().SeekLarge(handle, static_cast<int64_t>(offset), dos::SeekOrigin::kStart);
  return at.ok() ? dos::DosStatus{} : dos::Failed(at.error);
}

namespace {

// After the plain deletion `deleted` of `path`.
dos::DosStatus DeletedAsItIs(const dos::DosPath& path, dos::DosStatus deleted) {
  dos::FileSystem& files = dos::Files();
  bool linkToNothing = deleted.error == dos::kFileNotFound && files.IsLink(path);
  if (deleted.error != dos::kAccessDenied && !linkToNothing) return deleted;
  // Read-only, or a link to a folder or to nothing: deleted as it is, since
  // clearing the attribute would act through a link, or on the file's other
  // names.
  return files.ForceDelete(path);
}

}  // namespace

dos::DosStatus DeleteFile(const dos::DosPath& path) {
  return DeletedAsItIs(path, dos::Files().Delete(path));
}

std::vector<dos::DosStatus> DeleteFiles(const std::vector<dos::DosPath>& paths, int threads) {
  std::vector<dos::DosStatus> outcomes;
  outcomes.reserve(paths.size());
  OrderedWork<std::vector<dos::DosStatus>> work(threads);
  auto take = [&] {
    for (const dos::DosStatus& outcome : work.Next()) outcomes.push_back(outcome);
  };
  // A batch is a run of paths in one directory: the workers then mostly
  // delete in different directories, and do not wait for each other's
  // locks on them.
  for (std::size_t first = 0; first < paths.size();) {
    std::string directory = dos::DirectoryOf(paths[first].str());
    std::size_t end = first + 1;
    while (end < paths.size() && end - first < kDeleteBatch &&
           dos::DirectoryOf(paths[end].str()) == directory)
      ++end;
    work.Submit([&paths, first, end] {
      std::span<const dos::DosPath> some(paths.data() + first, end - first);
      std::vector<dos::DosStatus> batch(some.size());
      if (paths.size() >= kCensusFiles)
        dos::Files().DeleteFiles(some, batch);
      else
        for (std::size_t i = 0; i < some.size(); ++i) batch[i] = dos::Files().Delete(some[i]);
      for (std::size_t i = 0; i < some.size(); ++i) batch[i] = DeletedAsItIs(some[i], batch[i]);
      return batch;
    });
    first = end;
    while (work.pending() > 2 * static_cast<std::size_t>(threads)) take();
  }
  while (work.pending() > 0) take();
  return outcomes;
}

bool InputFile::Open(const dos::DosPath& path) {
  Close();
  return Take(dos::Files().Open(path, dos::kOpenRead | dos::kDenyWrite));
}

bool InputFile::Take(dos::DosResult<dos::FileHandle> handle) {
  Close();
  dos::FileSystem& files = dos::Files();
  if (!handle.ok()) {
    error_ = handle.error;
    return false;
  }
  // A file of 4 GiB or more: ZIP64 members, an archive beyond 4 GiB.
  auto size = dos::LargeFileSizeOfHandle(handle.value);
  if (!size.ok()) {
    files.Close(handle.value);
    error_ = size.error;
    return false;
  }
  handle_ = handle.value;
  size_ = size.value;
  open_ = true;
  return true;
}

void InputFile::Close() {
  if (open_) dos::Files().Close(handle_);
  open_ = false;
}

bool InputFile::Read(std::span<uint8_t> into, uint32_t& got) {
  got = 0;
  while (!into.empty()) {
    std::size_t step = std::min<std::size_t>(into.size(), 1u << 30);
    auto read = dos::Files().Read(handle_, into.first(step));
    if (!read.ok()) {
      error_ = read.error;
      return false;
    }
    got += read.value;
    if (read.value < step) break;
    into = into.subspan(step);
  }
  return true;
}

bool InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into, uint32_t& got) {
  got = 0;
  dos::DosStatus at = SeekTo(handle_, offset);
  if (!at.ok()) {
    error_ = at.error;
    return false;
  }
  return Read(into, got);
}

bool InputFile::ReadExactly(uint64_t offset, std::span<uint8_t> into) {
  while (!into.empty()) {
    std::size_t step = std::min<std::size_t>(into.size(), 1u << 30);
    auto read = dos::Files().ReadAt(handle_, offset, into.first(step));
    if (!read.ok()) {
      error_ = read.error;
      return false;
    }
    if (read.value < step) return false;
    offset += read.value;
    into = into.subspan(step);
  }
  return true;
}

bool ReadWholeFile(const dos::DosPath& path, uint32_t expected, uint32_t limit,
                   std::vector<uint8_t>& data, dos::ErrorCode& error) {
  dos::FileSystem& files = dos::Files();
  auto handle = files.Open(path, dos::kOpenRead | dos::kDenyWrite);
  if (!handle.ok()) {
    error = handle.error;
    return false;
  }
  // A byte more than expected tells a file that grew since it was found.
  data.resize(std::min<uint64_t>(uint64_t{expected} + 1, limit));
  std::size_t done = 0;
  for (;;) {
    auto got = files.Read(handle.value, std::span(data).subspan(done));
    if (!got.ok()) {
      files.Close(handle.value);
      error = got.error;
      return false;
    }
    done += got.value;
    if (done < data.size() || data.size() >= limit) break;
    data.resize(std::min<uint64_t>(uint64_t{data.size()} * 2, limit));
  }
  files.Close(handle.value);
  data.resize(done);
  return true;
}

bool OutputFile::Create(const dos::DosPath& path, DiskRoom* room) {
  Abandon();
  if (!Take(dos::Files().Create(path, dos::kNormalFile))) return false;
  path_ = path;
  room_ = room;
  return true;
}

bool OutputFile::CreateTemporary(std::string_view directory, std::size_t tag, DiskRoom* room) {
  Abandon();
  std::string path;
  if (!Take(archivers::CreateTemporary(directory, tag, path))) return false;
  path_ = path;
  temporary_ = true;
  room_ = room;
  return true;
}

bool OutputFile::CreateUnnamed(std::string_view directory, DiskRoom* room) {
  Abandon();
  if (!Take(dos::Files().CreateUnnamed(dos::DosPath(directory.empty() ? "." : directory))))
    return false;
  unnamed_ = true;
  room_ = room;
  return true;
}

bool OutputFile::Take(dos::DosResult<dos::FileHandle> handle) {
  Abandon();
  unnamed_ = false;
  failure_ = Failure::kNone;
  error_ = dos::kNoError;
  if (!handle.ok()) return Fail(Failure::kCannotWrite, handle.error);
  handle_ = handle.value;
  open_ = true;
  path_ = dos::DosPath();
  room_ = nullptr;
  position_ = taken_ = end_ = 0;
  buffer_.clear();
  return true;
}

// Gives back the room taken and deletes the file, unless it has no path.
void OutputFile::Forget() {
  if (!path_.empty()) DeleteFile(path_);
  if (temporary_) ForgetAtExit(path_.str());
  temporary_ = false;
  if (room_) room_->Give(taken_);
  room_ = nullptr;
}

bool OutputFile::Fail(Failure failure, dos::ErrorCode error) {
  failure_ = failure;
  error_ = error;
  return false;
}

bool OutputFile::Put(std::span<const uint8_t> data) {
  if (room_ && !room_->Take(data.size())) return Fail(Failure::kDiskFull, dos::kWriteFault);
  taken_ += data.size();
  auto put = dos::Files().Write(handle_, data);
  if (!put.ok()) return Fail(Failure::kCannotWrite, put.error);
  // DOS tells a full disk by a short count.
  if (put.value < data.size()) return Fail(Failure::kDiskFull, dos::kWriteFault);
  return true;
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return true;
  bool ok = Put(buffer_);
  buffer_.clear();
  return ok;
}

bool OutputFile::Write(std::span<const uint8_t> data) {
  if (!open_ || failure_ != Failure::kNone) return false;
  position_ += data.size();
  if (buffer_.size() + data.size() > kBufferSize && !Flush()) return false;
  // Large blocks go out as they are; small ones are gathered.
  if (buffer_.empty() && data.size() >= kDirectWrite) return Put(data);
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (!open_ || failure_ != Failure::kNone || !Flush()) return false;
  dos::FileSystem& files = dos::Files();
  dos::DosStatus at = SeekTo(handle_, offset);
  if (!at.ok()) return Fail(Failure::kCannotWrite, at.error);
  auto put = files.Write(handle_, data);
  if (!put.ok() || put.value < data.size())
    return Fail(Failure::kCannotWrite, put.ok() ? dos::kWriteFault : put.error);
  at = SeekTo(handle_, position_);
  return at.ok() || Fail(Failure::kCannotWrite, at.error);
}

bool OutputFile::Rewind(uint64_t offset) {
  if (!open_ || failure_ != Failure::kNone || !Flush() || offset > position_) return false;
  dos::DosStatus at = SeekTo(handle_, offset);
  if (!at.ok()) return Fail(Failure::kCannotWrite, at.error);
  end_ = std::max(end_, position_);
  // The room is taken again as the bytes are written again.
  if (room_) room_->Give(position_ - offset);
  taken_ -= position_ - offset;
  position_ = offset;
  return true;
}

std::optional<uint16_t> OutputFile::Permissions() const {
  if (!open_) return std::nullopt;
  auto bits = dos::Files().GetFilePermissions(handle_);
  return bits.ok() ? std::optional<uint16_t>(bits.value) : std::nullopt;
}

bool OutputFile::Finish(bool commit, std::optional<dos::DosDateTime> time,
                        std::optional<uint16_t> permissions,
                        std::optional<dos::DosAttr> attributes) {
  if (!open_) return false;
  dos::FileSystem& files = dos::Files();
  bool ok = failure_ == Failure::kNone && Flush();
  if (ok && end_ > position_) {
    dos::DosStatus cut = files.Truncate(handle_);
    if (!cut.ok()) ok = Fail(Failure::kCannotWrite, cut.error);
  }
  if (ok && commit) {
    dos::DosStatus committed = files.Commit(handle_);
    if (!committed.ok()) ok = Fail(Failure::kCannotWrite, committed.error);
  }
  if (ok && time) files.SetFileTime(handle_, *time);
  if (ok && permissions) files.SetFilePermissions(handle_, *permissions);
  if (ok && attributes) files.SetFileAttributes(handle_, *attributes);
  if (ok && unnamed_) return true;  // closed once it has its name
  dos::DosStatus closed = files.Close(handle_);
  open_ = false;
  if (ok && !closed.ok()) ok = Fail(Failure::kCannotWrite, closed.error);
  if (!ok) Forget();
  return ok;
}

bool OutputFile::PlaceAs(const dos::DosPath& name) {
  if (unnamed_) {
    if (!open_) return false;
    dos::FileSystem& files = dos::Files();
    dos::DosStatus closed;
    dos::DosStatus named = files.GiveNameAndClose(handle_, name, closed);
    // Something took the name since the file was begun: it is replaced.
    if (named.error == dos::kFileExists) return NameAside(name);
    if (!named.ok()) closed = files.Close(handle_);
    open_ = unnamed_ = false;
    if (!named.ok() || !closed.ok()) {
      if (named.ok()) DeleteFile(name);
      Forget();
      return Fail(Failure::kCannotWrite, named.ok() ? closed.error : named.error);
    }
    path_ = name;
    return true;
  }
  if (open_ || !temporary_) return false;
  dos::DosStatus placed = dos::Files().RenameOver(path_, name);
  if (!placed.ok()) {
    Forget();
    return Fail(Failure::kCannotWrite, placed.error);
  }
  ForgetAtExit(path_.str());
  temporary_ = false;
  path_ = name;
  return true;
}

// The unnamed file takes a temporary name beside `name`, and then its place.
bool OutputFile::NameAside(const dos::DosPath& name) {
  dos::FileSystem& files = dos::Files();
  std::string aside = UniqueName(dos::DirectoryOf(name.str()));
  dos::DosStatus named =
      aside.empty() ? dos::Failed(dos::kFileExists) : files.GiveName(handle_, dos::DosPath(aside));
  if (named.ok()) DeleteAtExit(aside);
  dos::DosStatus closed = files.Close(handle_);
  open_ = unnamed_ = false;
  if (!named.ok()) {
    Forget();
    return Fail(Failure::kCannotWrite, named.error);
  }
  path_ = dos::DosPath(aside);
  temporary_ = true;
  if (!closed.ok()) {
    Forget();
    return Fail(Failure::kCannotWrite, closed.error);
  }
  return PlaceAs(name);
}

void OutputFile::Abandon() {
  if (open_) {
    dos::Files().Close(handle_);
    open_ = false;
    Forget();
  } else if (temporary_) {
    Forget();
  }
  buffer_.clear();
}

}  // namespace qel::archivers
