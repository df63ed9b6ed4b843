/*
 * Gives the archiver tests a second opinion on packed data, and input that can be made again from
 * a seed. Single compressed streams and entire archives are fed to liblhasa from memory: a read
 * callback copies out the next bytes and moves a position kept in a cursor on the calling
 * function's stack, so cursor and bytes must outlive the liblhasa object that reads them. Decoded
 * data is drained in pieces of up to 64 KiB until a read gives 0. The sample makers draw from
 * std::mt19937, whose sequence the standard fixes.
 */
#include "tests/archivers/lh5_decode.h"

#include <lhasa.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "archivers/lzh/crc16.h"

namespace qeltest {

namespace {

struct StreamCursor {
  const std::vector<uint8_t>* bytes;
  std::size_t at = 0;
};

// Hands over at most what is left, then 0, which liblhasa takes as the end of the input. The
// position never passes the size, so the subtraction cannot wrap.
size_t ReadStream(void* buffer, size_t length, void* data) {
  auto* cursor = static_cast<StreamCursor*>(data);
  std::size_t n = std::min(length, cursor->bytes->size() - cursor->at);
  std::memcpy(buffer, cursor->bytes->data() + cursor->at, n);
  cursor->at += n;
  return n;
}

}  // namespace

std::optional<std::string> LhaDecode(const std::string& method, const std::vector<uint8_t>& stream,
                                     std::size_t length) {
  // lha_decoder_for_name takes a non-const char*, so it gets a copy to point into.
  std::string name = method;
  LHADecoderType* type = lha_decoder_for_name(name.data());
  if (type == nullptr) return std::nullopt;
  StreamCursor cursor{&stream};
  // The length is that of the unpacked data: the decoder stops there by itself, so a different
  // size below can only mean too little.
  LHADecoder* decoder = lha_decoder_new(type, ReadStream, &cursor, length);
  if (decoder == nullptr) return std::nullopt;
  std::string out;
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    size_t got = lha_decoder_read(decoder, buffer.data(), buffer.size());
    if (got == 0) break;
    out.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  lha_decoder_free(decoder);
  if (out.size() != length) return std::nullopt;
  return out;
}

std::string SampleText(std::size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",     "archive", "of",     "product",  "and",      "a",       "file", "directory",
      "is",      "packed",  "to",     "in",       "unpacked", "program", "when", "with",
      "drive",   "space",   "free",   "launcher", "settings", "that",    "each", "run",
      "QEL.INI", "main",    "backup", "for",      "its",      "name",    "time", "attribute"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)];
    // Of 16 values one ends a sentence, one gives a comma and the other 14 a plain space.
    unsigned r = random() % 16;
    text += r == 0 ? ".\n" : r == 1 ? ", " : " ";
  }
  // The last word may overshoot the size, so the text is cut, perhaps in mid-word.
  text.resize(size);
  return text;
}

std::string RandomBytes(std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

}  // namespace qeltest

namespace qeltest {

namespace {

uint16_t Crc16Of(const std::string& data) {
  return qel::archivers::lzh::Crc16(
      0, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

struct MemoryStream {
  const std::string* bytes;
  std::size_t at = 0;
};

int ReadMemory(void* handle, void* buffer, size_t length) {
  auto* s = static_cast<MemoryStream*>(handle);
  std::size_t n = std::min(length, s->bytes->size() - s->at);
  std::memcpy(buffer, s->bytes->data() + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

}  // namespace

std::vector<LhasaMember> LhasaMembers(const std::string& archive) {
  // Without a skip callback liblhasa reads its way past unwanted data; without a close callback
  // the memory stays the caller's.
  static const LHAInputStreamType kType = {ReadMemory, nullptr, nullptr};
  MemoryStream memory{&archive};
  LHAInputStream* stream = lha_input_stream_new(&kType, &memory);
  LHAReader* reader = lha_reader_new(stream);
  lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
  std::vector<LhasaMember> members;
  while (LHAFileHeader* h = lha_reader_next_file(reader)) {
    LhasaMember m;
    m.path = h->path ? h->path : "";
    m.filename = h->filename ? h->filename : "";
    m.method = h->compress_method;
    m.level = h->header_level;
    // The field means something only when its flag is set; otherwise the optional stays empty.
    if (LHA_FILE_HAVE_EXTRA(h, LHA_FILE_UNIX_PERMS)) m.unixPerms = h->unix_perms;
    m.timestamp = h->timestamp;
    // A directory has no data to read, so its dataWhole stays false and says nothing about damage.
    if (m.method != "-lhd-") {
      std::vector<char> buffer(65536);
      for (;;) {
        size_t got = lha_reader_read(reader, buffer.data(), buffer.size());
        if (got == 0) break;
        m.data.append(buffer.data(), got);
      }
      m.dataWhole = m.data.size() == h->length && Crc16Of(m.data) == h->crc;
    }
    // The header belongs to the reader and lasts until the next call for a member, so what is
    // wanted has been copied by now.
    members.push_back(std::move(m));
  }
  lha_reader_free(reader);
  lha_input_stream_free(stream);
  return members;
}

}  // namespace qeltest
