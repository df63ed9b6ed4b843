// The status screen with a word of every kind on it, drawn on the terminal
// and kept there while keys are read: each key read is shown as its
// character and scan code in hex from row 20 on; "c" first hands the
// terminal to a child and takes it back; Esc ends through FatalError.
#include <cstdio>
#include <cstdlib>

#include "launcher/fatal_error.h"
#include "launcher/start_up.h"
#include "launcher/status_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/startup.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv);
  qel::StartLauncher();
  qel::RecordLaunchState();
  qel::ShowStepStatus(qel::kCallingProductLine, "PROBE", 0x0F);
  qel::ShowBusy(qel::kParsingIniLine);
  qel::ShowDone(qel::kCalculatingSpaceLine);
  qel::ShowNotApplicable(qel::kDecompressLine);
  qel::ShowStepStatus(qel::kBackupDeleteLine, "Backup & Delete", 0x0A);
  qel::ShowStepStatus(qel::kCompressingLine, "Done (errorlevel 2)", 0x0E);
  dos::TheScreen().WriteText(19, 1, "ready", 0x7F);
  for (int row = 20;; ++row) {
    auto key = dos::ReadKey();
    if (!key || key->ch == 27) break;
    if (key->ch == 'c') {
      dos::SuspendTerminal();
      if (std::system("echo a child on the whole screen") != 0) break;
      dos::ResumeTerminal();
    }
    char text[16];
    std::snprintf(text, sizeof text, "key %02X %02X", key->ch, key->scan);
    dos::TheScreen().WriteText(row, 1, text, 0x07);
  }
  qel::FatalError("Probe ended");
}
