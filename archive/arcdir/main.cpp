// ARCDIR [/ANY] [/SFX] [/NOLBR] [/NOCENTRAL] path
// Lists an archive's directory, one TAB-separated line per entry, after a
// first line naming the format number.
#include <cstdio>
#include <string>
#include <string_view>

#include "archive/arc_reader.h"
#include "platform/dos_files.h"
#include "platform/paths.h"
#include "platform/startup.h"

namespace {

// Exit statuses, one meaning each (listed in the usage text).
constexpr uint8_t kOpened = 0;
constexpr uint8_t kNotAnArchive = 1;
constexpr uint8_t kUsageError = 2;
constexpr uint8_t kFileNotFound = 3;
constexpr uint8_t kPathNotFound = 4;
constexpr uint8_t kAccessDenied = 5;
constexpr uint8_t kOtherOpenError = 6;

// Printable ASCII stays; every other byte is written as \xHH.
std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

void PrintEntry(const qel::ArcEntry& e) {
  std::printf("%u\t%s\t%s\t%d\t%d\t%08X\t%02X\t%d\t%d\t%u\t%s\n", e.EntryCode,
              Escaped(e.Path).c_str(), Escaped(e.Name).c_str(), e.OrigSize, e.PackedSize,
              e.DateTime.packed(), e.Attr, e.HeaderPos, e.EntryLength, e.FileType,
              Escaped(e.Comment).c_str());
}

[[noreturn]] void Usage() {
  std::fputs(
      "Usage: ARCDIR [/ANY] [/SFX] [/NOLBR] [/NOCENTRAL] path\n"
      "Exit status: 0 listed, 1 not a recognised archive, 2 usage error,\n"
      "  3 file not found, 4 path not found, 5 access denied,\n"
      "  6 the file cannot be opened for another reason (the message says why)\n",
      stderr);
  dos::ExitProgram(kUsageError);
}

// A file that cannot be opened ends the program with the DOS error's
// meaning, so that it is not taken for a file that is no archive.
void EndUnlessOpenable(const std::string& path) {
  dos::FileSystem& files = dos::Files();
  auto handle = files.Open(dos::PathText(path), dos::kOpenRead | dos::kDenyNone);
  if (handle.ok()) {
    files.Close(handle.value);
    return;
  }
  std::fprintf(stderr, "%s\n", dos::DosErrorText(handle.error).c_str());
  switch (handle.error) {
    case dos::kFileNotFound:
      dos::ExitProgram(kFileNotFound);
    case dos::kPathNotFound:
      dos::ExitProgram(kPathNotFound);
    case dos::kAccessDenied:
      dos::ExitProgram(kAccessDenied);
    default:
      dos::ExitProgram(kOtherOpenError);
  }
}

// Sets the reader's options from the switches; returns the path.
std::string ParseCommandLine() {
  std::string path;
  for (const std::string& argument : dos::ProgramArguments()) {
    std::string word = dos::DosUpper(argument);
    if (word == "/ANY") {
      qel::ArcAnyExt = true;
    } else if (word == "/SFX") {
      qel::ArcScanSfx = true;
    } else if (word == "/NOLBR") {
      qel::ArcNoLbr = true;
    } else if (word == "/NOCENTRAL") {
      qel::ArcZipCentral = false;
    } else if (word.empty() || word[0] == '/' || !path.empty()) {
      Usage();
    } else {
      path = argument;
    }
  }
  if (path.empty()) Usage();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv);
  qel::ArcReaderInit();
  std::string path = ParseCommandLine();
  EndUnlessOpenable(path);
  if (!qel::ArcOpen(path)) {
    std::fputs("Not a recognised archive\n", stderr);
    dos::ExitProgram(kNotAnArchive);
  }
  std::printf("format\t%u\n", qel::ArcFormat());
  qel::ArcEntry entry;
  while (qel::ArcNextEntry(entry)) PrintEntry(entry);
  qel::ArcClose();
  std::fflush(stdout);
  dos::ExitProgram(kOpened);
}
