/*
 * Opens an ARJ archive for reading, extracts its members or carries them over into a new archive,
 * and holds the helpers for numbering, splitting and copying. Load comes first: it fills headers_
 * and members_ in the same order, so one index serves both. Extraction is handed to a shared
 * Unpacking, made on first use, while CopyMember reads file_ itself under lock_.
 */
#include <cstdio>

#include "archivers/arj/arj_engine.h"
#include "archivers/arj/arj_unpack.h"

namespace qel::archivers::arj {
namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
// Makes small files count too: 128 empty ones add up to 2 MiB, the work of one run.
constexpr uint64_t kWorkPerFile = 16 << 10;
constexpr uint64_t kWorkPerRun = 2 << 20;

}  // namespace

std::string NumberedName(std::size_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "%08zu", index + 1);
  return name;
}

std::vector<std::vector<std::size_t>> SplitWork(const std::vector<std::size_t>& members,
                                                const std::vector<uint64_t>& sizes, int runs) {
  uint64_t total = 0;
  for (std::size_t i : members) total += sizes[i] + kWorkPerFile;
  // Ten files of 1 MiB with `runs` 4: the total holds five times kWorkPerRun, so 4 are wanted, and
  // the loop deals out 3, 2, 3 and 2 files. Little work still gets one run.
  uint64_t wanted = std::max<uint64_t>(1, std::min<uint64_t>(runs, total / kWorkPerRun));
  std::vector<std::vector<std::size_t>> split(1);
  uint64_t done = 0;
  for (std::size_t i : members) {
    // A new run begins where the work so far passes the next share.
    if (!split.back().empty() && done * wanted >= total * split.size()) split.emplace_back();
    split.back().push_back(i);
    done += sizes[i] + kWorkPerFile;
  }
  // Only an empty `members` leaves the first run empty; the result then has no runs.
  if (split.back().empty()) split.pop_back();
  return split;
}

Outcome CopyBytes(InputFile& from, uint32_t offset, uint32_t count, OutputFile& out) {
  // The block is never larger than `count`; with a count of 0 nothing is read or written.
  std::vector<uint8_t> block(std::min<std::size_t>(count, kCopyBlock));
  while (count > 0) {
    std::span<uint8_t> part(block.data(), std::min<std::size_t>(count, block.size()));
    if (!from.ReadExactly(offset, part)) return {Failure::kCutShort, "the archive is cut short"};
    if (!out.Write(part)) return {out.failure(), "cannot write the archive"};
    offset += static_cast<uint32_t>(part.size());
    count -= static_cast<uint32_t>(part.size());
  }
  return {};
}

ArjReader::ArjReader() = default;
ArjReader::~ArjReader() = default;

bool ArjReader::Load(const dos::DosPath& path, Outcome& outcome) {
  if (!file_.Open(path)) {
    outcome = {Failure::kArchiveMissing,
               "cannot open " + path.str() + " (DOS error " + std::to_string(file_.error()) + ")"};
    return false;
  }
  if (!ReadArchive(file_, main_, headers_, outcome)) return false;
  for (const Header& header : headers_) members_.push_back(MemberOf(header));
  return true;
}

Outcome ArjReader::Extract(std::size_t index, MemberOutput& out) {
  {
    // Held just while Unpacking is made, so that callers arriving together share one, yet can wait
    // for different members at the same time.
    std::lock_guard<std::mutex> hold(lock_);
    if (!unpacking_) unpacking_ = std::make_unique<Unpacking>(file_, headers_);
  }
  return unpacking_->Extract(index, out);
}

Outcome ArjReader::CopyMember(std::size_t index, OutputFile& out) {
  std::lock_guard<std::mutex> hold(lock_);
  const Header& header = headers_[index];
  std::vector<uint8_t> bytes = Serialize(header);
  if (!out.Write(bytes)) return {out.failure(), "cannot write the archive"};
  // ReadArchive lists only binary, text and directory members, so all but directories have packed
  // bytes to copy.
  bool hasData = header.FileType() != kTypeDirectory;
  return hasData ? CopyBytes(file_, header.dataOffset, header.Packed(), out) : Outcome{};
}

std::unique_ptr<ArchiveReader> ArjEngine::Open(const dos::DosPath& archive, Outcome& outcome) {
  auto reader = std::make_unique<ArjReader>();
  if (!reader->Load(archive, outcome)) return nullptr;
  return reader;
}

}  // namespace qel::archivers::arj
