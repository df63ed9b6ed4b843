#include "editor/save_settings.h"

#include <memory>
#include <string>

#include "editor/editor_state.h"
#include "editor/settings.h"
#include "editor/standard_output.h"
#include "ini/ini_file.h"
#include "platform/dos_files.h"
#include "platform/paths.h"
#include "platform/screen.h"

namespace qel::editor {
namespace {

using namespace schema;

constexpr std::string_view kHeader = "% File initially created by QELCFG\r\n";
constexpr uint8_t kYellow = 14;

// In the current directory, holding only the header line.
void CreateIniFile() {
  dos::FileSystem& files = dos::Files();
  auto handle = files.Create(dos::DosPath("QEL.INI"), dos::kNormalFile);
  if (!handle.ok()) ExitEditor("Unable to create QEL.INI");
  auto written =
      files.Write(handle.value, {reinterpret_cast<const uint8_t*>(kHeader.data()), kHeader.size()});
  if (!written.ok() || written.value != kHeader.size()) {
    files.Close(handle.value);
    ExitEditor("Unable to extend QEL.INI");
  }
  files.Close(handle.value);
}

std::unique_ptr<IniFile> OpenForWriting() {
  dos::PathText path = dos::LocateFile("QEL.INI");
  if (path.empty()) ExitEditor("QEL.INI not found or could not be created");
  std::unique_ptr<IniFile> ini = IniOpen(path, false);
  if (!ini) ExitEditor("Unable to open QEL.INI file");
  return ini;
}

void WriteSetting(IniFile& ini, std::string_view key, std::string_view section,
                  std::string_view value) {
  if (!IniReplaceValue(ini, key, section, value)) IniAddKey(ini, key, section, value);
}

// An empty text leaves the file's value as it is. So does a marker: the
// field was never entered, and the file's own text says more than the
// marker that stood in for it.
void WriteText(IniFile& ini, std::string_view key, std::string_view section,
               std::string_view value) {
  if (!value.empty() && !IsMarker(value)) WriteSetting(ini, key, section, value);
}

void WriteSwitch(IniFile& ini, const Switch& setting, std::string_view section, bool value) {
  WriteSetting(ini, setting.key, section, value ? "TRUE" : "FALSE");
}

// Creates the file when the program search does not find one.
void WriteCommonSettings() {
  if (dos::LocateFile("QEL.INI").empty()) CreateIniFile();
  std::unique_ptr<IniFile> ini = OpenForWriting();
  const CommonSettings& common = Common();
  WriteText(*ini, UseArchiver, kCommon, common.UseArchiver);
  WriteSwitch(*ini, UseSubdirectories, kCommon, common.UseSubdirectories);
  WriteText(*ini, TemporaryArchiveDir, kCommon, common.TemporaryArchiveDir);
  WriteText(*ini, SwapDirectory, kCommon, common.SwapDirectory);
  for (const EditorArchiver& archiver : kEditorArchivers)
    WriteText(*ini, archiver.keys.pathKey, kCommon, common.*archiver.path);
  for (const EditorArchiver& archiver : kEditorArchivers)
    WriteText(*ini, archiver.keys.extraParmKey, kCommon, common.*archiver.extraParm);
  WriteText(*ini, MakeBackup, kAdvanced, common.MakeBackup);
  WriteSwitch(*ini, CreateNew, kAdvanced, common.CreateNew);
  WriteSwitch(*ini, CalcCorrectSpace, kAdvanced, common.CalcCorrectSpace);
  WriteSwitch(*ini, AddToPath, kAdvanced, common.AddToPath);
  WriteSwitch(*ini, WaitAfterExecute, kAdvanced, common.WaitAfterExecute);
  WriteSwitch(*ini, RestoreScreen, kAdvanced, common.RestoreScreen);
  WriteSwitch(*ini, UseEMS, kAdvanced, common.UseEMS);
  WriteSwitch(*ini, UseXMS, kAdvanced, common.UseXMS);
  IniClose(std::move(ini));
}

[[noreturn]] void Confirm() {
  dos::TheScreen().SetCursor(5, 1);
  SetTextColor(kYellow);
  WriteLine("QEL.INI created/updated !");
  WriteLine();
  ExitEditor("");
}

}  // namespace

void SaveCommonSettings() {
  WriteCommonSettings();
  Confirm();
}

// The common sections are written only into a file made now, with the
// defaults loading gave them.
void SaveProductSettings() {
  if (dos::LocateFile("QEL.INI").empty()) WriteCommonSettings();
  std::unique_ptr<IniFile> ini = OpenForWriting();
  const ProductSettings& product = Product();
  std::string common = ProductCommon(Editor().ProductName);
  std::string advanced = ProductAdvanced(Editor().ProductName);
  WriteText(*ini, UseArchiver, common, product.UseArchiver);
  WriteSwitch(*ini, UseSubdirectories, common, product.UseSubdirectories);
  WriteText(*ini, ProductDirectory, common, product.ProductDirectory);
  WriteText(*ini, ProductArchiveDirectory, common, product.ProductArchiveDirectory);
  WriteText(*ini, ProductMainProgram, common, product.ProductMainProgram);
  WriteText(*ini, StartingDirectory, common, product.StartingDirectory);
  if (!product.NoBackup) WriteText(*ini, MakeBackup, advanced, product.MakeBackup);
  WriteSwitch(*ini, NoBackup, advanced, product.NoBackup);
  WriteSwitch(*ini, CreateNew, advanced, product.CreateNew);
  WriteSwitch(*ini, CalcCorrectSpace, advanced, product.CalcCorrectSpace);
  WriteSwitch(*ini, AddToPath, advanced, product.AddToPath);
  WriteSwitch(*ini, WaitAfterExecute, advanced, product.WaitAfterExecute);
  WriteSwitch(*ini, RestoreScreen, advanced, product.RestoreScreen);
  WriteSwitch(*ini, UseEMS, advanced, product.UseEMS);
  WriteSwitch(*ini, UseXMS, advanced, product.UseXMS);
  if (product.SetVideoMode != 0)
    WriteSetting(*ini, SetVideoMode, advanced, std::to_string(product.SetVideoMode));
  IniClose(std::move(ini));
  Confirm();
}

}  // namespace qel::editor
