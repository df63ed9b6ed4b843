#include "archivers/lzh/lzh_reader.h"

#include <lhasa.h>

#include <algorithm>
#include <array>

#include "archivers/lzh/lzh_header.h"

namespace qel::archivers::lzh {

namespace {

int ReadSource(void* handle, void* buffer, size_t length) {
  int64_t got = static_cast<ByteSource*>(handle)->Read(
      std::span(static_cast<uint8_t*>(buffer), std::min<size_t>(length, INT32_MAX)));
  return static_cast<int>(got);
}

int SkipSource(void* handle, size_t bytes) {
  return static_cast<ByteSource*>(handle)->Skip(static_cast<int64_t>(bytes)) ? 1 : 0;
}

// The stored name as it stands, but for empty and "." components: liblhasa
// would drop ".." (a name to refuse, not to extract elsewhere) and turn the
// all-capital names of DOS archives into small letters.
std::string StoredName(const LHAFileHeader& h) {
  std::string raw = RawHeaderName(h.raw_data, h.raw_data_len);
  std::string name = !raw.empty() && raw[0] == '\\' ? "\\" : "";
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = std::min(raw.find('\\', start), raw.size());
    std::string_view part(raw.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!name.empty() && name.back() != '\\') name += '\\';
      name += part;
    }
    start = end + 1;
  }
  return name;
}

const LHAInputStreamType kSourceStream = {ReadSource, SkipSource, nullptr};

std::string DosName(const char* path, const char* file) {
  std::string name = std::string(path ? path : "") + (file ? file : "");
  std::replace(name.begin(), name.end(), '/', '\\');
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

// Levels 0 and 1 keep the DOS date and time as stored; later levels keep
// seconds since 1970.
dos::DosDateTime MemberTime(const LHAFileHeader& h) {
  if (h.header_level < 2 && h.raw_data_len > kTime.at + 4)
    return dos::DosDateTime(kTime.Get(std::span(h.raw_data, h.raw_data_len)));
  return dos::DosTimeFromUnixTime(h.timestamp);
}

}  // namespace

struct LzhReader::State {
  ByteSource& source;
  LHAInputStream* stream = nullptr;
  LHAReader* reader = nullptr;
  LHAFileHeader* current = nullptr;
  int64_t memberEnd = 0;  // where the current member's data ends
  // The current member's data, decoded by a decoder of our own over the
  // source: liblhasa's reader would reckon the CRC a second time.
  LHADecoder* decoder = nullptr;
  int64_t packedAt = 0;  // the next packed byte to hand the decoder
  uint64_t decoded = 0;

  explicit State(ByteSource& s) : source(s) {}
  ~State() { DropDecoder(); }

  void DropDecoder() {
    if (decoder) lha_decoder_free(decoder);
    decoder = nullptr;
  }

  static size_t ReadPacked(void* buffer, size_t length, void* data) {
    auto* s = static_cast<State*>(data);
    int64_t left = s->memberEnd - s->packedAt;
    std::size_t want = static_cast<std::size_t>(std::min<int64_t>(left, int64_t(length)));
    if (want == 0 || !s->source.Seek(s->packedAt)) return 0;
    int64_t got = s->source.Read(std::span(static_cast<uint8_t*>(buffer), want));
    if (got <= 0) return 0;
    s->packedAt += got;
    return static_cast<size_t>(got);
  }

  // A walk that stops where the last member ended, at the end of the file
  // or at a zero byte, has reached the end of the archive.
  bool CleanEnd() {
    if (memberEnd >= source.Size()) return true;
    return source.Seek(memberEnd) && source.ReadByte() == 0;
  }

  // The header that failed reaches past the end of the file.
  bool CutShort() {
    std::array<uint8_t, kName> h;  // all but the name of a level 0 or 1 header
    if (!source.Seek(memberEnd) || !source.ReadExact(h)) return true;
    int64_t length = kLevel.Get(h) == 2 ? kTotalSize.Get(h) : kBaseSize.Get(h) + kBaseSizeBias;
    return memberEnd + length > source.Size();
  }
};

LzhReader::LzhReader(ByteSource& source) : state_(std::make_unique<State>(source)) {
  state_->stream = lha_input_stream_new(&kSourceStream, &source);
  if (state_->stream) state_->reader = lha_reader_new(state_->stream);
  if (state_->reader) lha_reader_set_dir_policy(state_->reader, LHA_READER_DIR_PLAIN);
}

LzhReader::~LzhReader() {
  if (state_->reader) lha_reader_free(state_->reader);
  if (state_->stream) lha_input_stream_free(state_->stream);
}

LzhStep LzhReader::Next(LzhMemberInfo& member) {
  State& s = *state_;
  if (!s.reader) return LzhStep::kDamaged;
  // liblhasa steps over the data from where the header ended.
  if (s.current && !s.source.Seek(s.memberEnd - static_cast<int64_t>(s.current->compressed_length)))
    return LzhStep::kDamaged;
  s.DropDecoder();
  s.current = lha_reader_next_file(s.reader);
  if (!s.current) return s.CleanEnd() ? LzhStep::kEnd : LzhStep::kDamaged;
  const LHAFileHeader& h = *s.current;
  member = LzhMemberInfo{};
  member.start = s.memberEnd;
  s.memberEnd = s.source.Position() + static_cast<int64_t>(h.compressed_length);
  member.end = s.memberEnd;
  s.packedAt = s.source.Position();
  s.decoded = 0;

  member.method.assign(h.compress_method, kMethodIdLength);
  member.directory = member.method == kDirectoryMethod && !h.symlink_target;
  if (h.symlink_target) member.link = DosName(h.symlink_target, nullptr);
  member.macBinary = h.os_type == LHA_OS_TYPE_MACOS;
  member.name = StoredName(h);
  // A symbolic link keeps its target in the name; liblhasa splits it off.
  if (member.name.empty() || member.link) member.name = DosName(h.path, h.filename);
  member.size = h.length;
  member.packedSize = h.compressed_length;
  member.time = MemberTime(h);
  member.attr = RawHeaderAttribute(h.raw_data, h.raw_data_len)
                    .Without(dos::DosAttr::kDirectory | dos::DosAttr::kVolumeLabel);
  if (member.directory) member.attr = member.attr.With(dos::DosAttr::kDirectory);
  if (LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_UNIX_PERMS))
    member.permissions = static_cast<uint16_t>(h.unix_perms & 0777);
  return LzhStep::kMember;
}

bool LzhReader::cutShort() const { return state_->CutShort(); }

bool LzhReader::CanDecode() const {
  if (!state_->current) return false;
  std::string method(state_->current->compress_method, kMethodIdLength);
  return lha_decoder_for_name(method.data()) != nullptr;
}

std::size_t LzhReader::ReadData(std::span<uint8_t> buffer) {
  State& s = *state_;
  if (!s.current) return 0;
  if (!s.decoder) {
    std::string method(s.current->compress_method, kMethodIdLength);
    LHADecoderType* type = lha_decoder_for_name(method.data());
    if (!type) return 0;
    s.decoder = lha_decoder_new(type, State::ReadPacked, &s, s.current->length);
    if (!s.decoder) return 0;
  }
  std::size_t got = lha_decoder_read(s.decoder, buffer.data(), buffer.size());
  s.decoded += got;
  return got;
}

bool LzhReader::DataWhole() const {
  const State& s = *state_;
  return s.current && s.decoder && s.decoded == s.current->length &&
         lha_decoder_get_crc(s.decoder) == s.current->crc;
}

}  // namespace qel::archivers::lzh
