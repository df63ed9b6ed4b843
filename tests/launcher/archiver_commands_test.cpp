// The archivers' command lines: the unpacking table, and the packing table
// with its temporary-directory and file parts, new or update.
#include "launcher/archiver_commands.h"

#include <gtest/gtest.h>

#include "platform/programs.h"

namespace qel {
namespace {

ProductConfig Product(const char* kind) {
  ProductConfig config;
  config.ProductName = "EDITOR";
  config.UseArchiver = kind;
  config.ProductArchiveDirectory = "C:\\ARCHIVE\\";
  config.TemporaryArchiveDir = "C:\\TEMP\\";
  config.PKZIPPath = "C:\\BIN\\PKZIP.EXE";
  config.PKUNZIPPath = "C:\\BIN\\PKUNZIP.EXE";
  config.ARJPath = "C:\\BIN\\ARJ.EXE";
  config.LZHPath = "C:\\BIN\\LHA.EXE";
  config.SQZPath = "C:\\BIN\\SQZ.EXE";
  config.HYPERPath = "C:\\BIN\\HYPER.EXE";
  return config;
}

TEST(ArchiverCommandsTest, Unpacking) {
  struct Case {
    const char* kind;
    const char* extra;
    const char* program;
    const char* parameters;
  };
  const Case cases[] = {
      {"ZIP", "", "C:\\BIN\\PKUNZIP.EXE", "-d -n C:\\ARCHIVE\\EDITOR.ZIP"},
      {"ARJ", "-jm ", "C:\\BIN\\ARJ.EXE", "x -+ -y -a -jm C:\\ARCHIVE\\EDITOR.ARJ"},
      {"LZH", "", "C:\\BIN\\LHA.EXE", "x /m+ C:\\ARCHIVE\\EDITOR.LZH"},
      {"SQZ", "", "C:\\BIN\\SQZ.EXE", "x -o0 C:\\ARCHIVE\\EDITOR.SQZ"},
      {"HYP", "", "C:\\BIN\\HYPER.EXE", "-x -r -p C:\\ARCHIVE\\EDITOR.HYP"},
  };
  for (const Case& c : cases) {
    ProductConfig config = Product(c.kind);
    config.PKUNZIPExtraParm = config.ARJExtraParm = c.extra;
    config.PKZIPExtraParm = "-packing-only ";
    ArchiverCommand command = UnpackingCommand(config);
    EXPECT_EQ(command.program, c.program) << c.kind;
    EXPECT_EQ(command.parameters, c.parameters) << c.kind;
  }
}

TEST(ArchiverCommandsTest, Packing) {
  struct Case {
    const char* kind;
    bool subdirectories, createNew, firstTime;
    const char* extra;
    const char* parameters;
  };
  const Case cases[] = {
      {"ZIP", true, false, false, "", "-mu -p -r -wHSR  -bC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ZIP *.*"},
      {"ZIP", true, false, true, "", "-m -p -r -wHSR  -bC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ZIP *.*"},
      {"ZIP", false, true, false, "", "-m -p -wHSR  -bC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ZIP *.*"},
      {"ZIP", false, false, false, "-ex ",
       "-mu -p -wHSR -ex  -bC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ZIP *.*"},
      {"ARJ", false, true, false, "", "m -+ -a -y  -wC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ARJ *.*"},
      {"ARJ", true, false, false, "", "u -d -+ -a -y -r  -wC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.ARJ *.*"},
      {"LZH", true, true, false, "", "m /r+ /x+ /a+ /m+  /wC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.LZH *.*"},
      {"LZH", false, false, false, "", "u /a+ /m+  /wC:\\TEMP\\ C:\\ARCHIVE\\EDITOR.LZH *.*"},
      {"SQZ", true, false, false, "", "u  C:\\ARCHIVE\\EDITOR.SQZ /s /p0 *.*"},
      {"SQZ", false, true, false, "", "a  C:\\ARCHIVE\\EDITOR.SQZ /p0 *.*"},
      {"HYP", true, true, false, "", "-m -r -p  C:\\ARCHIVE\\EDITOR.HYP *.*"},
      {"HYP", false, false, false, "", "-u  C:\\ARCHIVE\\EDITOR.HYP *.*"},
  };
  for (const Case& c : cases) {
    ProductConfig config = Product(c.kind);
    config.UseSubdirectories = c.subdirectories;
    config.CreateNew = c.createNew;
    config.FirstTime = c.firstTime;
    config.PKZIPExtraParm = c.extra;
    config.PKUNZIPExtraParm = "-unpacking-only ";
    EXPECT_EQ(PackingCommand(config).parameters, c.parameters) << c.kind << c.subdirectories;
  }
  EXPECT_EQ(PackingCommand(Product("ZIP")).program, "C:\\BIN\\PKZIP.EXE");
  EXPECT_EQ(PackingCommand(Product("ARJ")).program, "C:\\BIN\\ARJ.EXE");
}

// A path with a blank reaches the archiver whole: quoted, as the command
// tail's split reads it back.
TEST(ArchiverCommandsTest, PathsWithBlanksAreQuoted) {
  ProductConfig config = Product("ZIP");
  config.ProductArchiveDirectory = "C:\\MY ARC\\";
  config.TemporaryArchiveDir = "C:\\MY TEMP\\";
  EXPECT_EQ(UnpackingCommand(config).parameters, "-d -n \"C:\\MY ARC\\EDITOR.ZIP\"");
  EXPECT_EQ(PackingCommand(config).parameters,
            "-m -p -r -wHSR  -b\"C:\\MY TEMP\\\" \"C:\\MY ARC\\EDITOR.ZIP\" *.*");
  EXPECT_EQ(dos::SplitCommandTail(PackingCommand(config).parameters.view()),
            (std::vector<std::string>{"-m", "-p", "-r", "-wHSR", "-bC:\\MY TEMP\\",
                                      "C:\\MY ARC\\EDITOR.ZIP", "*.*"}));
  config.UseArchiver = "SQZ";
  EXPECT_EQ(PackingCommand(config).parameters, "a  \"C:\\MY ARC\\EDITOR.SQZ\" /s /p0 *.*");
}

}  // namespace
}  // namespace qel
