// Packing, unpacking and deleting beside the real tools, for every kind.
//
//   cmake -S . -B build && cmake --build build
//   build/bench/archiver_bench [--runs N] [--dir FOLDER] [--trees small,large,flat16k,flat70k]
//                            [--kinds ZIP,ARJ,LZH,SQZ,HYP] [--programs DIR]
//
// Makes its trees in a fresh folder on the file system that holds the build
// (or below FOLDER; see bench_disk.h): "small", 20,000 small files in 200
// folders; "large", 20 files of 5 MB (text with some binary stretches, from
// a fixed seed); "flat16k" and "flat70k", 16,000 and 70,000 small files in
// one folder. Each tree is packed by each kind's programs (ours run from
// the build's bin folder, or DIR, as QEL runs them: DOS paths through QELDRIVES) and
// by each real tool installed beside them; then every unpacker unpacks the
// archive our packer made into an empty folder, which `rm -rf` deletes. The
// programs run side by side, one after the other in every run; each figure
// is the median of the runs (default 3, all trees; name fewer with
// --trees), printed with the file system's type and mount options, and
// last the targets with the figures that judge them. Not run as a
// test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_disk.h"

namespace {

using qelbench::fs::path;
namespace fs = qelbench::fs;

// A program that packs or unpacks a kind; {A} is the archive, a DOS path
// for ours and a host path for the others.
struct Program {
  const char* name;
  const char* needs;   // the host program that must be installed; null: ours
  const char* pack;    // run in the tree; null: it does not pack
  const char* unpack;  // run in an empty folder; null: it does not unpack
};

struct Kind {
  const char* name;
  const char* extension;
  std::vector<Program> programs;  // ours first
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"ZIP",
       "ZIP",
       {{"PKZIP/PKUNZIP", nullptr, "PKZIP.EXE -p -r -wHSR {A} '*.*'", "PKUNZIP.EXE -d {A}"},
        {"zip/unzip", "zip", "zip -q -r {A} .", "unzip -q {A}"},
        {"7zz", "7zz", "7zz a -tzip -bd {A} .", "7zz x -bd {A}"},
        {"bsdtar", "bsdtar", "bsdtar -a -cf {A} .", "bsdtar -xf {A}"}}},
      // ARJ.EXE's update builds a new archive without moving; arj at its
      // default method too.
      {"ARJ",
       "ARJ",
       {{"ARJ.EXE", nullptr, "ARJ.EXE u -+ -a -y -r {A} '*.*'", "ARJ.EXE x -+ -y -a {A}"},
        {"arj", "arj", "arj a {A} -y -r '*.*'", "arj x {A} -y"}}},
      {"LZH",
       "LZH",
       {{"LHA.EXE", nullptr, "LHA.EXE u /r+ /x+ /a+ /m+ {A} '*.*'", "LHA.EXE x /m+ {A}"},
        {"lhasa", "lhasa", nullptr, "lhasa x {A}"},
        {"jlha", "jlha", "jlha a {A} .", "jlha x {A}"}}},
      {"SQZ", "SQZ", {{"SQZ.EXE", nullptr, "SQZ.EXE a {A} /s /p0 '*.*'", "SQZ.EXE x -o0 {A}"}}},
      {"HYP",
       "HYP",
       {{"HYPER.EXE", nullptr, "HYPER.EXE -u -r -p {A} '*.*'", "HYPER.EXE -x -r -p {A}"}}},
  };
  return kinds;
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
  std::string Small() { return Make(100 + random_() % 4000, 0); }

 private:
  std::mt19937 random_;
  std::vector<std::string> words_;
};

void Write(const path& file, const std::string& data) {
  std::ofstream(file, std::ios::binary) << data;
}

std::string Numbered(const char* stem, int number, int digits, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%0*d%s", stem, digits, number, extension);
  return name;
}

// Makes the tree; the number of files in it.
int MakeTree(const std::string& tree, const path& folder) {
  Filler filler;
  fs::create_directories(folder);
  if (tree == "small") {
    for (int d = 0; d < 200; ++d) {
      path sub = folder / Numbered("D", d, 3, "");
      fs::create_directories(sub);
      for (int f = 0; f < 100; ++f) Write(sub / Numbered("F", f, 2, ".TXT"), filler.Small());
    }
    return 20000;
  }
  if (tree == "large") {
    for (int f = 0; f < 20; ++f)
      Write(folder / Numbered("PART", f, 2, ".DAT"), filler.Make(5 << 20, 10));
    return 20;
  }
  int files = tree == "flat16k" ? 16000 : 70000;
  for (int f = 0; f < files; ++f) Write(folder / Numbered("F", f, 5, ".TXT"), filler.Small());
  return files;
}

