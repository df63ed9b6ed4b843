// Listing speed of the archive directory reader beside the real tools.
//
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target archive_bench
//   build/bench/archive_bench
//
// Makes, in a fresh temporary folder, a ZIP of 100,000 entries with zip and
// an ARJ and an LZH of 20,000 with arj and lha, then lists each through
// ArcOpen/ArcNextEntry (entries per second in the "entries/s" column) and
// times `unzip -Z1`, `arj l` and `lhasa l` on the same files. Needs zip,
// unzip, arj, jlha-utils and lhasa; not run as a test.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "archive/arc_reader.h"
#include "platform/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kZipEntries = 100000;
constexpr int kArjLzhEntries = 20000;
constexpr int kFilesPerFolder = 1000;

struct Workspace {
  fs::path root;
  ~Workspace() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
};

Workspace& Work() {
  static Workspace work;
  return work;
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "archive_bench: failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// A tree of `files` small files in folders of 1,000, below root/name.
void MakeTree(const std::string& name, int files) {
  std::string command = "cd '" + Work().root.string() + "' && mkdir " + name + " && cd " + name +
                        " && for d in $(seq 0 " + std::to_string(files / kFilesPerFolder - 1) +
                        "); do mkdir d$d && (cd d$d && for f in $(seq 0 " +
                        std::to_string(kFilesPerFolder - 1) +
                        "); do echo $d.$f > f$f.txt; done); done";
  Shell(command);
}

void MakeArchives() {
  std::random_device random;
  Work().root = fs::temp_directory_path() / ("qel-archive-bench-" + std::to_string(random()));
  fs::create_directory(Work().root);
  std::fprintf(stderr, "archive_bench: making the archives in %s\n", Work().root.c_str());
  MakeTree("big", kZipEntries);
  MakeTree("small", kArjLzhEntries);
  std::string root = "cd '" + Work().root.string() + "'";
  Shell(root + "/big && zip -q -r ../big.zip d*");
  Shell(root + "/small && arj a -r -y ../small.arj '*' > /dev/null");
  Shell(root + "/small && lha a ../small.lzh d* > /dev/null");
}

void ListArchive(benchmark::State& state, const char* name) {
  std::string path = std::string("C:\\") + name;
  int64_t entries = 0;
  for (auto _ : state) {
    if (!qel::ArcOpen(path)) {
      state.SkipWithError("ArcOpen failed");
      return;
    }
    qel::ArcEntry entry;
    while (qel::ArcNextEntry(entry)) ++entries;
    qel::ArcClose();
  }
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
  state.counters["entries"] = static_cast<double>(entries / state.iterations());
}

void RunTool(benchmark::State& state, const char* command) {
  std::string line = "cd '" + Work().root.string() + "' && " + command + " > /dev/null";
  for (auto _ : state) Shell(line);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeArchives();
  dos::HostSettings settings;
  settings.environment = {"QELDRIVES=C=" + Work().root.string()};
  settings.currentDirectory = Work().root.string();
  settings.programDirectory = Work().root.string();
  std::string error = dos::ConfigurePlatform(settings);
  if (!error.empty()) {
    std::fprintf(stderr, "archive_bench: %s\n", error.c_str());
    return 1;
  }
  qel::ArcReaderInit();

  benchmark::RegisterBenchmark("ArcOpen/ZIP 100000 (local and central)", ListArchive, "BIG.ZIP")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("unzip -Z1 ZIP 100000", RunTool, "unzip -Z1 big.zip")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ArcOpen/ARJ 20000", ListArchive, "SMALL.ARJ")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("arj l ARJ 20000", RunTool, "arj l small.arj")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ArcOpen/LZH 20000", ListArchive, "SMALL.LZH")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lhasa l LZH 20000", RunTool, "lhasa l small.lzh")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
