#include "editor/common_form.h"

#include "editor/entry_screen.h"
#include "editor/field_checks.h"
#include "editor/settings.h"

namespace qel::editor {
namespace {

constexpr int kFormRows = 28;
constexpr int kFirstProgramField = 4;  // fields 4 to 9, in the order of kEditorArchivers
constexpr int kBackupField = 16;

constexpr const char* kProgramPrompts[] = {
    "Path to PKZIP.EXE                  :", "Path to PKUNZIP.EXE                :",
    "Path to ARJ.EXE                    :", "Path to SQZ.EXE                    :",
    "Path to LHA/LHARC.EXE              :", "Path to HYPER.EXE                  :",
};
constexpr const char* kExtraPrompts[] = {
    "Optional extra parms for PKZIP     :", "Optional extra parms for PKUNZIP   :",
    "Optional extra parms for ARJ       :", "Optional extra parms for SQZ       :",
    "Optional extra parms for LHA/LHARC :", "Optional extra parms for HYPER     :",
};

}  // namespace

uint16_t BuildCommonForm(std::unique_ptr<forms::EntryForm>& form) {
  CommonSettings& common = Common();
  form = NewEntryScreen(kFormRows);
  forms::EntryForm& f = *form;
  AddStringField(f, "Default archiver to use            :", 1, '!', common.UseArchiver);
  f.NewFieldOptions().insertPushes = true;
  AddYesNoField(f, "Include sub-dir by default         :", 2, common.UseSubdirectories);
  AddStringField(f, "Directory for temporary files      :", 4, '!', common.TemporaryArchiveDir);
  AddStringField(f, "Directory for swap files           :", 5, '!', common.SwapDirectory);
  for (int n = 0; n < 6; ++n)
    AddStringField(f, kProgramPrompts[n], 7 + n, '!', common.*kEditorArchivers[n].path);
  for (int n = 0; n < 6; ++n)
    AddStringField(f, kExtraPrompts[n], 14 + n, 'X', common.*kEditorArchivers[n].extraParm);
  AddStringField(f, "Directory for optional backups     :", 21, '!', common.MakeBackup);
  AddYesNoField(f, "Make product-archive each time new :", 22, common.CreateNew);
  AddYesNoField(f, "Calculate free space by default    :", 23, common.CalcCorrectSpace);
  AddYesNoField(f, "Add directories to path by default :", 24, common.AddToPath);
  AddYesNoField(f, "Wait after execution by default    :", 25, common.WaitAfterExecute);
  AddYesNoField(f, "Restore screen by default          :", 26, common.RestoreScreen);
  AddYesNoField(f, "Use EMS for swapping by default    :", 27, common.UseEMS);
  AddYesNoField(f, "Use XMS for swapping by default    :", 28, common.UseXMS);
  return f.LayOut();
}

void CheckCommonField(forms::EntryForm& form) {
  CommonSettings& common = Common();
  int field = form.FieldJustLeft();
  if (field == 0) return CheckArchiverName(form, common.UseArchiver);
  if (field == 2) return CheckDirectory(form, common.TemporaryArchiveDir);
  if (field == 3) return CheckDirectory(form, common.SwapDirectory);
  if (field >= kFirstProgramField && field < kFirstProgramField + 6) {
    const EditorArchiver& archiver = kEditorArchivers[field - kFirstProgramField];
    return CheckProgram(form, common.*archiver.path, archiver.keys);
  }
  if (field == kBackupField) return CheckFullDirectory(form, common.MakeBackup);
}

}  // namespace qel::editor
