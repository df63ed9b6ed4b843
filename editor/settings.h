// The two records the editor fills, shows in its forms and writes back:
// the common settings and one product's. Every field bears the name of its
// QEL.INI key.
#pragma once

#include <cstdint>
#include <string_view>

#include "launcher/ini_schema.h"
#include "platform/dos_string.h"

namespace qel::editor {

// Shown in a directory field whose directory does not exist, and in an
// archiver field whose kind is none of the five.
inline constexpr std::string_view ErrorMarker = "**ERROR**";
inline constexpr std::string_view ArchiverMarker = "***";
bool IsMarker(std::string_view value);

// [Common] and [Advanced].
struct CommonSettings {
  dos::KindText UseArchiver;
  bool UseSubdirectories = schema::UseSubdirectories.byDefault;
  dos::EditorDirText TemporaryArchiveDir;
  dos::EditorDirText SwapDirectory;
  dos::PathText PKZIPPath, PKUNZIPPath, ARJPath, SQZPath, LZHPath, HYPERPath;
  dos::ExtraParmText PKZIPExtraParm, PKUNZIPExtraParm, ARJExtraParm, SQZExtraParm, LZHExtraParm,
      HYPERExtraParm;
  dos::EditorDirText MakeBackup;
  bool CreateNew = schema::CreateNew.byDefault;
  bool CalcCorrectSpace = schema::CalcCorrectSpace.byDefault;
  bool AddToPath = schema::AddToPath.byDefault;
  bool WaitAfterExecute = schema::WaitAfterExecute.byDefault;
  bool RestoreScreen = schema::RestoreScreen.byDefault;
  bool UseEMS = schema::UseEMS.byDefault;
  bool UseXMS = schema::UseXMS.byDefault;
};

// [product-Common] and [product-Advanced].
struct ProductSettings {
  dos::KindText UseArchiver;
  dos::EditorDirText ProductDirectory;
  bool UseSubdirectories = schema::UseSubdirectories.byDefault;
  dos::PathText ProductMainProgram;
  dos::EditorDirText StartingDirectory;
  dos::EditorDirText ProductArchiveDirectory;
  dos::EditorDirText MakeBackup;
  bool NoBackup = schema::NoBackup.byDefault;
  bool CreateNew = schema::CreateNew.byDefault;
  bool CalcCorrectSpace = schema::CalcCorrectSpace.byDefault;
  bool AddToPath = schema::AddToPath.byDefault;
  bool WaitAfterExecute = schema::WaitAfterExecute.byDefault;
  bool RestoreScreen = schema::RestoreScreen.byDefault;
  uint8_t SetVideoMode = 0;
  bool UseEMS = schema::UseEMS.byDefault;
  bool UseXMS = schema::UseXMS.byDefault;
};

CommonSettings& Common();
ProductSettings& Product();

// The archivers in the order the editor keeps, shows and writes them.
struct EditorArchiver {
  dos::PathText CommonSettings::*path;
  dos::ExtraParmText CommonSettings::*extraParm;
  const schema::ArchiverKeys& keys;
};
inline const EditorArchiver kEditorArchivers[] = {
    {&CommonSettings::PKZIPPath, &CommonSettings::PKZIPExtraParm, schema::PKZIP},
    {&CommonSettings::PKUNZIPPath, &CommonSettings::PKUNZIPExtraParm, schema::PKUNZIP},
    {&CommonSettings::ARJPath, &CommonSettings::ARJExtraParm, schema::ARJ},
    {&CommonSettings::SQZPath, &CommonSettings::SQZExtraParm, schema::SQZ},
    {&CommonSettings::LZHPath, &CommonSettings::LZHExtraParm, schema::LZH},
    {&CommonSettings::HYPERPath, &CommonSettings::HYPERExtraParm, schema::HYPER},
};

// The editor's directory test: an empty path counts as existing; a
// trailing "\" is dropped first except on a root.
bool DirectoryUsable(std::string_view directory);
// ExpandPath, then AddTrailingBackslash, cut to 68.
dos::EditorDirText FullDirectory(std::string_view directory);

}  // namespace qel::editor
