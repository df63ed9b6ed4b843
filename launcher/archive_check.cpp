#include "launcher/archive_check.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "archive/arc_reader.h"
#include "fileutil/file_util.h"
#include "fileutil/own_names.h"
#include "launcher/product_files.h"
#include "platform/paths.h"
#include "platform/startup.h"

namespace qel {
namespace {

std::vector<ProductFile>& FilesBeforePacking() {
  static std::vector<ProductFile> files;
  return files;
}

// The text in capitals, with "\\" for "/", after `to`.
void AppendNormal(std::string& to, std::string_view text) {
  for (char c : text) to += c == '/' ? '\\' : dos::DosUpCase(c);
}

std::string Normal(std::string_view text) {
  std::string normal;
  AppendNormal(normal, text);
  return normal;
}

// Made for every entry of the archive and every file: in one string.
std::string Key(std::string_view path, std::string_view name) {
  std::string key;
  key.reserve(path.size() + name.size() + 12);
  AppendNormal(key, path);
  if (!key.empty() && key.back() == '\\') key.pop_back();
  key += '\0';
  AppendNormal(key, name);
  return key;
}

std::string WithSize(std::string key, uint32_t size) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, size).ptr;
  key += '\0';
  key.append(digits, end);
  return key;
}

using HeldFiles = std::unordered_map<std::string, int>;

// The files the archive holds (as its format tells them from the rest),
// counted by kept name and size; none when it cannot be opened or read to
// its end.
std::optional<HeldFiles> ReadBack(ArcReader& reader) {
  HeldFiles held;
  ArcEntry entry;
  while (reader.NextEntry(entry)) {
    if (entry.Kind == ArcMemberKind::kFile || entry.Kind == ArcMemberKind::kLink)
      ++held[WithSize(Key(entry.Path, entry.Name), static_cast<uint32_t>(entry.OrigSize))];
  }
  if (!reader.EndedWhole()) return std::nullopt;
  return held;
}

std::optional<HeldFiles> ReadBack(const ProductConfig& config, uint8_t& format) {
  ArcReader reader;
  if (!reader.Open(ArchivePath(config))) return std::nullopt;
  format = reader.Format();
  return ReadBack(reader);
}

// The keys a file may be held under, its kept names with its size.
std::vector<std::string> HeldKeys(uint8_t format, const std::string& relativePath, uint32_t size) {
  std::vector<std::string> keys = KeptNames(format, relativePath);
  for (std::string& key : keys) key = WithSize(std::move(key), size);
  return keys;
}

// Takes one entry under any of the keys; false when none is left for it.
bool TakeHeld(HeldFiles& held, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    auto it = held.find(key);
    if (it != held.end() && it->second > 0) {
      --it->second;
      return true;
    }
  }
  return false;
}

bool TakeEntry(HeldFiles& held, uint8_t format, const std::string& relativePath, uint32_t size) {
  return TakeHeld(held, HeldKeys(format, relativePath, size));
}

