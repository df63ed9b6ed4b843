#include "editor/load_settings.h"

#include <memory>
#include <string>

#include "editor/editor_state.h"
#include "editor/settings.h"
#include "ini/ini_file.h"
#include "ini/ini_line.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace qel::editor {
namespace {

using namespace schema;

std::unique_ptr<IniFile> OpenForReading(std::string_view path) {
  std::unique_ptr<IniFile> ini = IniOpen(path, true);
  if (!ini) ExitEditor("Unable to open QEL.INI file");
  return ini;
}

bool ReadSwitch(const IniFile& ini, const Switch& setting, std::string_view section) {
  return IniGetBool(ini, setting.key, section, setting.byDefault);
}

// A product's switch, with the common value as its default.
bool Inherit(const IniFile& ini, const Switch& setting, std::string_view section,
             bool commonValue) {
  return IniGetBool(ini, setting.key, section, commonValue);
}

dos::KindText ReadArchiver(const IniFile& ini, std::string_view section,
                           std::string_view byDefault) {
  dos::KindText kind = IniGetString(ini, UseArchiver, section, byDefault);
  return IsArchiveKind(kind) ? kind : dos::KindText(ArchiverMarker);
}

dos::EditorDirText CheckedDirectory(const dos::EditorDirText& directory) {
  return DirectoryUsable(directory) ? directory : dos::EditorDirText(ErrorMarker);
}

// A directory that is made a full path with its "\"; empty stays empty.
dos::EditorDirText ReadFullDirectory(const IniFile& ini, std::string_view key,
                                     std::string_view section, std::string_view byDefault) {
  dos::EditorDirText value = IniGetString(ini, key, section, byDefault);
  return value.empty() ? value : CheckedDirectory(FullDirectory(value));
}

// TEMP stands in for a missing key, the start directory for an empty TEMP.
dos::EditorDirText ReadWorkDirectory(const IniFile& ini, std::string_view key) {
  dos::EditorDirText value = IniGetString(ini, key, kCommon, dos::GetEnv("TEMP"));
  if (value.empty()) value = Editor().StartDir;
  return CheckedDirectory(dos::EditorDirText(dos::AddTrailingBackslash(value)));
}

void FindDefaultPrograms(CommonSettings& common) {
  for (const EditorArchiver& archiver : kEditorArchivers)
    common.*archiver.path = LocateDefaultProgram(archiver.keys);
}

void SetCommonDefaults() {
  CommonSettings& common = Common();
  common = CommonSettings();
  common.UseArchiver = kDefaultArchiver;
  common.TemporaryArchiveDir = dos::GetEnv("TEMP");
  common.SwapDirectory = common.TemporaryArchiveDir;
  FindDefaultPrograms(common);
}

void ReadArchiverPrograms(const IniFile& ini, CommonSettings& common) {
  for (const EditorArchiver& archiver : kEditorArchivers) {
    dos::PathText& path = common.*archiver.path;
    path = IniGetString(ini, archiver.keys.pathKey, kCommon, "");
    path = path.empty() ? LocateDefaultProgram(archiver.keys) : dos::ExpandPath(path);
    dos::ExtraParmText& extra = common.*archiver.extraParm;
    extra = IniGetString(ini, archiver.keys.extraParmKey, kCommon, "");
    if (!extra.empty()) extra = std::string(IniTrim(extra)) + " ";
  }
}

// What the common sections give a product too.
void ReadSharedSettings(const IniFile& ini, CommonSettings& common) {
  common.UseArchiver = ReadArchiver(ini, kCommon, kDefaultArchiver);
  common.UseSubdirectories = ReadSwitch(ini, schema::UseSubdirectories, kCommon);
  common.CreateNew = ReadSwitch(ini, schema::CreateNew, kAdvanced);
  common.MakeBackup = ReadFullDirectory(ini, schema::MakeBackup, kAdvanced, "");
  common.CalcCorrectSpace = ReadSwitch(ini, schema::CalcCorrectSpace, kAdvanced);
  common.AddToPath = ReadSwitch(ini, schema::AddToPath, kAdvanced);
  common.WaitAfterExecute = ReadSwitch(ini, schema::WaitAfterExecute, kAdvanced);
  common.RestoreScreen = ReadSwitch(ini, schema::RestoreScreen, kAdvanced);
  common.UseEMS = ReadSwitch(ini, schema::UseEMS, kAdvanced);
  common.UseXMS = ReadSwitch(ini, schema::UseXMS, kAdvanced);
}

}  // namespace

