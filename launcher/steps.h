// The step procedures of a run, in the order the run sequence calls them.
// Each takes no arguments, reads Config() and Launch(), writes its status
// words and either returns or ends the run through FatalError.
#pragma once

namespace qel {

void ReadProductConfiguration();    // "Parsing QEL.INI"
void CheckFreeSpace();              // "Calculating space on target drive"
void UnpackProductArchive();        // "Decompress of product archive"
void ClearArchiveAttributes();      // "Backup/Delete product archive" ("Attr")
void BackupAndDeleteArchive();      // "Backup/Delete product archive"
void PrepareWorkingEnvironment();   // "Creating working environment"
void RunMainProgram();              // "Execute of main program"
void RepackProduct();               // "Compressing to product archive"
void DeleteRemainingFiles();        // "Delete of remaining files"
void RemoveRemainingDirectories();  // "Delete of remaining sub-directories"

}  // namespace qel
