#include "launcher/setting_help.h"

#include <vector>

#include "ini/ini_syntax.h"
#include "platform/environment.h"
#include "platform/host_names.h"
#include "platform/path_text.h"
#include "platform/paths.h"

namespace qel {
namespace {

std::string DriveOf(std::string_view path) {
  std::string expanded(dos::ExpandPath(path).view());
  return expanded.size() >= 2 && expanded[1] == ':' ? expanded.substr(0, 2) : std::string();
}

// The products whose sections the file has, "HELLO, DEMO".
std::string ProductsIn(const IniFile& ini) {
  std::string products;
  for (const IniLine& line : ini.Lines) {
    std::string header = dos::DosUpper(line.text());
    for (std::string_view suffix : {"-COMMON]", "-ADVANCED]"}) {
      if (!IniIsHeader(header) || !header.ends_with(suffix)) continue;
      std::string name = header.substr(1, header.size() - 1 - suffix.size());
      if (!name.empty() && (", " + products + ", ").find(", " + name + ", ") == std::string::npos)
        products += (products.empty() ? "" : ", ") + name;
    }
  }
  return products;
}

// The file as the user finds it: its full DOS path and its host path.
std::string IniName(const IniFile& ini) {
  return WithHostPath(dos::ExpandPath(ini.FileName).view());
}

// A header that starts like the section's but is not it: "[DMG-Comon]".
const IniLine* NearMiss(const IniFile& ini, std::string_view product, std::string_view header) {
  std::string start(1, '[');  // appended: GCC 12 warns falsely (-Wrestrict) of "[" + a string
  start.append(dos::DosUpper(product)).push_back('-');
  for (const IniLine& line : ini.Lines) {
    std::string upper = dos::DosUpper(line.text());
    if (IniIsHeader(upper) && upper.starts_with(start) && upper != header) return &line;
  }
  return nullptr;
}

}  // namespace

std::string WithHostPath(std::string_view dosPath) {
  std::string shown(dos::TrimTrailingBackslash(dosPath));
  std::string host = dos::ShownHostPath(shown);
  return host.empty() ? shown : shown + " (" + host + ")";
}

std::string DriveMapText() {
  std::string drives = dos::GetEnv("QELDRIVES");
  return drives.empty() ? "QELDRIVES is not set, so C: is /" : "QELDRIVES=" + drives;
}

std::string IniSearchHelp() {
  // What to do first: a long PATH may run past the rows the screen has.
  std::vector<std::string> folders = dos::LocateFolders();
  std::string text =
      "Run QELCFG to make one here, or put QEL.INI in one of the folders looked in (" +
      DriveMapText() + "): the current folder " + WithHostPath(folders[0]);
  if (folders.size() > 1 && !folders[1].empty()) text += ", QEL's own " + WithHostPath(folders[1]);
  std::string path;
  for (std::size_t i = 2; i < folders.size(); ++i) path += (i > 2 ? ", " : "") + folders[i];
  text += path.empty() ? " and PATH (no folder on a drive)" : " and PATH (" + path + ")";
  return text + ".";
}

std::string DirectoryHelp(std::string_view key, std::string_view directory) {
  std::string shown(dos::TrimTrailingBackslash(directory));
  std::string drive = DriveOf(shown);
  if (!drive.empty() && dos::ShownHostPath(drive + "\\").empty())
    return std::string(key) + " is " + shown + ", and drive " + drive + " is not mapped (" +
           DriveMapText() + "): map it in QELDRIVES, or change " + std::string(key) +
           " in QEL.INI.";
  return std::string(key) + " is " + WithHostPath(shown) + ", which is no folder (" +
         DriveMapText() + "): make it, set QELDRIVES, or change " + std::string(key) +
         " in QEL.INI.";
}

std::string ProgramHelp(std::string_view key, std::string_view path) {
  return std::string(key) + " names " + WithHostPath(path) + ", which is no file (" +
         DriveMapText() + "): correct it, or remove it and QEL finds its own archiver.";
}

std::string MissingProductKeyHelp(const IniFile& ini, std::string_view product,
                                  std::string_view section, std::string_view key) {
  std::string header = IniSectionHeader(section);
  for (const IniLine& line : ini.Lines)
    if (IniHeaderMatches(line.text(), header))
      return std::string(line.text()) + " (line " + std::to_string(line.number) + " of " +
             IniName(ini) + ") has no " + std::string(key) + "=: add it, or run QELCFG " +
             std::string(product) + ".";
  std::string text = IniName(ini) + " has no [" + std::string(section) + "]";
  if (const IniLine* near = NearMiss(ini, product, header))
    text += " (line " + std::to_string(near->number) + " has " + std::string(near->text()) + ")";
  std::string products = ProductsIn(ini);
  text += products.empty() ? "; it holds no product" : "; its products: " + products;
  return text + ". Add the product with QELCFG " + std::string(product) + ".";
}

}  // namespace qel
