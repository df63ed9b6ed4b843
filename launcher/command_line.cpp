/*
 * Sorts the launcher's parameters: the first-time switch is taken wherever it stands, the first
 * other parameter names the product, and the rest are joined for the main program in their own
 * case.
 */
#include "launcher/command_line.h"

#include "platform/paths.h"

namespace qel {
namespace {

constexpr std::string_view kFirstTimeSwitch = "/QELFIRSTTIME";

// Without the cast, characters above 127 would be negative where char is signed, and count as
// blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

bool AsksForHelp(const std::vector<std::string>& params) {
  for (const std::string& param : params) {
    std::string upper = dos::DosUpper(param);
    if (upper == "-?" || upper == "/?" || upper == "?") return true;
  }
  return false;
}

CommandLine ParseCommandLine(const std::vector<std::string>& params) {
  CommandLine line;
  for (const std::string& param : params) {
    std::string upper = dos::DosUpper(param);
    if (upper == kFirstTimeSwitch) {
      line.FirstTime = true;
    } else if (line.ProductName.empty()) {
      // The whole parameter is judged, not only the 8 characters kept.
      line.ProductName = upper;
      line.productNameValid = IsValidProductName(upper);
    } else {
      line.MainProgramParams += ' ';
      line.MainProgramParams += param;
    }
  }
  // Drops the blank that the joining puts in front.
  std::string_view params255 = line.MainProgramParams.view();
  while (!params255.empty() && IsBlankOrControl(params255.front())) params255.remove_prefix(1);
  while (!params255.empty() && IsBlankOrControl(params255.back())) params255.remove_suffix(1);
  // Copied to a string first, as the view points into the very text being assigned.
  line.MainProgramParams = std::string(params255);
  return line;
}

}  // namespace qel
