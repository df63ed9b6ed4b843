// A program run on a real terminal: a tmux server of its own (private
// socket, no user configuration), one pane of the given size, and what that
// pane shows, cell by cell, with its colours as a PC text attribute.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct TerminalCell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;  // the colours shown, as a PC attribute
};

// A command that runs the program the way a shell does and says how it
// ended on the line the shell's prompt would take ("[exit N]"); the pane
// stays.
std::vector<std::string> AsFromAShell(std::vector<std::string> program);

class TmuxSession {
 public:
  // Runs `command` (words, no shell) with exactly `environment` in `folder`,
  // on a terminal of type `term`. The pane stays after the program ends.
  TmuxSession(const std::vector<std::string>& command, const std::vector<std::string>& environment,
              const std::string& folder, const std::string& term, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool Available();

  // Rows of cells, 0-based; cells past the pane's text are blank.
  std::vector<std::vector<TerminalCell>> Capture() const;
  // The pane's text as UTF-8, one row per line.
  std::string Text() const;
  // Waits (up to a few seconds) until the text shows up; false if it never does.
  bool WaitForText(const std::string& text) const;
  // Waits until the program has ended; false if it does not.
  bool WaitForEnd() const;
  // tmux key names ("Up", "Escape") or literal text with `literal`.
  void SendKeys(const std::string& keys, bool literal = false) const;

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string socket_;
  std::string config_;
  int columns_;
};

}  // namespace qeltest
