#include "archivers/temporaries.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <set>

#include "archivers/file_io.h"
#include "fileutil/own_names.h"
#include "platform/path_text.h"
#include "platform/startup.h"

namespace qel::archivers {
namespace {

constexpr int kNamesPerStem = 999;

// The known temporaries. Workers create files while the end runs beside
// them, so the end waits for the creations under way before it deletes,
// and none begins after it.
struct Known {
  std::mutex lock;
  std::condition_variable idle;
  std::set<std::string> paths;
  int creating = 0;
  bool ended = false;
};

// A creation under way, counted until it is over, however it ends.
class Creating {
 public:
  explicit Creating(Known& known) : known_(known) {}
  ~Creating() {
    {
      std::lock_guard hold(known_.lock);
      --known_.creating;
    }
    known_.idle.notify_all();
  }
  Creating(const Creating&) = delete;
  Creating& operator=(const Creating&) = delete;

 private:
  Known& known_;
};

void DeleteKnown();

Known& TheKnown() {
  static Known& known = *new Known;  // never destroyed: the end may come late
  static std::once_flag handlerAdded;
  std::call_once(handlerAdded, [] { dos::AddExitHandler(DeleteKnown); });
  return known;
}

void DeleteKnown() {
  Known& known = TheKnown();
  std::set<std::string> paths;
  {
    std::unique_lock hold(known.lock);
    known.ended = true;
    known.idle.wait(hold, [&] { return known.creating == 0; });
    paths.swap(known.paths);
  }
  // Read-only ones too: an extracted file gets its attributes before its name.
  for (const std::string& path : paths) DeleteFile(dos::DosPath(path));
}

std::size_t RunStem() {
  static const std::size_t run = std::random_device()();
  return run;
}

}  // namespace

std::string UniqueName(std::string_view directory, std::size_t tag) {
  for (int n = 1; n <= kNamesPerStem; ++n) {
    std::string path = dos::JoinPath(directory, TemporaryName(RunStem() + tag, n));
    dos::DosPath dosPath;
    if (!dos::ToDosPath(path, dosPath)) return {};
    dos::ErrorCode error = dos::Files().GetAttributes(dosPath).error;
    if (error == dos::kFileNotFound) return path;
    if (error != dos::kNoError) return {};  // the directory itself is not there
  }
  return {};
}

dos::DosResult<dos::FileHandle> CreateTemporary(std::string_view directory, std::size_t tag,
                                                std::string& path) {
  using Result = dos::DosResult<dos::FileHandle>;
  // Taken first: the program's thread may stop for an end here, before it
  // counts as creating.
  dos::FileSystem& files = dos::Files();
  Known& known = TheKnown();
  for (int n = 1; n <= kNamesPerStem; ++n) {
    path = dos::JoinPath(directory, TemporaryName(RunStem() + tag, n));
    dos::DosPath dosPath;
    if (!dos::ToDosPath(path, dosPath)) return Result::Failure(dos::kPathNotFound);
    {
      std::lock_guard hold(known.lock);
      if (known.ended) return Result::Failure(dos::kAccessDenied);
      ++known.creating;
    }
    Creating under(known);
    Result created = files.CreateNew(dosPath, dos::kNormalFile);
    if (created.ok()) {
      std::lock_guard hold(known.lock);
      known.paths.insert(path);
    }
    if (created.error != dos::kFileExists) return created;
  }
  return Result::Failure(dos::kFileExists);
}

void DeleteAtExit(const std::string& path) {
  Known& known = TheKnown();
  std::lock_guard hold(known.lock);
  known.paths.insert(path);
}

void ForgetAtExit(const std::string& path) {
  Known& known = TheKnown();
  std::lock_guard hold(known.lock);
  known.paths.erase(path);
}

}  // namespace qel::archivers
