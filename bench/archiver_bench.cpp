// Packing and unpacking speed of our archivers beside the real tools.
//
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
//   build/bench/archiver_bench [runs]
//
// Makes, in a fresh temporary folder, a tree of 20,000 small files in 200
// directories and a tree of 20 files of 5 MB each (text with some binary
// stretches, made from a fixed seed), then packs and unpacks each tree with
// every kind's programs (run from the build's bin folder, as QEL runs them:
// DOS paths through QELDRIVES) and with the real tool beside them, and
// prints the best time of `runs` (default 3) and the archive's size, side
// by side. A kind whose real tool is not installed shows only our figures.
// Not run as a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One kind: our programs and the real tool, each as shell commands run in
// the tree (packing) or in an empty folder (unpacking). {A} is the archive:
// a DOS path for ours, a host path for the tool.
struct Kind {
  const char* name;
  const char* extension;
  const char* ourPack;
  const char* ourUnpack;
  const char* tool;  // the program that must be installed for the next two
  const char* toolPack;
  const char* toolUnpack;
};

const Kind kKinds[] = {
    {"ZIP", "ZIP", "PKZIP.EXE -p -r -wHSR {A} *.*", "PKUNZIP.EXE -d {A}", "zip", "zip -q -r {A} .",
     "unzip -q {A}"},
    // ARJ.EXE's update builds a new archive without moving; arj at its
    // default method too.
    {"ARJ", "ARJ", "ARJ.EXE u -+ -a -y -r {A} '*.*'", "ARJ.EXE x -+ -y -a {A}", "arj",
     "arj a {A} -y -r '*.*'", "arj x {A} -y"},
    {"LZH", "LZH", "LHA.EXE u /r+ /x+ /a+ /m+ {A} *.*", "LHA.EXE x /m+ {A}", "jlha", "jlha a {A} .",
     "jlha x {A}"},
};

struct Figures {
  double pack = 0, unpack = 0;
  uintmax_t size = 0;
};

fs::path Root() {
  static const fs::path root = [] {
    std::random_device random;
    fs::path base = fs::exists("/var/tmp") ? fs::path("/var/tmp") : fs::temp_directory_path();
    fs::path path = base / ("qel-archiver-bench-" + std::to_string(random()));
    fs::create_directories(path);
    return path;
  }();
  return root;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Text from a fixed vocabulary, with blocks of random bytes among it.
class Filler {
 public:
  Filler() : random_(20240601) {
    for (int i = 0; i < 4000; ++i) {
      std::string word;
      int length = 2 + static_cast<int>(random_() % 9);
      for (int k = 0; k < length; ++k) word += static_cast<char>('a' + random_() % 26);
      words_.push_back(word);
    }
  }
  // Text, with one block of 4 KiB in `binaryPercent` random.
  std::string Make(std::size_t size, int binaryPercent) {
    std::string out;
    out.reserve(size + 4096);
    while (out.size() < size) {
      std::size_t block = out.size() + 4096;
      if (static_cast<int>(random_() % 100) < binaryPercent) {
        while (out.size() < block) out += static_cast<char>(random_());
        continue;
      }
      while (out.size() < block) {
        out += words_[random_() % words_.size()];
        out += random_() % 12 == 0 ? '\n' : ' ';
      }
    }
    out.resize(size);
    return out;
  }
  uint32_t Next() { return random_(); }

 private:
  std::mt19937 random_;
  std::vector<std::string> words_;
};

void Write(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

void MakeTrees() {
  Filler filler;
  for (int d = 0; d < 200; ++d) {
    fs::path folder = Root() / "small" / ("dir" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < 100; ++f)
      Write(folder / ("file" + std::to_string(f) + ".txt"),
            filler.Make(100 + filler.Next() % 4000, 0));
  }
  fs::create_directories(Root() / "large");
  for (int f = 0; f < 20; ++f)
    Write(Root() / "large" / ("part" + std::to_string(f) + ".dat"), filler.Make(5 << 20, 10));
}

std::string& Environment() {
  static std::string environment;
  return environment;
}

std::string Expand(std::string command, const std::string& archive) {
  std::size_t at = command.find("{A}");
  if (at != std::string::npos) command.replace(at, 3, archive);
  return command;
}

// Runs the command in the folder `runs` times, a fresh `clean` folder
// each time; the best time in seconds.
double Best(const std::string& command, const fs::path& folder, const fs::path& clean, int runs,
            const fs::path& archive) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    if (!clean.empty()) {
      fs::remove_all(clean);
      fs::create_directories(clean);
    } else {
      fs::remove(archive);
    }
    std::string line =
        "cd " + Quoted(folder.string()) + " && " + Environment() + command + " > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(line.c_str()) != 0) {
      std::fprintf(stderr, "archiver_bench: failed: %s\n", line.c_str());
      std::exit(1);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

Figures Measure(const std::string& tree, const std::string& pack, const std::string& unpack,
                const std::string& archiveName, bool dosPaths, int runs) {
  fs::path archive = Root() / "out" / archiveName;
  fs::create_directories(Root() / "out");
  std::string named = dosPaths ? "'C:\\OUT\\" + archiveName + "'" : Quoted(archive.string());
  Figures figures;
  figures.pack = Best(Expand(pack, named), Root() / tree, {}, runs, archive);
  figures.size = fs::file_size(archive);
  fs::path unpacked = Root() / "unpacked";
  figures.unpack = Best(Expand(unpack, named), unpacked, unpacked, runs, archive);
  fs::remove(archive);
  return figures;
}

void PrintRow(const char* tree, const char* program, const Figures& f) {
  std::printf("%-6s %-22s %9.3f %13ju %9.3f\n", tree, program, f.pack, f.size, f.unpack);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Our programs from the build's bin folder, on drive C: over the work folder.
  Environment() = "PATH=" + Quoted(QEL_PROGRAMS_DIR) +
                  ":\"$PATH\" QELDRIVES=" + Quoted("C=" + Root().string()) + " ";
  std::fprintf(stderr, "archiver_bench: making the trees in %s\n", Root().c_str());
  MakeTrees();

  std::printf("%-6s %-22s %9s %13s %9s\n", "tree", "program", "pack s", "archive bytes",
              "unpack s");
  for (const char* tree : {"small", "large"}) {
    for (const Kind& kind : kKinds) {
      std::string archive = std::string(tree) + "." + kind.extension;
      Figures ours = Measure(tree, kind.ourPack, kind.ourUnpack, archive, true, runs);
      PrintRow(tree, (std::string(kind.name) + " (ours)").c_str(), ours);
      std::string probe = std::string("command -v ") + kind.tool + " > /dev/null";
      if (std::system(probe.c_str()) != 0) continue;
      Figures tool = Measure(tree, kind.toolPack, kind.toolUnpack, archive, false, runs);
      PrintRow(tree, (std::string(kind.name) + " (" + kind.tool + ")").c_str(), tool);
      std::printf("%-6s %-22s %8.2fx %+12.2f%% %8.2fx\n", tree, "  ours / tool",
                  ours.pack / tool.pack, 100.0 * (static_cast<double>(ours.size) / tool.size - 1),
                  ours.unpack / tool.unpack);
    }
  }
  fs::remove_all(Root());
  return 0;
}
