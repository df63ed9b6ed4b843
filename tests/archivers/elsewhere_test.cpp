// Archives other programs wrote (tests/data/elsewhere, with their NOTICE),
// unpacked by our archivers and compared with what the reference tools
// (Info-ZIP's unzip, 7-Zip, lhasa) make of them; and archives crafted the
// way other writers make them (bytes before the first header, ZIP64,
// names in other character sets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "archivers/zip/deflate.h"
#include "archivers/zip/zip_format.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;
namespace zip = qel::archivers::zip;

const std::string kElsewhere = QEL_ELSEWHERE;

// A tree as the host holds it, links not followed: a file as its content, a
// directory as "/", a link as "-> " and its target.
std::map<std::string, std::string> HostTree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::string relative = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[relative] = "/";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

class ElsewhereTest : public ::testing::Test {
 protected:
  ElsewhereTest() : machine_({.folders = {"arc", "out", "ref", "src"}}) {}

  // A sample copied onto the machine as C:\ARC\<its name>.
  std::string Sample(const std::string& relative) {
    std::string name = fs::path(relative).filename().string();
    fs::copy_file(kElsewhere + "/" + relative, machine_.Host("arc/" + name));
    return name;
  }
  Output InFolder(const std::string& folder, const std::string& command) {
    return RunCommand("cd " + Quoted(machine_.Host(folder)) + " && " + command);
  }
  void Clear(const std::string& folder) {
    fs::remove_all(machine_.Host(folder));
    fs::create_directory(machine_.Host(folder));
  }

  TempMachine machine_;
};

