/*
 * Lays out the product form directly over the record returned by Product(), binding fields to its
 * members and, where needed, to a check run when the field is left. Some checks reach beyond their
 * own field: an empty archive directory copies the product directory, and NoBackup clears the
 * backup directory, each followed by a redraw of the changed field. CheckProductField adds the
 * test for the whole form, applied when the user accepts or abandons it. The record is static, so
 * the references held by the checks stay valid as long as the screen does.
 */
#include "editor/product_form.h"

#include "editor/field_checks.h"
#include "editor/settings.h"
#include "platform/paths.h"
#include "settings/setting_values.h"

namespace qel::editor {
namespace {

using namespace settings;

// Matches the highest row used below, 21 for UseXMS; a field added further down needs this raised.
constexpr int kFormRows = 21;

constexpr std::string_view kNoDirectory = "You MUST supply the directory !";
constexpr std::string_view kNoProgram = "You MUST supply the program !";

FieldCheck CheckRequiredDirectory(dos::EditorDirText& directory) {
  return [&directory, full = CheckFullDirectory(directory)](EntryScreen& screen) {
    // Has to come before the shared check, which lets an empty directory pass.
    if (directory.empty()) return screen.Refuse(kNoDirectory);
    full(screen);
  };
}

FieldCheck CheckMainProgram(dos::PathText& program) {
  return [&program](EntryScreen& screen) {
    if (program.empty()) return screen.Refuse(kNoProgram);
    // The expanded path is stored even when its extension is then refused. Whether the file exists
    // is not tested here.
    program = dos::ExpandPath(program);
    if (!IsProgramExtension(ProgramExtensionOf(program)))
      screen.Refuse("Extension must be either COM, EXE or BAT !");
  };
}

// Empty, it takes the product directory.
FieldCheck CheckArchiveDirectory(ProductSettings& product) {
  return
      [&product, full = CheckFullDirectory(product.ProductArchiveDirectory)](EntryScreen& screen) {
        if (!product.ProductArchiveDirectory.empty()) return full(screen);
        // Copies the product directory as it stands at this moment; a later change to that field
        // does not follow through to this one. The copy is tested too, since the product directory
        // may be empty or hold ErrorMarker.
        product.ProductArchiveDirectory = product.ProductDirectory;
        screen.Redraw(ProductArchiveDirectory.name);
        if (!DirectoryUsable(product.ProductArchiveDirectory)) screen.Refuse(kDirectoryMessage);
      };
}

FieldCheck CheckNoBackup(ProductSettings& product) {
  return [&product](EntryScreen& screen) {
    // Switching NoBackup off again does not bring back a directory cleared earlier.
    if (!product.NoBackup) return;
    product.MakeBackup.clear();
    // The backup field sits on the row above and is already on display, so it would go on showing
    // the old text.
    screen.Redraw(MakeBackup.name);
  };
}

}  // namespace

uint16_t BuildProductForm(std::unique_ptr<EntryScreen>& screen) {
  ProductSettings& product = Product();
  screen = std::make_unique<EntryScreen>(kFormRows);
  EntryScreen& s = *screen;
  s.AddString(UseArchiver.name, "Archiver to use for this product   :", 1, '!', product.UseArchiver,
              CheckArchiverName(product.UseArchiver));
  // Set after the archiver field has been added and before the other text fields are.
  s.Form().NewFieldOptions().insertPushes = true;
  s.AddString(ProductDirectory.name, "Top-directory of this product      :", 3, '!',
              product.ProductDirectory, CheckRequiredDirectory(product.ProductDirectory));
  s.AddYesNo(settings::UseSubdirectories.key.name, "Include sub-dirs for this product  :", 4,
             product.UseSubdirectories);
  s.AddString(ProductMainProgram.name, "Full path to program to execute    :", 6, '!',
              product.ProductMainProgram, CheckMainProgram(product.ProductMainProgram));
  // Bound without a check, so leaving this field neither completes nor refuses its text.
  s.AddString(StartingDirectory.name, "Starting directory when execute    :", 7, '!',
              product.StartingDirectory);
  s.AddString(ProductArchiveDirectory.name, "Directory where archive resides    :", 9, '!',
              product.ProductArchiveDirectory, CheckArchiveDirectory(product));
  s.AddString(MakeBackup.name, "Directory for optional backups     :", 10, '!', product.MakeBackup,
              CheckFullDirectory(product.MakeBackup));
  s.AddYesNo(settings::NoBackup.key.name, "Should backups NOT be created      :", 11,
             product.NoBackup, CheckNoBackup(product));
  s.AddYesNo(settings::CreateNew.key.name, "Make product-archive each time new :", 13,
             product.CreateNew);
  s.AddYesNo(settings::CalcCorrectSpace.key.name, "Calculate free space before unpack :", 14,
             product.CalcCorrectSpace);
  s.AddYesNo(settings::AddToPath.key.name, "Add directories to path            :", 15,
             product.AddToPath);
  s.AddYesNo(settings::WaitAfterExecute.key.name, "Wait after execution               :", 16,
             product.WaitAfterExecute);
  s.AddYesNo(settings::RestoreScreen.key.name, "Restore screen before terminate QEL:", 17,
             product.RestoreScreen);
  s.AddNumber(SetVideoMode.name, "Alternate video-mode (0=current)   :", 19, product.SetVideoMode);
  s.AddYesNo(settings::UseEMS.key.name, "Use EMS for swapping               :", 20, product.UseEMS);
  s.AddYesNo(settings::UseXMS.key.name, "Use XMS for swapping               :", 21, product.UseXMS);
  // The scrolling area is laid out when the form is first shown.
  return s.Form().Status();
}

// The form ends only with a product QEL can run: accepted or abandoned
// with no directory or no program, it sends the cursor to what is missing.
void CheckProductField(EntryScreen& screen) {
  // The field's own check goes first, as it may fill in or expand a value that the tests below
  // look at.
  screen.CheckFieldJustLeft();
  forms::FormCommand command = screen.Form().PendingCommand();
  // Plain moves between fields stop here, so the user can visit them in any order while required
  // ones are still empty. Quit stops here too, because nothing will be saved.
  if (command != forms::FormCommand::kAccept && command != forms::FormCommand::kAbandon) return;
  const ProductSettings& product = Product();
  // Returns after the first refusal: with both values missing, the cursor goes to the directory
  // and the program is asked for on the next attempt.
  if (product.ProductDirectory.empty()) return screen.Refuse(kNoDirectory, ProductDirectory.name);
  if (product.ProductMainProgram.empty()) screen.Refuse(kNoProgram, ProductMainProgram.name);
}

}  // namespace qel::editor
