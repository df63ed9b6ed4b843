#include "launcher/archive_check.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "archive/arc_reader.h"
#include "fileutil/file_util.h"
#include "fileutil/own_names.h"
#include "launcher/product_files.h"
#include "platform/paths.h"

namespace qel {
namespace {

std::vector<ProductFile>& FilesBeforePacking() {
  static std::vector<ProductFile> files;
  return files;
}

std::string Normal(std::string_view text) {
  std::string normal = dos::DosUpper(text);
  std::replace(normal.begin(), normal.end(), '/', '\\');
  return normal;
}

std::string Key(std::string_view path, std::string_view name) {
  std::string key = Normal(path);
  if (!key.empty() && key.back() == '\\') key.pop_back();
  key += '\0';
  key += Normal(name);
  return key;
}

std::string WithSize(std::string key, uint32_t size) {
  key += '\0';
  key += std::to_string(size);
  return key;
}

using HeldFiles = std::unordered_map<std::string, int>;

// The files the archive holds (as its format tells them from the rest),
// counted by kept name and size; none when it cannot be opened or read to
// its end.
std::optional<HeldFiles> ReadBack(const ProductConfig& config, uint8_t& format) {
  ArcReader reader;
  if (!reader.Open(ArchivePath(config))) return std::nullopt;
  format = reader.Format();
  HeldFiles held;
  ArcEntry entry;
  while (reader.NextEntry(entry)) {
    if (entry.Kind == ArcMemberKind::kFile || entry.Kind == ArcMemberKind::kLink)
      ++held[WithSize(Key(entry.Path, entry.Name), static_cast<uint32_t>(entry.OrigSize))];
  }
  if (!reader.EndedWhole()) return std::nullopt;
  return held;
}

// Takes one entry for the file; false when none is left for it.
bool TakeEntry(HeldFiles& held, uint8_t format, const std::string& relativePath, uint32_t size) {
  for (const std::string& name : KeptNames(format, relativePath)) {
    auto it = held.find(WithSize(name, size));
    if (it != held.end() && it->second > 0) {
      --it->second;
      return true;
    }
  }
  return false;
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
  uint8_t format = 0;
  std::optional<HeldFiles> held = ReadBack(config, format);
  if (!held) return false;
  if (heldLinks)
    for (const std::string& link : links)
      if (HoldsLink(*held, format, link)) heldLinks->insert(link);
  return std::all_of(wanted.begin(), wanted.end(), [&](const ProductFile& file) {
    return TakeEntry(*held, format, file.relativePath, file.size);
  });
}

}  // namespace qel