int CountFiles(const path& folder) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files += entry.is_regular_file() ? 1 : 0;
  return files;
}

std::string Expand(std::string command, const std::string& archive) {
  std::size_t at = command.find("{A}");
  if (at != std::string::npos) command.replace(at, 3, archive);
  return command;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream words(list);
  for (std::string part; std::getline(words, part, ',');) parts.push_back(part);
  return parts;
}

struct Figures {
  std::vector<double> pack, unpack, remove;
  uintmax_t size = 0;
  bool complete = true;  // every unpacking gave every file
};

class Bench {
 public:
  Bench(const qelbench::Workspace& work, int runs, const std::string& bin)
      : work_(work), runs_(runs) {
    ours_ = "PATH=" + qelbench::Quoted(bin) +
            ":\"$PATH\" QELDRIVES=" + qelbench::Quoted("C=" + work_.root().string()) + " ";
  }

  void Measure(const std::string& tree, const Kind& kind) {
    path folder = work_.root() / tree;
    if (!fs::exists(folder)) {
      std::fprintf(stderr, "archiver_bench: making the tree %s\n", tree.c_str());
      files_[tree] = MakeTree(tree, folder);
    }
    std::vector<const Program*> programs;
    for (const Program& program : kind.programs)
      if (!program.needs || Installed(program.needs)) programs.push_back(&program);
    std::vector<Figures> figures(programs.size());
    fs::create_directories(work_.root() / "OUT");
    for (int run = 0; run < runs_; ++run) {
      for (std::size_t p = 0; p < programs.size(); ++p)
        if (programs[p]->pack) Pack(tree, kind, *programs[p], p == 0, figures[p]);
      for (std::size_t p = 0; p < programs.size(); ++p)
        if (programs[p]->unpack) Unpack(tree, kind, *programs[p], p == 0, figures[p]);
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
      Print(tree, kind.name, programs[p]->name, figures[p]);
      results_[{tree, programs[p]->name}] = figures[p];
    }
    for (std::size_t p = 1; p < programs.size(); ++p)
      PrintRatio(tree, kind.name, figures[0], *programs[p], figures[p]);
    fs::remove(OurArchive(tree, kind));
  }

  // The targets, judged by the figures measured.
  void Targets() const {
    std::printf("\ntargets (medians of %d runs, %s)\n", runs_, work_.fileSystem().c_str());
    Ratio("PKUNZIP / unzip -q, 20,000 small files", "small", "PKZIP/PKUNZIP", "zip/unzip",
          &Figures::unpack, 1.0);
    Ratio("PKUNZIP / unzip -q, 16,000 files in one folder", "flat16k", "PKZIP/PKUNZIP", "zip/unzip",
          &Figures::unpack, 1.0);
    Ratio("LHA.EXE / lhasa x, small files", "small", "LHA.EXE", "lhasa", &Figures::unpack, 1.0);
    Ratio("ARJ.EXE / arj x, small files", "small", "ARJ.EXE", "arj", &Figures::unpack, 1.0);
    Ratio("deleting what PKUNZIP / unzip wrote, small files", "small", "PKZIP/PKUNZIP", "zip/unzip",
          &Figures::remove, 1.2);
    Ratio("PKUNZIP / unzip -q, 70,000 files in one folder", "flat70k", "PKZIP/PKUNZIP", "zip/unzip",
          &Figures::unpack, 2.0);
    for (const Kind& kind : Kinds()) {
      auto it = results_.find({"flat70k", kind.programs[0].name});
      if (it == results_.end()) continue;
      std::printf("  %-52s %s, %.3f s\n",
                  (std::string(kind.name) + ": 70,000 files in one folder unpack").c_str(),
                  it->second.complete ? "yes" : "NO", qelbench::Median(it->second.unpack));
    }
  }

