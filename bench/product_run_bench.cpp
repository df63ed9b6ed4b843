// Whole product runs of QEL beside the same work done by hand with Info-ZIP,
// and one big member packed by PKZIP beside zip, on all cores and on two.
//
//   cmake -S . -B build && cmake --build build
//   build/bench/product_run_bench [--runs N] [--dir FOLDER] [--programs DIR[,DIR]]
//                                 [--sizes 1000,20000,100000] [--app 1|0] [--flat N]
//                                 [--big MIB] [--cpus all,0-1]
//
// Makes, in a fresh folder on the file system that holds the build (or below
// FOLDER; see bench_disk.h), a product of each size (small files, 100 to a
// directory; `--flat N` adds one of N files in one directory) and an
// application tree of 1,400 files of mixed sizes and kinds in 60
// directories (`--app 0`: none), packs each with a first run, then times
// whole runs of QEL (kind ZIP, CreateNew, no backup) of two kinds: one whose
// main program changes the product (it writes one small file), which is
// packed back, and one whose main program does nothing, whose product is
// not packed again. QEL and its archivers come from the build's bin folder,
// or from each DIR of `--programs` in turn within every round (an older
// build beside this one: their figures side by side). Each run is timed
// twice: as it is, for its wall-clock and CPU time (of QEL and all it
// starts), and with the archivers and the main program started through a
// small program (child_timer) that writes down how long each took, so that
// QEL's own time (everything but its children) is the run's time less
// theirs. Beside them, the same work by hand on the same archive and tree:
// `unzip -q`, `zip -q -r -m` and `rm -rf` for a run packed back (targets
// 0.6x and, in CPU time, 1.5x), `unzip -q`, the main program and `rm -rf`
// for a run that changed nothing (target 0.4x). Then one member of MIB MiB
// (default 1024; 0 for none: text with some binary stretches) packed by
// PKZIP and by `zip -q`. Every figure is measured on all cores and under
// `taskset -c 0,1` (`--cpus` names the sets; "all" is no taskset), in
// paired rounds, one after the other in each, and printed as the median of
// `runs` (default 3) with the file system's type and mount options, and the
// machine's load before and after. Then the cost of a DOS main program:
// whole runs of a one-file product whose main program is a host program,
// and of the same with a DOS .COM that DOSBox runs (headless), beside
// DOSBox run by hand on the same program: target, the DOS run costs no
// more than DOSBox's own start beyond the host run. Needs zip, unzip and
// taskset, and dosbox for the last; not run as a test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_disk.h"