// Each unpacks to the tree the reference tool unpacks it to. 7-Zip takes
// bla-stored-dd.zip, whose places leave its data descriptors out, which
// unzip refuses as overlapping.
TEST_F(ElsewhereTest, PkunzipUnpacksWhatTheReferenceToolsUnpack) {
  struct Case {
    const char* sample;
    const char* what;
    const char* reference;  // run in ref/ on the archive's host path
  } cases[] = {
      {"golang-1.19-src/test-prefix.zip", "bytes before the first header", "unzip -qo"},
      {"libcommons-compress-java/bla-stored-dd.zip", "data descriptors left out of the places",
       "7zz x -y -bso0 -bse0"},
      {"golang-1.19-src/zip64-2.zip", "ZIP64 sizes", "unzip -qo"},
      {"libcommons-compress-java/COMPRESS-228.zip", "ZIP64 throughout, a comment", "unzip -qo"},
      {"golang-1.19-src/dd.zip", "a data descriptor", "unzip -qo"},
      {"golang-1.19-src/go-with-datadesc-sig.zip", "data descriptors with signatures", "unzip -qo"},
      {"libcommons-compress-java/COMPRESS-479.zip", "names in Unicode path fields", "unzip -qo"},
      {"golang-1.19-src/winxp.zip", "written on Windows", "unzip -qo"},
      {"golang-1.19-src/unix.zip", "written on Unix", "unzip -qo"},
      {"libcommons-compress-java/COMPRESS-214_unix_symlinks.zip",
       "links to files and folders, back out of folders", "unzip -qo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + ": " + c.what);
    Clear("out");
    Clear("ref");
    std::string name = Sample(c.sample);
    ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", "-d C:\\ARC\\" + name, "out"));
    // A reference tool may warn (unzip of bytes before the first header).
    InFolder("ref", std::string(c.reference) + " " + Quoted(machine_.Host("arc/" + name)));
    std::map<std::string, std::string> reference = HostTree(machine_.Host("ref"));
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(HostTree(machine_.Host("out")), reference);
  }
}

// Go's sample links to "../target", outside: unzip makes it, PKUNZIP
// refuses it, naming it.
TEST_F(ElsewhereTest, ALinkOutsideTheFolderIsRefused) {
  std::string name = Sample("golang-1.19-src/symlink.zip");
  RunResult run = RunArchiver(machine_, "PKUNZIP.EXE", "-d C:\\ARC\\" + name, "out");
  ExpectRan(run, 1);
  EXPECT_NE(run.errors.find("Refused symlink: a link with a target outside the folder"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(HostTree(machine_.Host("out")).empty());
}

// PKZIP stores a link as Info-ZIP's zip -y does, and each unpacks the
// other's as a link; LHA.EXE's links are lhasa's.
TEST_F(ElsewhereTest, LinksTravelBetweenOurArchiversAndTheReferenceTools) {
  machine_.WriteFile("src/SUB/F.TXT", "file");
  for (auto [name, target] : {std::pair{"TOFILE", "SUB/F.TXT"}, std::pair{"TODIR", "SUB"},
                              std::pair{"SUB/UP", "../TOFILE"}, std::pair{"DANGLING", "NONE"}})
    fs::create_symlink(target, machine_.Host(std::string("src/") + name));
  std::map<std::string, std::string> source = HostTree(machine_.Host("src"));
  struct Case {
    const char* pack;    // in src/
    const char* unpack;  // in out/
  } cases[] = {
      {"%BIN%/PKZIP.EXE -p -r 'C:\\ARC\\P.ZIP' '*.*'", "unzip -q ../arc/P.ZIP"},
      {"zip -q -r -y ../arc/P.ZIP .", "%BIN%/PKUNZIP.EXE -d 'C:\\ARC\\P.ZIP'"},
      {"%BIN%/LHA.EXE u /r+ /x+ 'C:\\ARC\\P.LZH' '*.*'", "lhasa xq ../arc/P.LZH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    for (const char* old : {"arc/P.ZIP", "arc/P.LZH"}) fs::remove(machine_.Host(old));
    Clear("out");
    auto command = [&](std::string text) {
      std::string bin = ProgramsFolder();
      for (std::size_t at; (at = text.find("%BIN%")) != std::string::npos;)
        text.replace(at, 5, bin);
      return "QELDRIVES=C=" + Quoted(machine_.root()) + " " + text + " 2>&1";
    };
    Output packed = InFolder("src", command(c.pack));
    ASSERT_EQ(packed.status, 0) << packed.out;
    Output unpacked = InFolder("out", command(c.unpack));
    ASSERT_EQ(unpacked.status, 0) << unpacked.out << unpacked.err;
    EXPECT_EQ(HostTree(machine_.Host("out")), source);
  }
}

// Python's sample: no UTF-8 flag, written on MS-DOS, so the names are in
// code page 437 ("\x91o\x86" is "æoå"); unzip writes them in Latin-1, so
// only the data is compared with it.
TEST_F(ElsewhereTest, ACp437NameBecomesTheSameCharactersInUtf8) {
  std::string name = Sample("libpython3.11-testsuite/zip_cp437_header.zip");
  ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", "-d C:\\ARC\\" + name, "out"));
  std::map<std::string, std::string> out = HostTree(machine_.Host("out"));
  Output data =
      RunCommand("unzip -p " + Quoted(machine_.Host("arc/" + name)) + " filename_without.txt");
  ASSERT_EQ(data.status, 0);
  std::map<std::string, std::string> expected{{"filename_with_\u00E6o\u00E5.txt", data.out},
                                              {"filename_without.txt", data.out}};
  EXPECT_EQ(out, expected);
}

// One stored member with an extra field in both headers, as a writer that
// adds fields of its own makes it.
std::string WithExtra(const std::string& name, const std::string& content,
                      const std::vector<uint8_t>& extra, uint16_t madeBy, uint16_t flags = 0) {
  zip::CentralRecord record;
  record.name = name;
  record.madeBy = madeBy;
  record.flags = flags;
  record.crc = zip::Crc32(0, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
  record.size = record.packed = content.size();
  std::vector<uint8_t> out = zip::LocalHeader(record);
  zip::kLocal.extraLength.Put(out, static_cast<uint16_t>(extra.size()));
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), content.begin(), content.end());
  std::vector<uint8_t> directory;
  zip::AppendCentralEntry(directory, record);
  zip::kCentral.extraLength.Put(directory, static_cast<uint16_t>(extra.size()));
  directory.insert(directory.end(), extra.begin(), extra.end());
  uint64_t at = out.size();
  zip::AppendEndRecord(directory, 1, directory.size(), at);
  out.insert(out.end(), directory.begin(), directory.end());
  return std::string(out.begin(), out.end());
}

// A Unicode path field: version 1, the CRC of `stored`, the UTF-8 name.
std::vector<uint8_t> UnicodePath(const std::string& stored, const std::string& utf8,
                                 uint32_t crcChange = 0) {
  std::vector<uint8_t> field(9);
  qel::layout::Le16{0}.Put(field, zip::kUnicodePathExtra);
  qel::layout::Le16{2}.Put(field, static_cast<uint16_t>(5 + utf8.size()));
  field[4] = 1;
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
  qel::layout::Le32{5}.Put(field, zip::Crc32(0, bytes) ^ crcChange);
  field.insert(field.end(), utf8.begin(), utf8.end());
  return field;
}

TEST_F(ElsewhereTest, NamesAreTakenInTheCharactersTheirWriterMeant) {
  constexpr uint16_t kDos = 20, kUnix = zip::kHostUnix << 8 | 20, kNtfs = 11 << 8 | 20;
  struct Case {
    const char* what;
    std::string stored;
    std::vector<uint8_t> extra;
    uint16_t madeBy, flags;
    std::string expected;
  } cases[] = {
      {"CP437 from MS-DOS", "\x8E\x84.TXT", {}, kDos, 0, "\u00C4\u00E4.TXT"},
      {"CP437 from Windows NT", "\x99L.TXT", {}, kNtfs, 0, "\u00D6L.TXT"},
      {"the host's own bytes from Unix", "caf\xC3\xA9.txt", {}, kUnix, 0, "caf\u00E9.txt"},
      {"UTF-8 by its flag", "\xC3\x84.TXT", {}, kDos, zip::kFlagUtf8, "\u00C4.TXT"},
      {"a Unicode path field whose CRC matches", "%U00C4.TXT",
       UnicodePath("%U00C4.TXT", "\u00C4.TXT"), kDos, 0, "\u00C4.TXT"},
      {"a Unicode path field of another name is ignored", "\x8E.TXT",
       UnicodePath("\x8E.TXT", "OTHER.TXT", 1), kDos, 0, "\u00C4.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear("out");
    machine_.WriteFile("arc/N.ZIP", WithExtra(c.stored, "data", c.extra, c.madeBy, c.flags));
    ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", "C:\\ARC\\N.ZIP", "out"));
    EXPECT_EQ(HostTree(machine_.Host("out")),
              (std::map<std::string, std::string>{{c.expected, "data"}}));
  }
}

// Info-ZIP's archives behind the bytes a self-extractor would hold: ZIP64
// (zip -fz), whole and streamed, with the places unchanged (as a plain
// `cat` leaves them), and a plain one with its places adjusted (zip -A).
TEST_F(ElsewhereTest, Zip64ArchivesBehindOtherBytesAreUnpackedWhole) {
  MakeSampleTree(machine_, "src");
  std::map<std::string, std::string> source = HostTree(machine_.Host("src"));
  machine_.WriteFile("arc/STUB.EXE", "MZ" + std::string(5000, '\x90'));
  std::string stub = Quoted(machine_.Host("arc/STUB.EXE"));
  std::string plain = Quoted(machine_.Host("arc/PLAIN.ZIP"));
  std::string archive = Quoted(machine_.Host("arc/P.ZIP"));
  const std::string makers[] = {
      "zip -q -r -fz " + plain + " . && cat " + stub + " " + plain + " > " + archive,
      "zip -q -r -fz - . > " + plain + " && cat " + stub + " " + plain + " > " + archive,
      "zip -q -r " + plain + " . && cat " + stub + " " + plain + " > " + archive +
          " && zip -q -A " + archive,
  };
  for (const std::string& maker : makers) {
    SCOPED_TRACE(maker);
    fs::remove(machine_.Host("arc/PLAIN.ZIP"));
    ASSERT_EQ(InFolder("src", maker).status, 0);
    Clear("out");
    ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", "-d C:\\ARC\\P.ZIP", "out"));
    std::map<std::string, std::string> out = HostTree(machine_.Host("out"));
    EXPECT_EQ(out, source);
  }
}

// Members beyond 4 GiB, in a sparse file: a small member, a hole no member
// covers, and one whose place only a ZIP64 field holds, as does the
// directory's; unzip agrees the archive is whole.
TEST_F(ElsewhereTest, MembersBeyond4GiBAreFoundThroughZip64Places) {
  constexpr uint64_t kFar = (uint64_t{5} << 30) + 123;
  std::string path = machine_.Host("arc/FAR.ZIP");
  std::vector<uint8_t> directory;
  {
    std::ofstream out(path, std::ios::binary);
    uint64_t at = 0;
    for (auto [name, content, offset] :
         {std::tuple<std::string, std::string, uint64_t>{"NEAR.TXT", "near", 0},
          {"FAR.TXT", "far away", kFar}}) {
      zip::CentralRecord record;
      record.name = name;
      record.crc =
          zip::Crc32(0, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
      record.size = record.packed = content.size();
      record.offset = offset;
      if (zip::CentralNeedsZip64(record)) zip::NeedZip64(record);
      std::vector<uint8_t> header = zip::LocalHeader(record);
      out.seekp(static_cast<std::streamoff>(offset));
      out.write(reinterpret_cast<const char*>(header.data()), header.size());
      out << content;
      at = offset + header.size() + content.size();
      zip::AppendCentralEntry(directory, record);
    }
    uint64_t size = directory.size();
    zip::AppendZip64End(directory, 2, size, at);
    zip::AppendEndRecord(directory, 2, size, at);
    out.write(reinterpret_cast<const char*>(directory.data()), directory.size());
  }
  ASSERT_GT(fs::file_size(path), kFar);
  EXPECT_EQ(RunCommand("unzip -tqq " + Quoted(path)).status, 0);
  ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", "C:\\ARC\\FAR.ZIP", "out"));
  EXPECT_EQ(HostTree(machine_.Host("out")),
            (std::map<std::string, std::string>{{"FAR.TXT", "far away"}, {"NEAR.TXT", "near"}}));
}

// The same tree, its names in small letters: lhasa writes the all-capital
// names of MS-DOS headers in small letters and some others in capitals,
// LHA.EXE each as it is stored.
std::map<std::string, std::string> Lowered(const std::map<std::string, std::string>& tree) {
  std::map<std::string, std::string> lowered;
  for (const auto& [name, content] : tree) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lowered[lower] = content;
  }
  return lowered;
}

// Level-3 headers (OS/2), PMarc, -lh6- and -lh7-, a self-extractor, and
// MacLHA, whose member is MacBinary: lhasa unpacks its data fork alone.
TEST_F(ElsewhereTest, LhaUnpacksWhatLhasaUnpacks) {
  const char* samples[] = {"lhasa/h3_lfn.lzh", "lhasa/h3_lh5.lzh",  "lhasa/h3_subdir.lzh",
                           "lhasa/pm0.pma",    "lhasa/comment.pma", "lhasa/h0_lh6.lzh",
                           "lhasa/h0_lh7.lzh", "lhasa/sfx.exe",     "lhasa/l1_lh5.lzh"};
  for (const char* sample : samples) {
    SCOPED_TRACE(sample);
    Clear("out");
    Clear("ref");
    std::string name = Sample(sample);
    ExpectRan(RunArchiver(machine_, "LHA.EXE", "x C:\\ARC\\" + name, "out"));
    ASSERT_EQ(InFolder("ref", "lhasa xq " + Quoted(machine_.Host("arc/" + name))).status, 0);
    std::map<std::string, std::string> reference = HostTree(machine_.Host("ref"));
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(Lowered(HostTree(machine_.Host("out"))), Lowered(reference));
  }
}

}  // namespace
}  // namespace qeltest
