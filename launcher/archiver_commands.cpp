#include "launcher/archiver_commands.h"

#include <string>

#include "platform/programs.h"

namespace qel {
namespace {

struct UnpackingRow {
  const char* kind;
  dos::PathText ProductConfig::*program;
  dos::ExtraParmText ProductConfig::*extraParm;
  const char* switches;
};

const UnpackingRow kUnpacking[] = {
    {"ZIP", &ProductConfig::PKUNZIPPath, &ProductConfig::PKUNZIPExtraParm, "-d -n "},
    {"ARJ", &ProductConfig::ARJPath, &ProductConfig::ARJExtraParm, "x -+ -y -a "},
    {"LZH", &ProductConfig::LZHPath, &ProductConfig::LZHExtraParm, "x /m+ "},
    {"SQZ", &ProductConfig::SQZPath, &ProductConfig::SQZExtraParm, "x -o0 "},
    {"HYP", &ProductConfig::HYPERPath, &ProductConfig::HYPERExtraParm, "-x -r -p "},
};

struct PackingRow {
  const char* kind;
  dos::PathText ProductConfig::*program;
  dos::ExtraParmText ProductConfig::*extraParm;
  // With sub-directories new and update, without new and update.
  const char* switches[2][2];
  const char* temporarySwitch;  // followed by TemporaryArchiveDir and a blank; none: one blank
  const char* files[2];         // with and without sub-directories
};

const PackingRow kPacking[] = {
    {"ZIP",
     &ProductConfig::PKZIPPath,
     &ProductConfig::PKZIPExtraParm,
     {{"-m -p -r -wHSR ", "-mu -p -r -wHSR "}, {"-m -p -wHSR ", "-mu -p -wHSR "}},
     " -b",
     {" *.*", " *.*"}},
    {"ARJ",
     &ProductConfig::ARJPath,
     &ProductConfig::ARJExtraParm,
     {{"m -+ -a -y -r ", "u -d -+ -a -y -r "}, {"m -+ -a -y ", "u -d -+ -a -y "}},
     " -w",
     {" *.*", " *.*"}},
    {"LZH",
     &ProductConfig::LZHPath,
     &ProductConfig::LZHExtraParm,
     {{"m /r+ /x+ /a+ /m+ ", "u /r+ /x+ /a+ /m+ "}, {"m /a+ /m+ ", "u /a+ /m+ "}},
     " /w",
     {" *.*", " *.*"}},
    {"SQZ",
     &ProductConfig::SQZPath,
     &ProductConfig::SQZExtraParm,
     {{"a ", "u "}, {"a ", "u "}},
     nullptr,
     {" /s /p0 *.*", " /p0 *.*"}},
    {"HYP",
     &ProductConfig::HYPERPath,
     &ProductConfig::HYPERExtraParm,
     {{"-m -r -p ", "-u -r -p "}, {"-m ", "-u "}},
     nullptr,
     {" *.*", " *.*"}},
};

template <class Row, std::size_t N>
const Row& RowOf(const Row (&rows)[N], const ProductConfig& config) {
  for (const Row& row : rows)
    if (config.UseArchiver == row.kind) return row;
  return rows[0];  // the configuration admits no other kind
}

}  // namespace

ArchiverCommand UnpackingCommand(const ProductConfig& config) {
  const UnpackingRow& row = RowOf(kUnpacking, config);
  dos::Text255 parameters(row.switches);
  parameters += config.*row.extraParm;
  parameters += dos::TailArgument(ArchivePath(config));
  return {config.*row.program, parameters};
}

bool PacksAnew(const ProductConfig& config, bool resumed) {
  return config.CreateNew || config.FirstTime || resumed;
}

ArchiverCommand PackingCommand(const ProductConfig& config, bool resumed) {
  const PackingRow& row = RowOf(kPacking, config);
  dos::Text255 parameters(
      row.switches[config.UseSubdirectories ? 0 : 1][PacksAnew(config, resumed) ? 0 : 1]);
  parameters += config.*row.extraParm;
  if (row.temporarySwitch) {
    parameters += row.temporarySwitch;
    parameters += dos::TailArgument(config.TemporaryArchiveDir);
    parameters += " ";
  } else {
    parameters += " ";
  }
  parameters += dos::TailArgument(ArchivePath(config));
  parameters += row.files[config.UseSubdirectories ? 0 : 1];
  return {config.*row.program, parameters};
}

}  // namespace qel
