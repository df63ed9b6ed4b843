// Whole runs over a table of product trees, each run by a main program that
// changes nothing (not packed again) or that adds, removes or rewrites a
// file (packed back): after every run the archive holds the product as the
// main program left it, the product directory holds only what no packer
// takes (files named as QEL names its own, which the run names), and the
// next run gives the product back whole. The walks and deletes are the
// launcher's own, folder by folder on the cores: deep, wide, read-only,
// hidden and own-looking entries are where they could lose or keep a file
// wrongly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <functional>

#include "tests/launcher/product_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

constexpr int kCompress = 8, kFiles = 9, kDirectories = 10;

struct Tree {
  const char* what;
  std::function<Files()> files;
  // Set after placing: read-only, hidden and system files (host paths below PROD).
  std::vector<std::string> readOnly, hidden;
  std::vector<std::string> ownLooking;  // placed too, never packed, never deleted
};

Files Deep() {
  Files files{{"MAIN.EXE", {"#!/bin/sh\n"}}};
  std::string folder;
  for (int level = 1; level <= 8; ++level) {
    folder += 'D';
    folder += std::to_string(level);
    folder += '/';
    files[folder + "F" + std::to_string(level) + ".TXT"] = {"level " + std::to_string(level)};
  }
  return files;
}

Files Wide() {
  Files files{{"MAIN.EXE", {"#!/bin/sh\n"}}};
  for (int i = 0; i < 300; ++i) files["WIDE/W" + std::to_string(i) + ".TXT"] = {std::to_string(i)};
  for (int d = 0; d < 30; ++d)
    files["MANY/S" + std::to_string(d) + "/X.TXT"] = {"folder " + std::to_string(d)};
  return files;
}

Files Marked() {
  Files files = ProductMachine::StandardProduct();
  files["MAIN.EXE"] = {"#!/bin/sh\n"};
  files["SUB/LOCKED.TXT"] = {"read-only"};
  files["SUB/DEEP/SECRET.TXT"] = {"hidden"};
  return files;
}

const Tree kTrees[] = {
    {"deep folders", Deep, {}, {}, {}},
    {"a wide folder and many folders", Wide, {}, {}, {}},
    {"read-only, hidden and own-looking files",
     Marked,
     {"SUB/LOCKED.TXT", "README.TXT"},
     {"SUB/DEEP/SECRET.TXT"},
     {"~Q000001.001", "SUB/QEL$$$$$.SW1"}},
};

struct Change {
  const char* what;
  const char* lines;  // run in the product directory
  bool packs;
  std::function<void(Files&)> expect;
};

const Change kChanges[] = {
    {"nothing", "true", false, [](Files&) {}},
    {"adds a file", "mkdir -p NEW/DIR && echo added > NEW/DIR/ADDED.TXT", true,
     [](Files& files) { files["NEW/DIR/ADDED.TXT"] = {"added\n"}; }},
    {"removes a file", "rm -f MAIN.EXE", true, [](Files& files) { files.erase("MAIN.EXE"); }},
    {"rewrites a file", "echo rewritten > MAIN.EXE.NEW && mv MAIN.EXE.NEW MAIN.EXE", true,
     [](Files& files) { files["MAIN.EXE"] = {"rewritten\n"}; }},
};

Files WithoutTimes(Files files) {
  for (auto& [path, state] : files) state.time = 0;
  return files;
}

TEST(ProductTreesTest, EveryTreeComesThroughEveryKindOfRunWhole) {
  for (const Tree& tree : kTrees) {
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(tree.what) + ", the main program " + change.what);
      ProductMachine product;
      TempMachine& machine = product.machine();
      product.WriteIni({.mainProgram = "C:\\BIN\\MAIN.EXE"});
      Files files = tree.files();
      product.PlaceProduct(files);
      for (const std::string& path : tree.ownLooking) machine.WriteFile("PROD/" + path, "mine");
      for (const std::string& path : tree.readOnly)
        chmod(machine.Host("PROD/" + path).c_str(), 0444);
      for (const std::string& path : tree.hidden)
        setxattr(machine.Host("PROD/" + path).c_str(), "user.DOSATTRIB", "0x26", 4, 0);
      product.WriteMainProgram("BIN/MAIN.EXE", "[ -f '" + machine.Host("ARMED") + "' ] && { cd '" +
                                                   machine.Host("PROD") + "'; " + change.lines +
                                                   "; }\nexit 0");
      PlaceCanary(machine);
      auto canary = Fingerprints(machine.Host("CANARY"));
      RunResult first = product.RunQel({"EDITOR", "/QELFIRSTTIME"});
      ASSERT_EQ(first.exitStatus, 0) << first.output;

      machine.WriteFile("ARMED", "");
      RunResult run = product.RunQel({"EDITOR"});
      EXPECT_EQ(run.exitStatus, 0) << run.output;
      ASSERT_TRUE(run.screen);
      EXPECT_EQ(StatusWord(*run.screen, kCompress),
                change.packs ? "Done (errorlevel 0)" : "Unchanged");
      EXPECT_EQ(StatusWord(*run.screen, kFiles), "Done");
      EXPECT_EQ(StatusWord(*run.screen, kDirectories), "Done");
      change.expect(files);
      EXPECT_EQ(WithoutTimes(product.Unpacked("ARC/EDITOR.ZIP", "ZIP")), WithoutTimes(files));
      // Only the own-looking files are left, named, with their folders.
      Files left = product.FilesIn("PROD");
      EXPECT_EQ(left.size(), tree.ownLooking.size());
      for (const std::string& path : tree.ownLooking) {
        EXPECT_EQ(left[path].content, "mine") << path;
        EXPECT_NE(run.output.find(path.substr(path.rfind('/') + 1)), std::string::npos) << path;
      }
      EXPECT_EQ(Fingerprints(machine.Host("CANARY")), canary);

      // The next run gives every file back, read-only ones read-only.
      fs::remove(machine.Host("ARMED"));
      product.WriteMainProgram("BIN/MAIN.EXE", "cp -r '" + machine.Host("PROD") + "' '" +
                                                   machine.Host("SEEN") + "'\nexit 0");
      RunResult next = product.RunQel({"EDITOR"});
      EXPECT_EQ(next.exitStatus, 0) << next.output;
      EXPECT_EQ(WithoutTimes(product.FilesIn("SEEN")), [&] {
        Files seen = WithoutTimes(files);
        for (const std::string& path : tree.ownLooking) seen[path] = {"mine"};
        return seen;
      }());
      for (const std::string& path : tree.readOnly) {
        if (!files.count(path)) continue;
        struct stat info {};
        stat(machine.Host("SEEN/" + path).c_str(), &info);
        EXPECT_EQ(info.st_mode & 0200, 0u) << path;
      }
    }
  }
}

}  // namespace
}  // namespace qeltest
