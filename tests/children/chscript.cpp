// A child that writes to its terminal what its arguments say, one after the
// other: "lines:N" N numbered lines, "text:T" the text T with \e, \a, \b,
// \t, \n and \r standing for their controls and \xHH for any byte,
// "sleep:MS" a pause, "read" a line read from the terminal, written back
// as "read [LINE]". Ends with exit code 0.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'e':
        out += '\x1b';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x':
        out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("lines:", 0) == 0) {
      int count = std::atoi(arg.c_str() + 6);
      for (int line = 1; line <= count; ++line) std::printf("line %d\n", line);
    } else if (arg.rfind("text:", 0) == 0) {
      std::fputs(Unescape(arg.substr(5)).c_str(), stdout);
    } else if (arg.rfind("sleep:", 0) == 0) {
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str() + 6)));
    } else if (arg == "read") {
      std::fflush(stdout);
      std::string line;
      if (!std::getline(std::cin, line)) line = "<end>";
      std::printf("read [%s]\n", line.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
