/*
 * Holds the one configuration of a run and derives from it the archive path, the backup path and
 * the pair of fields that belongs to an archiver program.
 */
#include "launcher/product_config.h"

#include <string>

namespace qel {

ProductConfig& Config() {
  static ProductConfig config;
  return config;
}

ArchiverFields FieldsOf(const settings::ArchiverProgram& program) {
  struct Row {
    const settings::ArchiverProgram& program;
    ArchiverFields fields;
  };
  static const Row kRows[] = {
      {settings::PKZIP, {&ProductConfig::PKZIPPath, &ProductConfig::PKZIPExtraParm}},
      {settings::PKUNZIP, {&ProductConfig::PKUNZIPPath, &ProductConfig::PKUNZIPExtraParm}},
      {settings::ARJ, {&ProductConfig::ARJPath, &ProductConfig::ARJExtraParm}},
      {settings::LZH, {&ProductConfig::LZHPath, &ProductConfig::LZHExtraParm}},
      {settings::SQZ, {&ProductConfig::SQZPath, &ProductConfig::SQZExtraParm}},
      {settings::HYPER, {&ProductConfig::HYPERPath, &ProductConfig::HYPERExtraParm}},
  };
  // Rows match by address, not by content: a copy of a table entry would match none and get the
  // PKZIP fields.
  for (const Row& row : kRows)
    if (&row.program == &program) return row.fields;
  return kRows[0].fields;  // every program of the archiver table is above
}

// Joins the parts as they stand, so the directory must already end in a backslash: "C:\ARC\",
// "DEMO" and "ZIP" give "C:\ARC\DEMO.ZIP".
dos::PathText ArchivePath(const ProductConfig& config) {
  return dos::PathText(std::string(config.ProductArchiveDirectory.view()) +
                       std::string(config.ProductName.view()) + "." +
                       std::string(config.UseArchiver.view()));
}

dos::PathText BackupPath(const ProductConfig& config) {
  return dos::PathText(std::string(config.MakeBackup.view()) +
                       std::string(config.ProductName.view()) + ".BAK");
}

}  // namespace qel