void LoadCommonSettings() {
  dos::PathText path = dos::LocateFile("QEL.INI");
  if (path.empty()) return SetCommonDefaults();
  std::unique_ptr<IniFile> ini = OpenForReading(path);
  CommonSettings& common = Common();
  ReadSharedSettings(*ini, common);
  common.TemporaryArchiveDir = ReadWorkDirectory(*ini, schema::TemporaryArchiveDir);
  common.SwapDirectory = ReadWorkDirectory(*ini, schema::SwapDirectory);
  ReadArchiverPrograms(*ini, common);
  IniClose(std::move(ini));
}

namespace {

// A bare program name gets the product directory in front. That is the
// directory as given, made full, even when it does not exist: the marker
// that then stands in its field is no part of a path.
dos::PathText MainProgramPath(const IniFile& ini, std::string_view section,
                              std::string_view productDirectory) {
  dos::PathText program = IniGetString(ini, schema::ProductMainProgram, section, "");
  if (program.empty()) return program;
  if (IsBareFileName(program)) program = std::string(productDirectory) + program.str();
  return dos::ExpandPath(program);
}

void ReadProductCommon(const IniFile& ini, ProductSettings& product, const CommonSettings& common) {
  std::string section = ProductCommon(Editor().ProductName);
  dos::EditorDirText directory = IniGetString(ini, schema::ProductDirectory, section, "");
  if (!directory.empty()) directory = FullDirectory(directory);
  product.ProductDirectory = directory.empty() ? directory : CheckedDirectory(directory);
  product.ProductArchiveDirectory =
      ReadFullDirectory(ini, schema::ProductArchiveDirectory, section, "");
  product.ProductMainProgram = MainProgramPath(ini, section, directory);
  product.StartingDirectory = IniGetString(ini, schema::StartingDirectory, section, "");
  product.StartingDirectory = dos::AddTrailingBackslash(product.StartingDirectory);
  product.UseSubdirectories =
      Inherit(ini, schema::UseSubdirectories, section, common.UseSubdirectories);
  product.UseArchiver = ReadArchiver(ini, section, common.UseArchiver);
}

void ReadProductAdvanced(const IniFile& ini, ProductSettings& product,
                         const CommonSettings& common) {
  std::string section = ProductAdvanced(Editor().ProductName);
  auto inherit = [&](const Switch& setting, bool commonValue) {
    return Inherit(ini, setting, section, commonValue);
  };
  product.CreateNew = inherit(schema::CreateNew, common.CreateNew);
  product.MakeBackup = ReadFullDirectory(ini, schema::MakeBackup, section, common.MakeBackup);
  product.NoBackup = ReadSwitch(ini, schema::NoBackup, section);
  if (product.NoBackup) product.MakeBackup.clear();
  product.CalcCorrectSpace = inherit(schema::CalcCorrectSpace, common.CalcCorrectSpace);
  product.AddToPath = inherit(schema::AddToPath, common.AddToPath);
  product.SetVideoMode =
      static_cast<uint8_t>(IniGetInt(ini, schema::SetVideoMode, section, 0) & 0xFF);
  product.WaitAfterExecute = inherit(schema::WaitAfterExecute, common.WaitAfterExecute);
  product.RestoreScreen = inherit(schema::RestoreScreen, common.RestoreScreen);
  product.UseEMS = inherit(schema::UseEMS, common.UseEMS);
  product.UseXMS = inherit(schema::UseXMS, common.UseXMS);
}

}  // namespace

void LoadProductSettings() {
  ProductSettings& product = Product();
  dos::PathText path = dos::LocateFile("QEL.INI");
  if (path.empty()) {
    product = ProductSettings();
    product.UseArchiver = kDefaultArchiver;
    SetCommonDefaults();
    return;
  }
  std::unique_ptr<IniFile> ini = OpenForReading(path);
  // The common sections first: their values are the product's defaults.
  CommonSettings common;
  ReadSharedSettings(*ini, common);
  product = ProductSettings();
  ReadProductCommon(*ini, product, common);
  ReadProductAdvanced(*ini, product, common);
  IniClose(std::move(ini));
}

}  // namespace qel::editor