 private:
  static bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " > /dev/null").c_str()) == 0;
  }

  path OurArchive(const std::string& tree, const Kind& kind) const {
    return work_.root() / "OUT" / (Upper(tree) + "." + kind.extension);
  }

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::string ArchiveArgument(const std::string& tree, const Kind& kind, bool ours) const {
    if (ours) return "'C:\\OUT\\" + Upper(tree) + "." + kind.extension + "'";
    return qelbench::Quoted(OurArchive(tree, kind).string());
  }

  void Pack(const std::string& tree, const Kind& kind, const Program& program, bool ours,
            Figures& figures) {
    path archive =
        ours ? OurArchive(tree, kind) : work_.root() / "OUT" / ("peer." + Lower(kind.extension));
    fs::remove(archive);
    std::string named =
        ours ? ArchiveArgument(tree, kind, true) : qelbench::Quoted(archive.string());
    std::string command = "cd " + qelbench::Quoted((work_.root() / tree).string()) + " && " +
                          (ours ? ours_ : "") + Expand(program.pack, named) + " > /dev/null 2>&1";
    figures.pack.push_back(qelbench::Timed(command));
    figures.size = fs::file_size(archive);
    if (!ours) fs::remove(archive);
  }

  void Unpack(const std::string& tree, const Kind& kind, const Program& program, bool ours,
              Figures& figures) {
    path into = work_.root() / "UNPACKED";
    fs::remove_all(into);
    fs::create_directories(into);
    std::string command = "cd " + qelbench::Quoted(into.string()) + " && " + (ours ? ours_ : "") +
                          Expand(program.unpack, ArchiveArgument(tree, kind, ours)) +
                          " > /dev/null 2>&1";
    figures.unpack.push_back(qelbench::Timed(command));
    if (CountFiles(into) != files_[tree]) figures.complete = false;
    figures.remove.push_back(qelbench::Timed("rm -rf " + qelbench::Quoted(into.string())));
  }

  void Print(const std::string& tree, const char* kind, const char* program,
             const Figures& f) const {
    auto figure = [](const std::vector<double>& values) {
      char text[16];
      if (values.empty()) return std::string("        -");
      std::snprintf(text, sizeof text, "%9.3f", qelbench::Median(values));
      return std::string(text);
    };
    std::printf("%-8s %-4s %-20s %s %13ju %s %s%s  %s\n", tree.c_str(), kind, program,
                figure(f.pack).c_str(), f.size, figure(f.unpack).c_str(), figure(f.remove).c_str(),
                f.complete ? " " : "!", work_.fileSystem().c_str());
  }

  void PrintRatio(const std::string& tree, const char* kind, const Figures& ours,
                  const Program& peer, const Figures& theirs) const {
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
      char text[16];
      if (a.empty() || b.empty()) return std::string("        -");
      std::snprintf(text, sizeof text, "%8.2fx", qelbench::Median(a) / qelbench::Median(b));
      return std::string(text);
    };
    char size[16] = "            -";
    if (!theirs.pack.empty())
      std::snprintf(size, sizeof size, "%+12.2f%%",
                    100.0 * (static_cast<double>(ours.size) / theirs.size - 1));
    std::printf("%-8s %-4s %-20s %s %13s %s %s   %s\n", tree.c_str(), kind,
                ("  ours / " + std::string(peer.name)).c_str(),
                ratio(ours.pack, theirs.pack).c_str(), size,
                ratio(ours.unpack, theirs.unpack).c_str(),
                ratio(ours.remove, theirs.remove).c_str(), work_.fileSystem().c_str());
  }

  void Ratio(const char* what, const std::string& tree, const char* ours, const char* peer,
             std::vector<double> Figures::*figure, double target) const {
    auto a = results_.find({tree, ours}), b = results_.find({tree, peer});
    if (a == results_.end() || b == results_.end()) return;
    double ratio = qelbench::Median(a->second.*figure) / qelbench::Median(b->second.*figure);
    std::printf("  %-52s %6.2f  (target %.1f)%s\n", what, ratio, target,
                ratio <= target ? "" : "  missed");
  }

  const qelbench::Workspace& work_;
  int runs_;
  std::string ours_;  // the environment our programs run in
  std::map<std::string, int> files_;
  std::map<std::pair<std::string, std::string>, Figures> results_;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
  qelbench::Workspace work(argc, argv, "qel-archiver-bench");
  int runs = std::max(1, std::atoi(qelbench::TakeOption(argc, argv, "runs", "3").c_str()));
  std::vector<std::string> trees =
      Split(qelbench::TakeOption(argc, argv, "trees", "small,large,flat16k,flat70k"));
  std::vector<std::string> kinds =
      Split(qelbench::TakeOption(argc, argv, "kinds", "ZIP,ARJ,LZH,SQZ,HYP"));
  std::string programs = qelbench::TakeOption(argc, argv, "programs", QEL_PROGRAMS_DIR);
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));  // the old form: archiver_bench RUNS

  std::printf("%-8s %-4s %-20s %9s %13s %9s %9s   %s\n", "tree", "kind", "program", "pack s",
              "archive bytes", "unpack s", "delete s", "file system");
  Bench bench(work, runs, programs);
  for (const std::string& tree : trees)
    for (const Kind& kind : Kinds())
      if (std::find(kinds.begin(), kinds.end(), kind.name) != kinds.end())
        bench.Measure(tree, kind);
  bench.Targets();
  return 0;
}
