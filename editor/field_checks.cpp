#include "editor/field_checks.h"

#include "editor/entry_screen.h"
#include "platform/paths.h"

namespace qel::editor {

void CheckArchiverName(forms::EntryForm& form, const dos::KindText& kind) {
  if (!schema::IsArchiveKind(kind)) RefuseField(form, kArchiverMessage);
}

void CheckDirectory(forms::EntryForm& form, dos::EditorDirText& directory) {
  if (directory.empty()) return;
  directory = dos::AddTrailingBackslash(directory);
  if (!DirectoryUsable(directory)) RefuseField(form, kDirectoryMessage);
}

void CheckFullDirectory(forms::EntryForm& form, dos::EditorDirText& directory) {
  if (directory.empty()) return;
  directory = FullDirectory(directory);
  if (!DirectoryUsable(directory)) RefuseField(form, kDirectoryMessage);
}

void CheckProgram(forms::EntryForm& form, dos::PathText& program,
                  const schema::ArchiverKeys& archiver) {
  if (program.empty()) {
    program = schema::LocateDefaultProgram(archiver);
    if (!program.empty()) form.RedrawField(form.FieldJustLeft());
    return;
  }
  program = dos::ExpandPath(program);
  if (!dos::FileExists(program)) RefuseField(form, "Program not found !");
}

}  // namespace qel::editor
