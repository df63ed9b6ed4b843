#include "platform/window_writer.h"

#include <algorithm>
#include <charconv>

#include "platform/cp437.h"

namespace dos {

WindowWriter::WindowWriter(const Rect& window, uint8_t attr, int row, int column)
    : window_(window), attr_(attr), row_(window.top), column_(window.left) {
  MoveTo(row, column);
}

void WindowWriter::MoveTo(int row, int column) {
  row_ = std::clamp(row, window_.top, window_.bottom);
  column_ = std::clamp(column, window_.left, window_.right);
}

void WindowWriter::Put(Screen& screen, uint8_t ch) {
  switch (ch) {
    case 7:
      return;
    case 8:
      if (column_ > window_.left) {
        --column_;
        screen.WriteText(row_, column_, " ", attr_);
      }
      return;
    case 9:
      for (int blanks = 8 - (column_ - window_.left) % 8; blanks > 0; --blanks) Write(screen, ' ');
      return;
    case 10:
      LineFeed(screen);
      return;
    case 13:
      column_ = window_.left;
      return;
    default:
      Write(screen, ch);
  }
}

void WindowWriter::Write(Screen& screen, uint8_t ch) {
  char text = static_cast<char>(ch);
  screen.WriteText(row_, column_, std::string_view(&text, 1), attr_);
  if (++column_ > window_.right) {
    column_ = window_.left;
    LineFeed(screen);
  }
}

void WindowWriter::LineFeed(Screen& screen) {
  if (row_ < window_.bottom) {
    ++row_;
    return;
  }
  if (scrolledOut_) scrolledOut_->push_back(WindowRowText(screen, window_, window_.top));
  screen.ScrollUp(window_, 1, attr_);
}

std::string WindowRowText(const Screen& screen, const Rect& window, int row) {
  std::string text;
  for (int column = window.left; column <= window.right; ++column)
    text += static_cast<char>(screen.At(row, column).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

namespace {

constexpr uint8_t kEsc = 0x1B;

int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A parameter of a CSI sequence: missing or 0 counts as 1.
int Parameter(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value < 1 ? 1 : value;
}

}  // namespace

void ConsoleStream::Feed(std::string_view bytes, Screen& screen, WindowWriter& writer) {
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kText:
        Text(byte, screen, writer);
        break;
      case State::kEscape:
        if (byte == '[') {
          csi_.clear();
          state_ = State::kCsi;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
          state_ = State::kString;
        } else if (byte >= 0x20 && byte <= 0x2F) {
          state_ = State::kEscapeIntermediate;
        } else if (byte >= 0x30 && byte <= 0x7E) {
          state_ = State::kText;
        } else {
          Control(byte, screen, writer);
        }
        break;
      case State::kEscapeIntermediate:
        if (byte >= 0x30 && byte <= 0x7E)
          state_ = State::kText;
        else if (byte < 0x20 || byte > 0x2F)
          Control(byte, screen, writer);
        break;
      case State::kCsi:
        if (byte >= 0x20 && byte <= 0x3F)
          csi_ += static_cast<char>(byte);
        else if (byte >= 0x40 && byte <= 0x7E)
          EndCsi(byte, writer);
        else
          Control(byte, screen, writer);
        break;
      case State::kString:
        // An operating system command, device control string and the like:
        // up to the string terminator (ESC \) or a bell.
        if (byte == kEsc) state_ = State::kStringEscape;
        if (byte == 7 || byte == 0x18 || byte == 0x1A) state_ = State::kText;
        break;
      case State::kStringEscape:
        state_ = byte == kEsc ? State::kStringEscape : byte == '\\' ? State::kText : State::kString;
        break;
    }
  }
}

void ConsoleStream::Text(uint8_t byte, Screen& screen, WindowWriter& writer) {
  if (!utf8_.empty()) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ += static_cast<char>(byte);
      if (static_cast<int>(utf8_.size()) == utf8Length_) FlushUtf8(screen, writer);
      return;
    }
    FlushUtf8(screen, writer);  // cut short: its bytes stand for themselves
  }
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (int length = Utf8Length(byte)) {
    utf8_.assign(1, static_cast<char>(byte));
    utf8Length_ = length;
  } else {
    writer.Put(screen, byte);
  }
}

void ConsoleStream::FlushUtf8(Screen& screen, WindowWriter& writer) {
  std::string bytes;
  bytes.swap(utf8_);
  if (static_cast<int>(bytes.size()) == utf8Length_) {
    std::size_t at = 0;
    char32_t c = NextUtf8(bytes, at);
    bool valid = c != U'\uFFFD' && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF &&
                 c >= (utf8Length_ == 2   ? 0x80u
                       : utf8Length_ == 3 ? 0x800u
                                          : 0x10000u);
    if (valid) {
      writer.Put(screen, UnicodeToCp437(c).value_or('?'));
      return;
    }
  }
  // Not UTF-8: the bytes are code page 437 characters, as a DOS program's are.
  for (char c : bytes) writer.Put(screen, static_cast<uint8_t>(c));
}

// A control character inside a sequence: CAN and SUB cancel it, ESC starts
// a new one, the others act as they would in text.
void ConsoleStream::Control(uint8_t byte, Screen& screen, WindowWriter& writer) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (byte == 0x18 || byte == 0x1A || byte >= 0x20) {
    state_ = State::kText;
    return;
  }
  writer.Put(screen, byte);
}

void ConsoleStream::EndCsi(uint8_t final, WindowWriter& writer) {
  state_ = State::kText;
  if (final != 'H' && final != 'f') return;
  // Only the plain form positions the cursor; private forms mean something else.
  if (csi_.find_first_not_of("0123456789;") != std::string::npos) return;
  std::string_view params = csi_;
  std::size_t semicolon = params.find(';');
  int row = Parameter(params.substr(0, semicolon));
  int column = semicolon == std::string_view::npos ? 1 : Parameter(params.substr(semicolon + 1));
  writer.MoveTo(row, column);
}

}  // namespace dos
