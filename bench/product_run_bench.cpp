// A whole product run of QEL beside the same work done by hand with Info-ZIP.
//
//   cmake -S . -B build && cmake --build build
//   build/bench/product_run_bench [runs]
//
// Makes, in a fresh temporary folder, a product of 20,000 small files in 200
// directories, packs it with a first run, then times whole runs of QEL
// (kind ZIP, CreateNew, no backup, a main program that does nothing). The
// archivers and the main program are started through a shim that writes
// down how long each took, so that the time of QEL's own steps (everything
// but its children) is the run's time less theirs. Beside them, on the same
// tree: `unzip -q`, `zip -q -r -m` and `rm -rf`. Prints the best of `runs`
// (default 3) and each figure against its target: the whole run within 1.3
// times unzip + zip + rm, QEL's own steps within 3 times rm alone. Needs zip
// and unzip; not run as a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 200;
constexpr int kFilesPerDirectory = 100;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Seconds a shell command took; the benchmark stops when it fails.
double Timed(const std::string& command) {
  auto start = Clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    std::exit(1);
  }
  return seconds;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class Bench {
 public:
  explicit Bench(const fs::path& bin) : bin_(bin) {
    std::random_device random;
    fs::path base = fs::exists("/var/tmp") ? fs::path("/var/tmp") : fs::temp_directory_path();
    root_ = base / ("qel-product-bench-" + std::to_string(random()));
    for (const char* folder : {"PROD", "ARC", "TEMP", "BIN"})
      fs::create_directories(root_ / folder);
    WriteShim("PKZIP.EXE", bin_ / "PKZIP.EXE");
    WriteShim("PKUNZIP.EXE", bin_ / "PKUNZIP.EXE");
    WriteShim("MAIN.EXE", "/bin/true");
    Write(root_ / "QEL.INI",
          "[Common]\r\nUseArchiver=ZIP\r\nTemporaryArchiveDir=C:\\TEMP\r\n"
          "SwapDirectory=C:\\TEMP\r\nPKZIPPath=C:\\BIN\\PKZIP.EXE\r\n"
          "PKUNZIPPath=C:\\BIN\\PKUNZIP.EXE\r\n[Advanced]\r\nCreateNew=Yes\r\n"
          "RestoreScreen=No\r\n[EDITOR-Common]\r\nProductDirectory=C:\\PROD\r\n"
          "ProductArchiveDirectory=C:\\ARC\r\nProductMainProgram=C:\\BIN\\MAIN.EXE\r\n");
  }
  ~Bench() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void MakeProduct() {
    for (int d = 0; d < kDirectories; ++d)
      for (int f = 0; f < kFilesPerDirectory; ++f)
        Write(root_ / "PROD" / ("DIR" + std::to_string(d)) / ("FILE" + std::to_string(f) + ".TXT"),
              "File " + std::to_string(f) + " of directory " + std::to_string(d) + ".\r\n");
    Qel("EDITOR /QELFIRSTTIME");
  }

  struct Run {
    double total = 0, children = 0;
  };

  Run WholeRun() {
    fs::remove(ShimLog());
    Run run;
    run.total = Qel("EDITOR");
    std::ifstream log(ShimLog());
    long long start, end;  // nanoseconds
    while (log >> start >> end) run.children += static_cast<double>(end - start) / 1e9;
    return run;
  }

  struct ByHand {
    double unzip = 0, zip = 0, rm = 0;
  };

  // The same work with Info-ZIP on the same archive and tree.
  ByHand Reference() {
    fs::path tree = root_ / "REF", copy = root_ / "REF.ZIP";
    fs::remove_all(tree);
    fs::remove(copy);
    fs::create_directories(tree);
    ByHand figures;
    std::string archive = Quoted((root_ / "ARC" / "EDITOR.ZIP").string());
    figures.unzip = Timed("cd " + Quoted(tree.string()) + " && unzip -q " + archive);
    figures.zip =
        Timed("cd " + Quoted(tree.string()) + " && zip -q -r -m " + Quoted(copy.string()) + " .");
    Timed("cd " + Quoted(tree.string()) + " && unzip -q " + archive);
    figures.rm = Timed("rm -rf " + Quoted(tree.string()));
    return figures;
  }

 private:
  fs::path ShimLog() const { return root_ / "children.log"; }

  // A program that runs `real` with its arguments and writes down when it
  // started and ended.
  void WriteShim(const std::string& name, const fs::path& real) {
    fs::path shim = root_ / "BIN" / name;
    Write(shim, "#!/bin/sh\nstart=$(date +%s%N)\n" + Quoted(real.string()) +
                    " \"$@\" >/dev/null\nstatus=$?\necho \"$start $(date +%s%N)\" >> " +
                    Quoted(ShimLog().string()) + "\nexit $status\n");
    fs::permissions(shim, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }

  double Qel(const std::string& arguments) {
    return Timed("cd " + Quoted(root_.string()) + " && QELDRIVES=C=" + Quoted(root_.string()) +
                 " " + Quoted((bin_ / "QEL").string()) + " " + arguments +
                 " </dev/null >/dev/null");
  }

  fs::path bin_, root_;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  fs::path bin = QEL_PROGRAMS_DIR;
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0) {
    std::fprintf(stderr, "product_run_bench needs zip and unzip\n");
    return 1;
  }
  Bench bench(bin);
  std::printf("A product of %d files in %d directories, kind ZIP; best of %d runs\n",
              kDirectories * kFilesPerDirectory, kDirectories, runs);
  bench.MakeProduct();
  Bench::Run best{1e9, 0};
  Bench::ByHand hand{1e9, 1e9, 1e9};
  for (int i = 0; i < runs; ++i) {
    Bench::Run run = bench.WholeRun();
    if (run.total < best.total) best = run;
    Bench::ByHand reference = bench.Reference();
    hand.unzip = std::min(hand.unzip, reference.unzip);
    hand.zip = std::min(hand.zip, reference.zip);
    hand.rm = std::min(hand.rm, reference.rm);
  }
  double own = best.total - best.children;
  double byHand = hand.unzip + hand.zip + hand.rm;
  std::printf("  QEL, whole run            %7.3f s\n", best.total);
  std::printf("    archivers, main program %7.3f s\n", best.children);
  std::printf("    QEL's own steps         %7.3f s\n", own);
  std::printf("  unzip -q                  %7.3f s\n", hand.unzip);
  std::printf("  zip -q -r -m              %7.3f s\n", hand.zip);
  std::printf("  rm -rf                    %7.3f s\n", hand.rm);
  std::printf("  whole run / by hand       %7.2f   (target 1.30)\n", best.total / byHand);
  std::printf("  own steps / rm -rf        %7.2f   (target 3.00)\n", own / hand.rm);
  return 0;
}
