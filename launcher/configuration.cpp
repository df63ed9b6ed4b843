#include "launcher/configuration.h"

#include <memory>

#include "fileutil/file_util.h"
#include "ini/ini_file.h"
#include "launcher/ini_schema.h"
#include "launcher/runner_settings.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace qel {
namespace {

// A directory is usable when it can be made current; a trailing "\" is
// refused there except on a root.
bool DirectoryUsable(std::string_view directory) {
  return dos::DirectoryExists(TrimTrailingBackslash(directory));
}

dos::DirText FullDirectory(std::string_view value) {
  return dos::DirText(dos::AddTrailingBackslash(dos::ExpandPath(value)));
}

void HandRunnerSwitches(const ProductConfig& config) {
  SwapExecSwitches().emsAllowed = config.UseEMS;
  WindowSwapExecSwitches().emsAllowed = config.UseEMS;
  SwapExecSwitches().xmsAllowed = config.UseXMS;
}

struct Archiver {
  dos::PathText ProductConfig::*path;
  dos::ExtraParmText ProductConfig::*extraParm;
  const schema::ArchiverKeys& keys;
};

const Archiver kArchivers[] = {
    {&ProductConfig::PKZIPPath, &ProductConfig::PKZIPExtraParm, schema::PKZIP},
    {&ProductConfig::PKUNZIPPath, &ProductConfig::PKUNZIPExtraParm, schema::PKUNZIP},
    {&ProductConfig::ARJPath, &ProductConfig::ARJExtraParm, schema::ARJ},
    {&ProductConfig::LZHPath, &ProductConfig::LZHExtraParm, schema::LZH},
    {&ProductConfig::SQZPath, &ProductConfig::SQZExtraParm, schema::SQZ},
    {&ProductConfig::HYPERPath, &ProductConfig::HYPERExtraParm, schema::HYPER},
};

// A configured archiver must exist; otherwise the program search finds the
// default, made a full path since the archivers run in the product directory.
std::string ReadArchiver(const IniFile& ini, const Archiver& archiver, ProductConfig& config) {
  const schema::ArchiverKeys& keys = archiver.keys;
  dos::Text255 configured = IniGetString(ini, keys.pathKey, schema::kCommon, "");
  dos::PathText& path = config.*archiver.path;
  if (!configured.empty()) {
    path = dos::ExpandPath(configured);
    if (!CanOpenFile(path)) return std::string(keys.pathKey) + ", program not found";
  } else {
    path = schema::LocateDefaultProgram(keys);
    if (!path.empty()) path = dos::ExpandPath(path);
  }
  dos::Text255 extra = IniGetString(ini, keys.extraParmKey, schema::kCommon, "");
  config.*archiver.extraParm = extra;
  if (!extra.empty()) config.*archiver.extraParm += ' ';
  return {};
}

bool ReadSwitch(const IniFile& ini, const schema::Switch& setting, std::string_view section) {
  return IniGetBool(ini, setting.key, section, setting.byDefault);
}

bool ReadSwitch(const IniFile& ini, const schema::Switch& setting, std::string_view section,
                bool commonValue) {
  return IniGetBool(ini, setting.key, section, commonValue);
}

std::string ReadCommon(const IniFile& ini, ProductConfig& config,
                       std::string_view launchDirectory) {
  using namespace schema;
  config.UseArchiver = IniGetString(ini, UseArchiver, kCommon, kDefaultArchiver);
  if (!IsArchiveKind(config.UseArchiver)) return "UseArchiver [Common] not ZIP,LZH,SQZ,HYP or ARJ";
  config.UseSubdirectories = ReadSwitch(ini, UseSubdirectories, kCommon);

  std::string temp = dos::GetEnv("TEMP");
  std::string fallback = temp.empty() ? std::string(launchDirectory) : temp;
  config.TemporaryArchiveDir =
      dos::AddTrailingBackslash(IniGetString(ini, TemporaryArchiveDir, kCommon, fallback));
  if (!DirectoryUsable(config.TemporaryArchiveDir))
    return "TemporaryArchiveDir directory not found";
  config.SwapDirectory =
      dos::AddTrailingBackslash(IniGetString(ini, SwapDirectory, kCommon, fallback));
  if (!DirectoryUsable(config.SwapDirectory)) return "SwapDirectory, directory not found";

  for (const Archiver& archiver : kArchivers) {
    std::string message = ReadArchiver(ini, archiver, config);
    if (!message.empty()) return message;
  }
  return {};
}

std::string ReadAdvanced(const IniFile& ini, ProductConfig& config) {
  using namespace schema;
  config.CreateNew = ReadSwitch(ini, CreateNew, kAdvanced);
  config.MakeBackup = IniGetString(ini, MakeBackup, kAdvanced, "");
  if (!config.MakeBackup.empty()) {
    config.MakeBackup = FullDirectory(config.MakeBackup);
    if (!DirectoryUsable(config.MakeBackup)) return "MakeBackup, directory not found";
  }
  config.CalcCorrectSpace = ReadSwitch(ini, CalcCorrectSpace, kAdvanced);
  config.AddToPath = ReadSwitch(ini, AddToPath, kAdvanced);
  config.WaitAfterExecute = ReadSwitch(ini, WaitAfterExecute, kAdvanced);
  config.RestoreScreen = ReadSwitch(ini, RestoreScreen, kAdvanced);
  config.UseEMS = ReadSwitch(ini, UseEMS, kAdvanced);
  config.UseXMS = ReadSwitch(ini, UseXMS, kAdvanced);
  HandRunnerSwitches(config);
  return {};
}

std::string ReadProductCommon(const IniFile& ini, ProductConfig& config) {
  using namespace schema;
  std::string section = ProductCommon(config.ProductName);
  config.ProductDirectory = IniGetString(ini, ProductDirectory, section, "");
  if (config.ProductDirectory.empty()) return "ProductDirectory, no directory supplied";
  config.ProductDirectory = FullDirectory(config.ProductDirectory);
  if (!DirectoryUsable(config.ProductDirectory)) return "ProductDirectory, directory not found";

  config.ProductArchiveDirectory =
      FullDirectory(IniGetString(ini, ProductArchiveDirectory, section, config.ProductDirectory));
  if (!DirectoryUsable(config.ProductArchiveDirectory))
    return "ProductArchiveDirectory, directory not found";

  dos::Text255 program = IniGetString(ini, ProductMainProgram, section, "");
  if (program.empty()) return "ProductMainProgram, no programname supplied";
  if (IsBareFileName(program)) program = std::string(config.ProductDirectory) + program.str();
  config.ProductMainProgram = dos::ExpandPath(program);
  if (!IsProgramExtension(ExtensionOf(config.ProductMainProgram)))
    return "ProductMainProgram, extension not EXE/COM/BAT";

  config.StartingDirectory = IniGetString(ini, StartingDirectory, section, "");
  config.StartingDirectory = dos::AddTrailingBackslash(config.StartingDirectory);
  config.UseSubdirectories = ReadSwitch(ini, UseSubdirectories, section, config.UseSubdirectories);
  config.UseArchiver = IniGetString(ini, UseArchiver, section, config.UseArchiver);
  if (!IsArchiveKind(config.UseArchiver))
    return "UseArchiver [product-common] not ZIP,LZH,SQZ,HYP or ARJ";
  return {};
}

std::string ReadProductAdvanced(const IniFile& ini, ProductConfig& config) {
  using namespace schema;
  std::string section = ProductAdvanced(config.ProductName);
  config.CreateNew = ReadSwitch(ini, CreateNew, section, config.CreateNew);
  config.MakeBackup = IniGetString(ini, MakeBackup, section, config.MakeBackup);
  if (!config.MakeBackup.empty()) {
    config.MakeBackup = FullDirectory(config.MakeBackup);
    if (!DirectoryUsable(config.MakeBackup)) return "MakeBackup(product), directory not found";
  }
  if (ReadSwitch(ini, NoBackup, section)) config.MakeBackup.clear();
  config.CalcCorrectSpace = ReadSwitch(ini, CalcCorrectSpace, section, config.CalcCorrectSpace);
  config.AddToPath = ReadSwitch(ini, AddToPath, section, config.AddToPath);
  config.SetVideoMode = IniGetInt(ini, SetVideoMode, section, -1);
  if (config.SetVideoMode != -1 && (config.SetVideoMode < 0 || config.SetVideoMode > 255))
    return "SetVideoMode > 255";
  config.WaitAfterExecute = ReadSwitch(ini, WaitAfterExecute, section, config.WaitAfterExecute);
  config.RestoreScreen = ReadSwitch(ini, RestoreScreen, section, config.RestoreScreen);
  config.UseEMS = ReadSwitch(ini, UseEMS, section, config.UseEMS);
  config.UseXMS = ReadSwitch(ini, UseXMS, section, config.UseXMS);
  HandRunnerSwitches(config);
  return {};
}

std::string CheckArchiverKnown(const ProductConfig& config) {
  std::string_view kind = config.UseArchiver;
  if (kind == "ZIP" && (config.PKZIPPath.empty() || config.PKUNZIPPath.empty()))
    return "Archive is ZIP and PK(UN)ZIP.EXE not found";
  if (kind == "ARJ" && config.ARJPath.empty()) return "Archive is ARJ and ARJ.EXE not found";
  if (kind == "LZH" && config.LZHPath.empty()) return "Archive is LZH and LHA(RC).EXE not found";
  if (kind == "SQZ" && config.SQZPath.empty()) return "Archive is SQZ and SQZ.EXE not found";
  if (kind == "HYP" && config.HYPERPath.empty()) return "Archive is HYP and HYPER.EXE not found";
  return {};
}

}  // namespace

