// The QEL.INI schema both programs share: the section and key names, the
// default of every switch, the five archive kinds and the archivers' keys
// and default programs. The launcher reads the file by it, QELCFG edits and
// writes it by it, so the two can never disagree on a name.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_string.h"

namespace qel::schema {

inline constexpr std::string_view kCommon = "Common";
inline constexpr std::string_view kAdvanced = "Advanced";
// "NAME-Common" and "NAME-Advanced".
std::string ProductCommon(std::string_view productName);
std::string ProductAdvanced(std::string_view productName);

// A switch: its key and the value a missing key stands for.
struct Switch {
  std::string_view key;
  bool byDefault;
};
inline constexpr Switch UseSubdirectories{"UseSubdirectories", true};
inline constexpr Switch CreateNew{"CreateNew", true};
inline constexpr Switch CalcCorrectSpace{"CalcCorrectSpace", true};
inline constexpr Switch AddToPath{"AddToPath", false};
inline constexpr Switch WaitAfterExecute{"WaitAfterExecute", false};
inline constexpr Switch RestoreScreen{"RestoreScreen", true};
inline constexpr Switch UseEMS{"UseEMS", true};
inline constexpr Switch UseXMS{"UseXMS", true};
inline constexpr Switch NoBackup{"NoBackup", false};

// Keys of texts and numbers.
inline constexpr std::string_view UseArchiver = "UseArchiver";
inline constexpr std::string_view TemporaryArchiveDir = "TemporaryArchiveDir";
inline constexpr std::string_view SwapDirectory = "SwapDirectory";
inline constexpr std::string_view MakeBackup = "MakeBackup";
inline constexpr std::string_view ProductDirectory = "ProductDirectory";
inline constexpr std::string_view ProductArchiveDirectory = "ProductArchiveDirectory";
inline constexpr std::string_view ProductMainProgram = "ProductMainProgram";
inline constexpr std::string_view StartingDirectory = "StartingDirectory";
inline constexpr std::string_view SetVideoMode = "SetVideoMode";

inline constexpr std::string_view kDefaultArchiver = "ZIP";
// "ZIP", "ARJ", "LZH", "SQZ" or "HYP", compared exactly.
bool IsArchiveKind(std::string_view kind);

// An archiver program: its two keys in [Common] and the programs the search
// looks for when no path is configured (LHA.EXE, then LHARC.EXE).
struct ArchiverKeys {
  std::string_view pathKey;
  std::string_view extraParmKey;
  const char* programs[2];
};
inline constexpr ArchiverKeys PKZIP{"PKZIPPath", "PKZIPExtraParm", {"PKZIP.EXE", nullptr}};
inline constexpr ArchiverKeys PKUNZIP{"PKUNZIPPath", "PKUNZIPExtraParm", {"PKUNZIP.EXE", nullptr}};
inline constexpr ArchiverKeys ARJ{"ARJPath", "ARJExtraParm", {"ARJ.EXE", nullptr}};
inline constexpr ArchiverKeys LZH{"LZHPath", "LZHExtraParm", {"LHA.EXE", "LHARC.EXE"}};
inline constexpr ArchiverKeys SQZ{"SQZPath", "SQZExtraParm", {"SQZ.EXE", nullptr}};
inline constexpr ArchiverKeys HYPER{"HYPERPath", "HYPERExtraParm", {"HYPER.EXE", nullptr}};

// The first of the archiver's default programs the program search finds,
// as the search found it; empty when none is found.
dos::PathText LocateDefaultProgram(const ArchiverKeys& archiver);

// A main program path without a drive or directory part.
bool IsBareFileName(std::string_view path);
// The up to three characters after the last "." that follows the last "\".
std::string_view ExtensionOf(std::string_view path);
// "BAT", "COM" or "EXE", compared exactly.
bool IsProgramExtension(std::string_view extension);

}  // namespace qel::schema
