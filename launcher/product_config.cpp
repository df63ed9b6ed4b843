#include "launcher/product_config.h"

#include <string>

namespace qel {

ProductConfig& Config() {
  static ProductConfig config;
  return config;
}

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
