#include "tests/testkit/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cp437.h"

namespace qeltest {
namespace {

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// The colours an SGR sequence leaves, as a PC attribute.
struct Pen {
  int fg = -1, bg = -1;  // ANSI colour numbers, -1 the terminal's default
  bool bold = false, blink = false;

  void Apply(const std::vector<int>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      int p = params[i];
      if (p == 0)
        *this = Pen{};
      else if (p == 1)
        bold = true;
      else if (p == 5)
        blink = true;
      else if (p == 22)
        bold = false;
      else if (p == 25)
        blink = false;
      else if (p >= 30 && p <= 37)
        fg = p - 30;
      else if (p == 39)
        fg = -1;
      else if (p >= 40 && p <= 47)
        bg = p - 40;
      else if (p == 49)
        bg = -1;
      else if (p >= 90 && p <= 97)
        fg = p - 90 + 8;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        (p == 38 ? fg : bg) = params[i + 2];
        i += 2;
      }
    }
  }

  uint8_t Attr() const {
    static const int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI red is DOS 4, and so on
    int f = fg < 0 ? 7 : fg, b = bg < 0 ? 0 : bg;
    int attr = kDos[f & 7] | (bold || f >= 8 ? 8 : 0) | kDos[b & 7] << 4 | (blink ? 0x80 : 0);
    return static_cast<uint8_t>(attr);
  }
};

}  // namespace

std::vector<std::string> AsFromAShell(std::vector<std::string> program) {
  std::vector<std::string> command = {"/bin/sh", "-c", "\"$@\"; echo \"[exit $?]\"; exec sleep 300",
                                      "sh"};
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

bool TmuxSession::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::vector<std::string>& command,
                         const std::vector<std::string>& environment, const std::string& folder,
                         const std::string& term, int columns, int rows)
    : columns_(columns) {
  static int serial = 0;
  socket_ = "qeltest-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  config_ = (std::filesystem::temp_directory_path() / (socket_ + ".conf")).string();
  std::ofstream(config_) << "set -g default-terminal " << term << "\nset -g remain-on-exit on\n";
  std::string line = "env -i TERM=" + Quote(term);
  for (const std::string& entry : environment) line.append(1, ' ').append(Quote(entry));
  for (const std::string& word : command) line.append(1, ' ').append(Quote(word));
  Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
       Quote(folder) + " " + Quote(line));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::filesystem::remove(config_);
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return Output("tmux -L " + socket_ + " -f " + Quote(config_) + " " + arguments + " 2>/dev/null");
}

std::vector<std::vector<TerminalCell>> TmuxSession::Capture() const {
  std::string text = Tmux("capture-pane -p -e -t 0");
  std::vector<std::vector<TerminalCell>> rows;
  std::vector<TerminalCell> row;
  Pen pen;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      row.resize(static_cast<std::size_t>(columns_));
      rows.push_back(row);
      row.clear();
      ++at;
    } else if (text.compare(at, 2, "\x1b[") == 0) {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
      std::vector<int> params;
      std::string field;
      for (std::size_t i = at + 2; i <= end && end != std::string::npos; ++i) {
        if (i == end || text[i] == ';') {
          params.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
          field.clear();
        } else {
          field += text[i];
        }
      }
      if (end != std::string::npos && text[end] == 'm') pen.Apply(params);
      at = end == std::string::npos ? text.size() : end + 1;
    } else {
      row.push_back({dos::NextUtf8(text, at), pen.Attr()});
    }
  }
  return rows;
}

std::string TmuxSession::Text() const { return Tmux("capture-pane -p -t 0"); }

bool TmuxSession::WaitForText(const std::string& text) const {
  for (int i = 0; i < 200; ++i) {
    if (Text().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::WaitForEnd() const {
  for (int i = 0; i < 200; ++i) {
    if (Tmux("display-message -p -t 0 '#{pane_dead}'").starts_with("1")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TmuxSession::SendKeys(const std::string& keys, bool literal) const {
  Tmux("send-keys -t 0 " + std::string(literal ? "-l " : "") + Quote(keys));
}

}  // namespace qeltest
