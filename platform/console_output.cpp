#include "platform/console_output.h"

#include <cstdio>

#include "platform/program_end.h"
#include "platform/screen.h"

namespace dos {
namespace {

void Teletype(std::string_view text) {
  Screen& screen = TheScreen();
  for (char c : text) {
    if (c == '\n') screen.Teletype('\r');
    screen.Teletype(static_cast<uint8_t>(c));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  detail::AllowEnd();
  std::fwrite(text.data(), 1, text.size(), stdout);
  Teletype(text);
}

void WriteStandardError(std::string_view text) {
  detail::AllowEnd();
  // What came before on standard output goes first, as on one console.
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  Teletype(text);
}

}  // namespace dos
