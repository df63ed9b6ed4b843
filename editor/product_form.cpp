#include "editor/product_form.h"

#include "editor/entry_screen.h"
#include "editor/field_checks.h"
#include "editor/settings.h"
#include "platform/paths.h"

namespace qel::editor {
namespace {

constexpr int kFormRows = 21;
enum ProductField {
  kArchiver = 0,
  kDirectory = 1,
  kMainProgram = 3,
  kArchiveDirectory = 5,
  kBackup = 6,
  kNoBackup = 7,
};

void CheckRequiredDirectory(forms::EntryForm& form, dos::EditorDirText& directory) {
  if (directory.empty()) return RefuseField(form, "You MUST supply the directory !");
  CheckFullDirectory(form, directory);
}

void CheckMainProgram(forms::EntryForm& form, dos::PathText& program) {
  if (program.empty()) return RefuseField(form, "You MUST supply the program !");
  program = dos::ExpandPath(program);
  if (!schema::IsProgramExtension(schema::ExtensionOf(program)))
    RefuseField(form, "Extension must be either COM, EXE or BAT !");
}

// Empty, it takes the product directory.
void CheckArchiveDirectory(forms::EntryForm& form, ProductSettings& product) {
  if (!product.ProductArchiveDirectory.empty())
    return CheckFullDirectory(form, product.ProductArchiveDirectory);
  product.ProductArchiveDirectory = product.ProductDirectory;
  form.RedrawField(kArchiveDirectory);
  if (!DirectoryUsable(product.ProductArchiveDirectory)) RefuseField(form, kDirectoryMessage);
}

}  // namespace

uint16_t BuildProductForm(std::unique_ptr<forms::EntryForm>& form) {
  ProductSettings& product = Product();
  form = NewEntryScreen(kFormRows);
  forms::EntryForm& f = *form;
  AddStringField(f, "Archiver to use for this product   :", 1, '!', product.UseArchiver);
  f.NewFieldOptions().insertPushes = true;
  AddStringField(f, "Top-directory of this product      :", 3, '!', product.ProductDirectory);
  AddYesNoField(f, "Include sub-dirs for this product  :", 4, product.UseSubdirectories);
  AddStringField(f, "Full path to program to execute    :", 6, '!', product.ProductMainProgram);
  AddStringField(f, "Starting directory when execute    :", 7, '!', product.StartingDirectory);
  AddStringField(f, "Directory where archive resides    :", 9, '!',
                 product.ProductArchiveDirectory);
  AddStringField(f, "Directory for optional backups     :", 10, '!', product.MakeBackup);
  AddYesNoField(f, "Should backups NOT be created      :", 11, product.NoBackup);
  AddYesNoField(f, "Make product-archive each time new :", 13, product.CreateNew);
  AddYesNoField(f, "Calculate free space before unpack :", 14, product.CalcCorrectSpace);
  AddYesNoField(f, "Add directories to path            :", 15, product.AddToPath);
  AddYesNoField(f, "Wait after execution               :", 16, product.WaitAfterExecute);
  AddYesNoField(f, "Restore screen before terminate QEL:", 17, product.RestoreScreen);
  AddNumberField(f, "Alternate video-mode (0=current)   :", 19, product.SetVideoMode);
  AddYesNoField(f, "Use EMS for swapping               :", 20, product.UseEMS);
  AddYesNoField(f, "Use XMS for swapping               :", 21, product.UseXMS);
  // The scrolling area is laid out when the form is first shown.
  return f.Status();
}

void CheckProductField(forms::EntryForm& form) {
  ProductSettings& product = Product();
  switch (form.FieldJustLeft()) {
    case kArchiver:
      return CheckArchiverName(form, product.UseArchiver);
    case kDirectory:
      return CheckRequiredDirectory(form, product.ProductDirectory);
    case kMainProgram:
      return CheckMainProgram(form, product.ProductMainProgram);
    case kArchiveDirectory:
      return CheckArchiveDirectory(form, product);
    case kBackup:
      return CheckFullDirectory(form, product.MakeBackup);
    case kNoBackup:
      if (product.NoBackup) {
        product.MakeBackup.clear();
        form.RedrawField(kBackup);
      }
      return;
  }
}

}  // namespace qel::editor