namespace {

namespace fs = qelbench::fs;
using qelbench::Cost;
using qelbench::Median;
using qelbench::Quoted;
using qelbench::Timed;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream words(list);
  for (std::string part; std::getline(words, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The prefix that runs a command on a set of processors ("all": none).
std::string On(const std::string& cpus) {
  return cpus == "all" ? std::string() : "taskset -c " + cpus + " ";
}

Cost operator+(Cost a, Cost b) { return {a.wall + b.wall, a.cpu + b.cpu}; }

// The load averages of the machine now.
std::string Load() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  file >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

// The shape of a product's tree.
struct Tree {
  int files = 0;
  bool flat = false;         // all in one directory
  bool application = false;  // 1,400 files of mixed sizes in 60 directories
};

// A machine with one product: C: is `root`. Its main program writes one
// file of the product while the file CHANGE is there, and nothing else.
class Product {
 public:
  Product(const std::vector<fs::path>& bins, const fs::path& root, Tree tree)
      : bins_(bins), root_(root) {
    for (const char* folder : {"PROD", "ARC", "TEMP", "BIN"})
      fs::create_directories(root_ / folder);
    for (std::size_t set = 0; set < bins_.size(); ++set) {
      WriteShim(Set(set) / "SHIMPKZIP.EXE", bins_[set] / "PKZIP.EXE");
      WriteShim(Set(set) / "SHIMPKUNZIP.EXE", bins_[set] / "PKUNZIP.EXE");
    }
    Write(root_ / "BIN" / "MAIN.EXE",
          "#!/bin/sh\n[ -f " + Quoted((root_ / "CHANGE").string()) + " ] && date +%s%N > " +
              Quoted((root_ / "PROD" / "CHANGED.TXT").string()) + "\nexit 0\n");
    fs::permissions(root_ / "BIN" / "MAIN.EXE", fs::perms::owner_all);
    WriteShim(root_ / "BIN" / "SHIMMAIN.EXE", root_ / "BIN" / "MAIN.EXE");
    files_ = tree.application ? MakeApplication() : MakeSmallFiles(tree.files, tree.flat);
    Ini(0, false);
    Qel(0, "EDITOR /QELFIRSTTIME", "all");
  }

  int files() const { return files_; }

  struct Run {
    Cost cost;  // as it is
    Cost own;   // QEL's own: the shimmed run less its children
  };

  // A whole run of the programs of set `set`, whose main program changes
  // the product or not.
  Run WholeRun(std::size_t set, bool change, const std::string& cpus) {
    if (change)
      Write(root_ / "CHANGE", "");
    else
      fs::remove(root_ / "CHANGE");
    Run run;
    Ini(set, false);
    run.cost = Qel(set, "EDITOR", cpus);
    Ini(set, true);
    fs::remove(ShimLog());
    Cost total = Qel(set, "EDITOR", cpus), children;
    std::ifstream log(ShimLog());
    long long start, end, cpu;  // nanoseconds
    while (log >> start >> end >> cpu) {
      children.wall += static_cast<double>(end - start) / 1e9;
      children.cpu += static_cast<double>(cpu) / 1e9;
    }
    run.own = {total.wall - children.wall, total.cpu - children.cpu};
    return run;
  }

  // The same work with Info-ZIP on the same archive and tree.
  struct ByHand {
    Cost unzip, zip, main, rm;
  };
  ByHand Reference(const std::string& cpus) {
    fs::path tree = root_ / "REF", copy = root_ / "REF.ZIP";
    fs::remove_all(tree);
    fs::remove(copy);
    fs::create_directories(tree);
    std::string in = "cd " + Quoted(tree.string()) + " && ";
    std::string archive = Quoted((root_ / "ARC" / "EDITOR.ZIP").string());
    fs::remove(root_ / "CHANGE");
    ByHand hand;
    hand.unzip = qelbench::Measured(in + On(cpus) + "unzip -q " + archive);
    hand.main = qelbench::Measured(in + On(cpus) + Quoted((root_ / "BIN" / "MAIN.EXE").string()));
    hand.zip = qelbench::Measured(in + On(cpus) + "zip -q -r -m " + Quoted(copy.string()) + " .");
    qelbench::Measured(in + "unzip -q " + archive);
    hand.rm = qelbench::Measured(On(cpus) + "rm -rf " + Quoted(tree.string()));
    fs::remove(copy);
    return hand;
  }

 private:
  fs::path ShimLog() const { return root_ / "children.log"; }
  fs::path Set(std::size_t set) const { return root_ / "BIN" / ("SET" + std::to_string(set)); }
  std::string DosSet(std::size_t set) const { return "C:\\BIN\\SET" + std::to_string(set) + "\\"; }

  int MakeSmallFiles(int files, bool flat) {
    int perFolder = flat ? files : 100;
    for (int f = 0; f < files; ++f) {
      std::string text = "File " + std::to_string(f % perFolder) + " of directory " +
                         std::to_string(f / perFolder) + ".\r\n";
      fs::path folder =
          flat ? root_ / "PROD" : root_ / "PROD" / ("DIR" + std::to_string(f / perFolder));
      Write(folder / ("FILE" + std::to_string(f % perFolder) + ".TXT"), text);
    }
    return files;
  }

  // An application as installed: mostly small texts and data files, some
  // middling ones, a few large programs and libraries, text compressing
  // well and binaries hardly; about 170 MB in all.
  int MakeApplication() {
    std::mt19937 random(1400);
    const char* kinds[] = {".TXT", ".DAT", ".DLL", ".HLP", ".CFG", ".EXE"};
    for (int i = 0; i < 1400; ++i) {
      uint32_t pick = random() % 100;
      std::size_t size = pick < 70   ? 512 + random() % 16384
                         : pick < 95 ? 16384 + random() % (256 * 1024)
                                     : (256 * 1024) + random() % (3 * 1024 * 1024);
      bool text = random() % 2 == 0;
      std::string data(size, ' ');
      for (std::size_t b = 0; b < size; ++b)
        data[b] = text ? "the quick brown fox jumps over a lazy dog\r\n"[(b * 7 + i) % 43]
                       : static_cast<char>(b % 64 == 0 ? random() : (b * 31 + i) & 0xFF);
      fs::path folder = root_ / "PROD" / ("SUB" + std::to_string(i % 60));
      std::string name = std::to_string(i);
      name.insert(0, 1, 'F').append(kinds[i % 6]);
      Write(folder / name, data);
    }
    return 1400;
  }

  // A copy of child_timer that runs `real` with its arguments and writes
  // down when it started and ended.
  void WriteShim(const fs::path& shim, const fs::path& real) {
    fs::create_directories(shim.parent_path());
    fs::copy_file(qelbench::BuildFolder() / "bench" / "child_timer", shim);
    Write(shim.string() + ".real", real.string());
  }

  // QEL.INI: the archivers from QEL's own folder, or through the shims.
  void Ini(std::size_t set, bool shimmed) {
    std::string programs = shimmed ? "PKZIPPath=" + DosSet(set) +
                                         "SHIMPKZIP.EXE\r\nPKUNZIPPath=" + DosSet(set) +
                                         "SHIMPKUNZIP.EXE\r\n"
                                   : "";
    std::string main = shimmed ? "SHIMMAIN.EXE" : "MAIN.EXE";
    Write(root_ / "QEL.INI",
          "[Common]\r\nUseArchiver=ZIP\r\nTemporaryArchiveDir=C:\\TEMP\r\n"
          "SwapDirectory=C:\\TEMP\r\n" +
              programs +
              "[Advanced]\r\nCreateNew=Yes\r\n"
              "RestoreScreen=No\r\n[EDITOR-Common]\r\nProductDirectory=C:\\PROD\r\n"
              "ProductArchiveDirectory=C:\\ARC\r\nProductMainProgram=C:\\BIN\\" +
              main + "\r\n");
  }

  Cost Qel(std::size_t set, const std::string& arguments, const std::string& cpus) {
    return qelbench::Measured(
        "cd " + Quoted(root_.string()) + " && QELBENCH_LOG=" + Quoted(ShimLog().string()) +
        " QELDRIVES=C=" + Quoted(root_.string()) + " " + On(cpus) +
        Quoted((bins_[set] / "QEL").string()) + " " + arguments + " </dev/null >/dev/null");
  }

  std::vector<fs::path> bins_;
  fs::path root_;
  int files_ = 0;
};

// Text from a fixed vocabulary, with one block of 4 KiB in ten random.
void MakeBigFile(const fs::path& file, std::size_t mib) {
  std::mt19937 random(20240601);
  std::vector<std::string> words;
  for (int i = 0; i < 4000; ++i) {
    std::string word;
    for (int k = 0, length = 2 + static_cast<int>(random() % 9); k < length; ++k)
      word += static_cast<char>('a' + random() % 26);
    words.push_back(word);
  }
  std::ofstream out(file, std::ios::binary);
  std::string block;
  for (std::size_t done = 0; done < (mib << 20); done += 4096) {
    block.clear();
    if (random() % 10 == 0)
      while (block.size() < 4096) block += static_cast<char>(random());
    while (block.size() < 4096)
      block += words[random() % words.size()] + (random() % 12 ? " " : "\n");
    out.write(block.data(), 4096);
  }
}

// One big file packed by PKZIP (as QEL runs it: DOS paths) and by zip.
class BigMember {
 public:
  BigMember(const fs::path& bin, const fs::path& root, std::size_t mib) : bin_(bin), root_(root) {
    fs::create_directories(root_ / "P");
    fs::create_directories(root_ / "T");
    MakeBigFile(root_ / "P" / "BIG.DAT", mib);
  }
  Cost Ours(const std::string& cpus) {
    fs::remove(root_ / "OURS.ZIP");
    Cost cost = qelbench::Measured("cd " + Quoted((root_ / "P").string()) +
                                   " && QELDRIVES=C=" + Quoted(root_.string()) + " " + On(cpus) +
                                   Quoted((bin_ / "PKZIP.EXE").string()) +
                                   " -bC:\\\\T C:\\\\OURS.ZIP BIG.DAT >/dev/null");
    oursSize_ = fs::file_size(root_ / "OURS.ZIP");
    return cost;
  }
  Cost Zip(const std::string& cpus) {
    fs::remove(root_ / "ZIP.ZIP");
    Cost cost = qelbench::Measured("cd " + Quoted((root_ / "P").string()) + " && " + On(cpus) +
                                   "zip -q ../ZIP.ZIP BIG.DAT");
    zipSize_ = fs::file_size(root_ / "ZIP.ZIP");
    return cost;
  }
  uintmax_t oursSize() const { return oursSize_; }
  uintmax_t zipSize() const { return zipSize_; }

 private:
  fs::path bin_, root_;
  uintmax_t oursSize_ = 0, zipSize_ = 0;
};

// Figures gathered over the rounds, by name.
class Figures {
 public:
  void Add(const std::string& name, double value) { values_[name].push_back(value); }
  double operator[](const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0 : Median(it->second);
  }

 private:
  std::map<std::string, std::vector<double>> values_;
};

// Two one-file products in their own machine, the same but for their main
// program: HOSTRUN's a host program, DOSRUN's a DOS .COM run in DOSBox,
// headless, with HOME and TMPDIR in the machine.
class DosRunBench {
 public:
  explicit DosRunBench(const fs::path& bin, const fs::path& root) : bin_(bin), root_(root) {
    for (const char* folder : {"HOSTRUN", "DOSRUN", "ARC", "TEMP", "BIN", "home", "tmp"})
      fs::create_directories(root_ / folder);
    Write(root_ / "BIN" / "TRUE.EXE", "#!/bin/sh\nexit 0\n");
    fs::permissions(root_ / "BIN" / "TRUE.EXE", fs::perms::owner_all);
    // mov ax,4C00h; int 21h: ends with errorlevel 0.
    Write(root_ / "BIN" / "EXIT0.COM", std::string("\xB8\x00\x4C\xCD\x21", 5));
    std::string ini =
        "[Common]\r\nUseArchiver=ZIP\r\nTemporaryArchiveDir=C:\\TEMP\r\n"
        "SwapDirectory=C:\\TEMP\r\n[Advanced]\r\nRestoreScreen=No\r\n";
    for (const char* product : {"HOSTRUN", "DOSRUN"}) {
      std::string name(product);
      ini += "[" + name + "-Common]\r\nProductDirectory=C:\\" + name +
             "\r\nProductArchiveDirectory=C:\\ARC\r\nStartingDirectory=C:\\" + name +
             "\r\nProductMainProgram=C:\\BIN\\" + (name == "DOSRUN" ? "EXIT0.COM" : "TRUE.EXE") +
             "\r\n";
      Write(root_ / product / "README.TXT", "One file.\r\n");
    }
    Write(root_ / "QEL.INI", ini);
    Qel("HOSTRUN /QELFIRSTTIME");
    Qel("DOSRUN /QELFIRSTTIME");
  }

  double Run(const char* product) { return Qel(product); }
  // DOSBox started by hand to run the program, with no settings of its own.
  double DosBoxStart() {
    Write(root_ / "empty.conf", "");
    return Timed(Environment() + " dosbox -conf " + Quoted((root_ / "empty.conf").string()) +
                 " -noautoexec -c " + Quoted("mount C " + (root_ / "BIN").string()) +
                 " -c C: -c EXIT0.COM -c exit >/dev/null 2>&1");
  }

 private:
  std::string Environment() const {
    return "cd " + Quoted(root_.string()) +
           " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + Quoted((root_ / "home").string()) +
           " TMPDIR=" + Quoted((root_ / "tmp").string()) +
           " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
  }
  double Qel(const std::string& arguments) {
    return Timed(Environment() + " QELDRIVES=C=" + Quoted(root_.string()) + " " +
                 Quoted((bin_ / "QEL").string()) + " " + arguments + " </dev/null >/dev/null");
  }

  fs::path bin_, root_;
};

void MeasureDosRuns(const fs::path& bin, const fs::path& root, int runs, const std::string& on) {
  if (std::system("command -v dosbox >/dev/null") != 0) {
    std::printf("  (no dosbox: the DOS main program is not measured)\n");
    return;
  }
  DosRunBench bench(bin, root);
  std::vector<double> host, dos, start;
  for (int i = 0; i < runs; ++i) {
    host.push_back(bench.Run("HOSTRUN"));
    dos.push_back(bench.Run("DOSRUN"));
    start.push_back(bench.DosBoxStart());
  }
  double extra = Median(dos) - Median(host);
  std::printf("A one-file product, its main program on the host or in DOSBox; median of %d runs\n",
              runs);
  std::printf("  QEL, host main program    %7.3f s   %s\n", Median(host), on.c_str());
  std::printf("  QEL, DOS main program     %7.3f s   %s\n", Median(dos), on.c_str());
  std::printf("  DOSBox by hand, same .COM  %6.3f s   %s\n", Median(start), on.c_str());
  std::printf("  DOS run's extra / start   %7.2f   (target 1.0)   %s\n", extra / Median(start),
              on.c_str());
}

// One table of whole runs: each product on each set of processors, each
// set of programs beside the work by hand.
void PrintRuns(const Figures& figures, const std::vector<std::string>& labels,
               const std::vector<std::string>& cpuSets, std::size_t programSets, bool change) {
  std::printf("%-18s %-5s %-4s %8s %8s %6s %8s %8s %6s %8s %8s\n", "product", "cpus", "QEL",
              "QEL s", "hand s", "x", "QEL cpu", "hand cpu", "x", "own s", "own cpu");
  std::string kind = change ? "changed" : "unchanged";
  for (const std::string& cpus : cpuSets)
    for (const std::string& label : labels)
      for (std::size_t set = 0; set < programSets; ++set) {
        std::string key = label + "|" + cpus + "|" + kind + "|" + std::to_string(set) + "|";
        std::string hand = label + "|" + cpus + "|" + kind + "|hand ";
        double qel = figures[key + "wall"], byHand = figures[hand + "wall"];
        double qelCpu = figures[key + "cpu"], handCpu = figures[hand + "cpu"];
        std::printf("%-18s %-5s %-4s %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f %8.3f %8.3f\n",
                    label.c_str(), cpus.c_str(), programSets > 1 ? (set == 0 ? "old" : "new") : "",
                    qel, byHand, qel / byHand, qelCpu, handCpu, qelCpu / handCpu,
                    figures[key + "own"], figures[key + "own cpu"]);
      }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null && "
                  "command -v taskset >/dev/null") != 0) {
    std::fprintf(stderr, "product_run_bench needs zip, unzip and taskset\n");
    return 1;
  }
  qelbench::Workspace work(argc, argv, "qel-product-bench");
  int runs = std::max(1, std::atoi(qelbench::TakeOption(argc, argv, "runs", "3").c_str()));
  std::vector<fs::path> bins;
  for (const std::string& dir :
       Split(qelbench::TakeOption(argc, argv, "programs", QEL_PROGRAMS_DIR)))
    bins.push_back(fs::absolute(dir));
  std::vector<std::string> sizes =
      Split(qelbench::TakeOption(argc, argv, "sizes", "1000,20000,100000"));
  bool app = qelbench::TakeOption(argc, argv, "app", "1") != "0";
  int flat = std::atoi(qelbench::TakeOption(argc, argv, "flat", "0").c_str());
  std::size_t bigMib =
      std::strtoull(qelbench::TakeOption(argc, argv, "big", "1024").c_str(), nullptr, 10);
  std::vector<std::string> cpuSets = Split(qelbench::TakeOption(argc, argv, "cpus", "all,0-1"));
  std::string loadBefore = Load();

  std::vector<std::unique_ptr<Product>> products;
  std::vector<std::string> labels;
  for (const std::string& size : sizes) {
    Tree tree{std::atoi(size.c_str())};
    products.push_back(std::make_unique<Product>(bins, work.root() / ("N" + size), tree));
    labels.push_back(size + " files");
  }
  if (app) {
    products.push_back(
        std::make_unique<Product>(bins, work.root() / "APP", Tree{1400, false, true}));
    labels.push_back("1400 application");
  }
  if (flat > 0) {
    products.push_back(std::make_unique<Product>(bins, work.root() / "FLAT", Tree{flat, true}));
    labels.push_back(std::to_string(flat) + " in one dir");
  }
  std::unique_ptr<BigMember> big;
  if (bigMib > 0) big = std::make_unique<BigMember>(bins.back(), work.root() / "BIG", bigMib);

  Figures figures;
  for (int round = 0; round < runs; ++round) {
    for (const std::string& cpus : cpuSets) {
      for (std::size_t i = 0; i < products.size(); ++i) {
        for (bool change : {true, false}) {
          std::string kind =
              labels[i] + "|" + cpus + "|" + (change ? "changed" : "unchanged") + "|";
          for (std::size_t set = 0; set < bins.size(); ++set) {
            Product::Run run = products[i]->WholeRun(set, change, cpus);
            std::string key = kind + std::to_string(set) + "|";
            figures.Add(key + "wall", run.cost.wall);
            figures.Add(key + "cpu", run.cost.cpu);
            figures.Add(key + "own", run.own.wall);
            figures.Add(key + "own cpu", run.own.cpu);
          }
        }
        Product::ByHand hand = products[i]->Reference(cpus);
        Cost packed = hand.unzip + hand.zip + hand.rm, same = hand.unzip + hand.main + hand.rm;
        std::string key = labels[i] + "|" + cpus + "|";
        figures.Add(key + "changed|hand wall", packed.wall);
        figures.Add(key + "changed|hand cpu", packed.cpu);
        figures.Add(key + "unchanged|hand wall", same.wall);
        figures.Add(key + "unchanged|hand cpu", same.cpu);
      }
      if (big) {
        Cost ours = big->Ours(cpus), zip = big->Zip(cpus);
        figures.Add("big|" + cpus + "|ours wall", ours.wall);
        figures.Add("big|" + cpus + "|ours cpu", ours.cpu);
        figures.Add("big|" + cpus + "|zip wall", zip.wall);
        figures.Add("big|" + cpus + "|zip cpu", zip.cpu);
      }
    }
    std::fprintf(stderr, "round %d of %d done\n", round + 1, runs);
  }

  std::printf("Median of %d paired rounds on %s\n", runs, work.fileSystem().c_str());
  std::printf("Load average before %s, after %s\n", loadBefore.c_str(), Load().c_str());
  for (std::size_t set = 0; set < bins.size(); ++set)
    std::printf("  %s: %s\n", bins.size() > 1 ? (set == 0 ? "old" : "new") : "QEL",
                bins[set].string().c_str());
  std::printf(
      "\nPacked back (the main program changes a file). Kind ZIP, CreateNew; by hand:\n"
      "unzip -q, zip -q -r -m, rm -rf. Targets: <= 0.6x by hand in wall time\n"
      "(1,000 files: <= 1.0x), <= 1.5x in CPU time.\n");
  PrintRuns(figures, labels, cpuSets, bins.size(), true);
  std::printf(
      "\nUnchanged, not packed (the main program changes nothing); by hand: unzip -q,\n"
      "the main program, rm -rf. Target: <= 0.4x by hand in wall time.\n");
  PrintRuns(figures, labels, cpuSets, bins.size(), false);
  if (big) {
    std::printf("\nOne member of %zu MiB: PKZIP beside zip -q (target: PKZIP <= 0.3x on 8 cores)\n",
                bigMib);
    std::printf("%-18s %-5s %8s %8s %6s %8s %8s\n", "", "cpus", "PKZIP s", "zip s", "x",
                "PKZIP cpu", "zip cpu");
    for (const std::string& cpus : cpuSets) {
      std::string key = "big|" + cpus + "|";
      double ours = figures[key + "ours wall"], zip = figures[key + "zip wall"];
      std::printf("%-18s %-5s %8.3f %8.3f %6.2f %8.3f %8.3f\n", "1 big member", cpus.c_str(), ours,
                  zip, ours / zip, figures[key + "ours cpu"], figures[key + "zip cpu"]);
    }
    std::printf("  archive: PKZIP %ju bytes, zip %ju bytes\n", big->oursSize(), big->zipSize());
  }
  std::printf("\n");
  MeasureDosRuns(bins.back(), work.root() / "dos-run", runs, work.fileSystem());
  return 0;
}
