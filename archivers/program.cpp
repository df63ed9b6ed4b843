#include "archivers/program.h"

#include <new>

#include "archivers/console.h"
#include "archivers/names.h"
#include "platform/console_output.h"
#include "platform/startup.h"

namespace qel::archivers {

std::string ArchiveName(std::string_view operand, std::string_view extension) {
  std::string name(operand);
  if (BaseName(name).find('.') == std::string_view::npos) name += extension;
  return name;
}

bool ArchivePathOf(const std::string& archive, dos::DosPath& path, Report& report) {
  if (archive.find_first_of("*?") != std::string::npos) {
    report.Fail(Failure::kBadCommandLine, "Wildcards in the archive name: " + archive);
    return false;
  }
  if (!ToDosPath(archive, path)) {
    report.Fail(Failure::kBadCommandLine, "Archive path too long: " + archive);
    return false;
  }
  return true;
}

void RunArchiver(int argc, char** argv, const ProgramSpec& spec) {
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  Report report;
  report.SetProgram(spec.syntax.program);
  PrintLine(spec.banner);
  CommandLine line;
  std::string error;
  const std::vector<std::string>& arguments = dos::ProgramArguments();
  if (arguments.empty()) {
    dos::WriteStandardOutput(UsageText(spec.syntax));
    report.Note(Failure::kBadCommandLine);
  } else if (!ParseCommandLine(spec.syntax, arguments, line, error)) {
    report.Fail(Failure::kBadCommandLine, error);
    dos::WriteStandardError(UsageText(spec.syntax));
  } else {
    // A buffer the machine cannot give ends the run with a message, and
    // what it was writing is deleted on the way out.
    try {
      spec.run(line, report);
    } catch (const std::bad_alloc&) {
      report.Fail(Failure::kNoMemory, "Not enough memory");
    }
  }
  dos::ExitProgram(spec.exitCodes[static_cast<std::size_t>(report.worst())]);
}

}  // namespace qel::archivers
