#include "launcher/status_screen.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace qel {
namespace {

constexpr int kStatusColumn = 42;
constexpr int kMessageRow = 19;
constexpr uint8_t kFrameAttr = 0x03, kLabelAttr = 0x03, kBannerAttr = 0x0B;

struct StepLine {
  int row;
  const char* label;
};
constexpr StepLine kStepLines[] = {
    {6, "Calling product                      : "},
    {8, "Parsing QEL.INI                      : "},
    {9, "Calculating space on target drive    : "},
    {10, "Decompress of product archive        : "},
    {11, "Backup/Delete product archive        : "},
    {12, "Creating working environment         : "},
    {13, "Execute of main program              : "},
    {15, "Compressing to product archive       : "},
    {16, "Delete of remaining files            : "},
    {17, "Delete of remaining sub-directories  : "},
};

constexpr const char* kTitle = "Product Launcher";
constexpr const char* kNotice = "Packed products on demand";
constexpr const char kLightToDark[] = "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2";
constexpr const char kDarkToLight[] = "\xB2\xB2\xB2\xB1\xB1\xB1\xB0\xB0\xB0";

std::string Banner() {
  std::string banner = std::string("QEL  V 15.50   ") + kTitle;
  banner.resize(33, ' ');
  return banner;
}

}  // namespace

int StepRow(int line) { return line >= 1 && line <= 10 ? kStepLines[line - 1].row : 0; }

void DrawStatusScreen() {
  dos::Screen& screen = dos::TheScreen();
  screen.Clear(screen.TextAttr());
  screen.SetTextAttr(0x07);
  screen.DrawFrame({1, 1, 80, 4}, kFrameAttr);
  for (int row : {2, 3}) screen.WriteText(row, 2, kLightToDark, kFrameAttr);
  screen.WriteText(2, 12, Banner(), kBannerAttr);
  screen.WriteText(2, 45, kNotice, kFrameAttr);
  for (int row : {2, 3}) screen.WriteText(row, 71, kDarkToLight, kFrameAttr);
  screen.DrawFrame({1, 5, 80, 18}, kFrameAttr);
  for (const StepLine& line : kStepLines) screen.WriteText(line.row, 3, line.label, kLabelAttr);
}

void ShowStepStatus(int line, std::string_view text, uint8_t attribute) {
  if (int row = StepRow(line)) dos::TheScreen().WriteText(row, kStatusColumn, text, attribute);
}

void ShowBusy(int line) { ShowStepStatus(line, "Busy", 0x8D); }
void ShowDone(int line) { ShowStepStatus(line, "Done", 0x0B); }
void ShowNotApplicable(int line) { ShowStepStatus(line, "N/A ", 0x0E); }

void ShowErrorlevel(int line, uint16_t exitWord, uint8_t attribute) {
  ShowStepStatus(line, "Done (errorlevel " + std::to_string(exitWord) + ")", attribute);
}

void ShowArchiverErrorlevel(int line, uint16_t exitWord) {
  ShowErrorlevel(line, exitWord, exitWord == 0 ? 0x0B : 0x0E);
}

void ShowNotices(const std::vector<std::string>& lines) {
  dos::Screen& screen = dos::TheScreen();
  for (std::size_t i = 0; i < lines.size() && kMessageRow + static_cast<int>(i) <= screen.Rows();
       ++i)
    screen.WriteText(kMessageRow + static_cast<int>(i), 1, lines[i], i == 0 ? 0x0E : 0x07);
}

namespace {

// The last row shown of a text cut short ends in "...".
void MarkCut(std::string& row, std::size_t columns) {
  constexpr std::string_view kMark = "...";
  if (row.size() + kMark.size() > columns)
    row.resize(columns > kMark.size() ? columns - kMark.size() : 0);
  row += kMark;
}

}  // namespace

void ShowStopDetails(const std::vector<std::string>& explanation,
                     const std::vector<std::string>& lines) {
  dos::Screen& screen = dos::TheScreen();
  std::size_t room = static_cast<std::size_t>(std::max(0, screen.Rows() - kMessageRow));
  std::vector<std::string> rows;
  for (const std::string& paragraph : explanation)
    for (std::string& row : dos::WrapToRows(paragraph, static_cast<std::size_t>(screen.Columns())))
      rows.push_back(std::move(row));
  // What to do comes first; the archiver's last lines get what is left,
  // one row at least. What the rows cannot show goes to the plain output
  // whole.
  std::size_t kept = std::min(rows.size(), !lines.empty() && room > 0 ? room - 1 : room);
  bool cut = kept < rows.size();
  if (cut) {
    rows.resize(kept);
    if (kept > 0) MarkCut(rows.back(), static_cast<std::size_t>(screen.Columns()));
  }
  std::size_t first = lines.size() > room - rows.size() ? lines.size() - (room - rows.size()) : 0;
  for (std::size_t i = first; i < lines.size(); ++i) rows.push_back(lines[i]);
  for (std::size_t i = 0; i < rows.size(); ++i)
    screen.WriteText(kMessageRow + 1 + static_cast<int>(i), 1, rows[i], 0x07);
  std::string all;
  for (const std::string& line : lines) all += dos::Cp437ToUtf8(line) + "\n";
  if (cut)
    for (const std::string& paragraph : explanation) all += dos::Cp437ToUtf8(paragraph) + "\n";
  dos::WritePlainOutput(all);
}

}  // namespace qel