// Whether the archive has an entry of the link's name, whatever its size
// (a ZIP link's is its target's length, an LZH link's none). An LZH link
// is listed as its name, "|" and its target, split anywhere into the
// entry's path and name.
bool HoldsLink(const HeldFiles& held, uint8_t format, const std::string& relativePath) {
  std::vector<std::string> names = KeptNames(format, relativePath);
  std::string lzhLink = Normal(relativePath) + '|';
  for (const auto& entry : held) {
    std::string key = entry.first.substr(0, entry.first.rfind('\0'));  // without the size
    if (std::find(names.begin(), names.end(), key) != names.end()) return true;
    if (format != kFormatLzh) continue;
    std::replace(key.begin(), key.end(), '\0', '\\');
    if (!key.empty() && key.front() == '\\') key.erase(0, 1);
    if (key.rfind(lzhLink, 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> FilesGone(const ProductConfig& config) {
  std::set<std::string> there;
  for (const ProductFile& file : RemovableFiles(config, ReadProductFiles(config, false)))
    there.insert(file.relativePath);
  uint8_t format = 0;
  std::optional<HeldFiles> held = ReadBack(config, format);
  std::vector<std::string> gone;
  for (const ProductFile& file : FilesBeforePacking())
    if (!there.count(file.relativePath) &&
        !(held && TakeEntry(*held, format, file.relativePath, file.size)))
      gone.push_back(file.relativePath);
  return gone;
}

bool ArchiveReadsWhole(const dos::PathText& archive) {
  ArcOptions options;
  options.ZipCentral = true;  // its end record too
  ArcReader reader;
  if (!reader.Open(archive, options)) return false;
  const ArcFormatNumber format = reader.Format();
  int64_t end = 0;
  ArcEntry entry;
  while (reader.NextEntry(entry)) end = int64_t{entry.HeaderPos} + entry.EntryLength;
  if (!reader.EndedWhole()) return false;
  reader.Close();
  // The zero byte that ends it, not just the end of the file (HYP has no
  // end of its own, and ends with its last member).
  if (format == kFormatLzh || format == kFormatSqz) return FileSizeOf(archive) > end;
  return true;
}

std::vector<std::string> KeptNames(uint8_t arcFormat, std::string_view relativePath) {
  std::vector<std::string> keys;
  for (const ArcKeptName& kept :
       ArcKeptNames(static_cast<ArcFormatNumber>(arcFormat), relativePath))
    keys.push_back(Key(kept.Path, kept.Name));
  return keys;
}

std::vector<ProductFile> RemovableFiles(const ProductConfig& config, const TreeListing& listing) {
  std::vector<ProductFile> files;
  ForEachRemovableFile(config, listing, [&files](const RemovableFile& file) {
    if (!IsOwnFileName(file.entry.found.name))
      files.push_back({file.relativePath, file.entry.found.size});
  });
  return files;
}

void RecordFilesBeforePacking(const ProductConfig& config, const TreeListing& listing) {
  FilesBeforePacking() = RemovableFiles(config, listing);
}

void ForgetFilesBeforePacking() { FilesBeforePacking().clear(); }

bool ArchiveHoldsProduct(const ProductConfig& config, const TreeListing& now,
                         std::set<std::string>* heldLinks) {
  // A file still there counts with its size now: that is what would be
  // lost. A packer that moved them all leaves none, and the record serves
  // as it is.
  std::vector<ProductFile> still = RemovableFiles(config, now);
  std::vector<ProductFile> merged;
  if (!still.empty()) {
    std::unordered_map<std::string, uint32_t> sizes;
    for (const ProductFile& file : FilesBeforePacking()) sizes[file.relativePath] = file.size;
    for (const ProductFile& file : still) sizes[file.relativePath] = file.size;
    for (auto& [path, size] : sizes) merged.push_back({path, size});
  }
  const std::vector<ProductFile>& wanted = still.empty() ? FilesBeforePacking() : merged;
  std::vector<std::string> links;
  ForEachProductLink(config, now,
                     [&links](const WalkedFolder&, const dos::FolderEntry&,
                              const std::string& relative) { links.push_back(relative); });
  if (wanted.empty() && links.empty()) return true;
  ArcReader reader;
  if (!reader.Open(ArchivePath(config))) return false;
  const uint8_t format = reader.Format();
  // The names the files are kept under are worked out while the archive
  // is read.
  std::vector<std::vector<std::string>> keys(wanted.size());
  std::thread keying([&keys, &wanted, format] {
    for (std::size_t i = 0; i < wanted.size(); ++i)
      keys[i] = HeldKeys(format, wanted[i].relativePath, wanted[i].size);
  });
  std::optional<HeldFiles> held = ReadBack(reader);
  {
    dos::Waiting waiting;
    keying.join();
  }
  if (!held) return false;
  if (heldLinks)
    for (const std::string& link : links)
      if (HoldsLink(*held, format, link)) heldLinks->insert(link);
  return std::all_of(keys.begin(), keys.end(),
                     [&](const std::vector<std::string>& each) { return TakeHeld(*held, each); });
}

}  // namespace qel