std::string LoadProductConfig(ProductConfig& config, std::string_view launchDirectory) {
  dos::PathText iniPath = dos::LocateFile("QEL.INI");
  if (iniPath.empty()) return "QEL.INI not found";
  std::unique_ptr<IniFile> ini = IniOpen(iniPath, true);
  // A dirty file is one the search found but the open could not read (a
  // FIFO or device in its place): its settings are not to be had.
  if (!ini || ini->Dirty) return "Unable to open QEL.INI file";
  std::string message = ReadCommon(*ini, config, launchDirectory);
  if (message.empty()) message = ReadAdvanced(*ini, config);
  if (message.empty()) message = ReadProductCommon(*ini, config);
  if (message.empty()) message = ReadProductAdvanced(*ini, config);
  if (!message.empty()) return message;
  IniClose(std::move(ini));
  // Compared as folders, not as texts: C:\PROD\. or C:/prod is C:\PROD.
  if (!config.MakeBackup.empty() && dos::SameDirectory(config.MakeBackup, config.ProductDirectory))
    return "ProductDirectory/MakeBackup are same directories";
  if (!config.MakeBackup.empty() &&
      dos::SameDirectory(config.MakeBackup, config.ProductArchiveDirectory))
    return "ProductArchiveDirectory/MakeBackup are same directories";
  return CheckArchiverKnown(config);
}

}  // namespace qel
