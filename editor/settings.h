// The two records the editor fills, shows in its forms and writes back:
// the common settings and one product's. Every field bears the name of its
// QEL.INI key.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_string.h"
#include "settings/archivers.h"
#include "settings/ini_schema.h"

namespace qel::editor {

// Shown in a directory field whose directory does not exist, and in an
// archiver field whose kind is none of the five.
inline constexpr std::string_view ErrorMarker = "**ERROR**";
inline constexpr std::string_view ArchiverMarker = "***";
bool IsMarker(std::string_view value);

// [Common] and [Advanced].
struct CommonSettings {
  dos::KindText UseArchiver;
  bool UseSubdirectories = settings::UseSubdirectories.byDefault;
  dos::EditorDirText TemporaryArchiveDir;
  dos::EditorDirText SwapDirectory;
  dos::PathText PKZIPPath, PKUNZIPPath, ARJPath, SQZPath, LZHPath, HYPERPath;
  dos::ExtraParmText PKZIPExtraParm, PKUNZIPExtraParm, ARJExtraParm, SQZExtraParm, LZHExtraParm,
      HYPERExtraParm;
  dos::EditorDirText MakeBackup;
  bool CreateNew = settings::CreateNew.byDefault;
  bool CalcCorrectSpace = settings::CalcCorrectSpace.byDefault;
  bool AddToPath = settings::AddToPath.byDefault;
  bool WaitAfterExecute = settings::WaitAfterExecute.byDefault;
  bool RestoreScreen = settings::RestoreScreen.byDefault;
  bool UseEMS = settings::UseEMS.byDefault;
  bool UseXMS = settings::UseXMS.byDefault;
};

// [product-Common] and [product-Advanced].
struct ProductSettings {
  dos::KindText UseArchiver;
  dos::EditorDirText ProductDirectory;
  bool UseSubdirectories = settings::UseSubdirectories.byDefault;
  dos::PathText ProductMainProgram;
  dos::EditorDirText StartingDirectory;
  dos::EditorDirText ProductArchiveDirectory;
  dos::EditorDirText MakeBackup;
  bool NoBackup = settings::NoBackup.byDefault;
  bool CreateNew = settings::CreateNew.byDefault;
  bool CalcCorrectSpace = settings::CalcCorrectSpace.byDefault;
  bool AddToPath = settings::AddToPath.byDefault;
  bool WaitAfterExecute = settings::WaitAfterExecute.byDefault;
  bool RestoreScreen = settings::RestoreScreen.byDefault;
  uint8_t SetVideoMode = 0;
  bool UseEMS = settings::UseEMS.byDefault;
  bool UseXMS = settings::UseXMS.byDefault;
};

CommonSettings& Common();
ProductSettings& Product();

// The path the program search found for an archiver, when loading or a
// field check filled its field with it; empty when it never searched. A
// field still holding that path was never chosen by the user.
dos::PathText& FoundPath(const settings::ArchiverProgram& program);

// The archivers in the order the editor keeps, shows and writes them.
struct EditorArchiver {
  const settings::ArchiverProgram& program;
  dos::PathText CommonSettings::*path;
  dos::ExtraParmText CommonSettings::*extraParm;
};
inline const EditorArchiver kEditorArchivers[] = {
    {settings::PKZIP, &CommonSettings::PKZIPPath, &CommonSettings::PKZIPExtraParm},
    {settings::PKUNZIP, &CommonSettings::PKUNZIPPath, &CommonSettings::PKUNZIPExtraParm},
    {settings::ARJ, &CommonSettings::ARJPath, &CommonSettings::ARJExtraParm},
    {settings::SQZ, &CommonSettings::SQZPath, &CommonSettings::SQZExtraParm},
    {settings::LZH, &CommonSettings::LZHPath, &CommonSettings::LZHExtraParm},
    {settings::HYPER, &CommonSettings::HYPERPath, &CommonSettings::HYPERExtraParm},
};

}  // namespace qel::editor
