/*
 * Takes an archiver from its command line to its exit code. ArchiverMain parses the arguments,
 * wraps them with the archive's name in an ArchiverCall and hands that to the program's run
 * function, which gets its request from Packing or Extracting. Failures gather in one Report,
 * whose worst entry picks the exit code. The path helpers at namespace level also serve the
 * packing code.
 */
#include "archivers/program.h"

#include <new>

#include "archivers/console.h"
#include "archivers/work_queue.h"
#include "platform/console_output.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/program_info.h"
#include "platform/startup.h"

namespace qel::archivers {

namespace {

// Adds the two options that the program's own switch table does not hold.
std::string HelpText(const ProgramSpec& spec) {
  return UsageText(spec.syntax) +
         "  --help       show this text\n"
         "  --version    show the version\n" +
         ExitStatusText(spec.exitCodes);
}

}  // namespace

std::string ArchiveName(std::string_view operand, std::string_view extension) {
  std::string name(operand);
  if (!dos::HasExtension(name)) name += extension;
  return name;
}

PackRequest ArchiverCall::Packing() const {
  PackRequest request;
  request.archive = archive;
  // Skips the archive's name. There must be at least one operand, which ArchiverMain checks before
  // it calls run. An empty list is filled with "*.*" by ChooseSources.
  request.specs.assign(line.operands.begin() + 1, line.operands.end());
  request.settings.threads = WorkerThreads();
  return request;
}

ExtractRequest ArchiverCall::Extracting() const {
  return {.archive = archive, .threads = WorkerThreads()};
}

bool ArchiverCall::ArchiveAlone(Report& report, std::string_view message) const {
  if (line.operands.size() == 1) return true;
  report.Fail(Failure::kBadCommandLine, message);
  return false;
}

bool ArchivePathOf(const std::string& archive, dos::DosPath& path, Report& report) {
  if (archive.find_first_of("*?") != std::string::npos) {
    report.Fail(Failure::kBadCommandLine, "Wildcards in the archive name: " + archive);
    return false;
  }
  if (!dos::ToDosPath(archive, path)) {
    report.Fail(Failure::kBadCommandLine, "Archive path too long: " + archive);
    return false;
  }
  return true;
}

bool IsTheArchive(std::string_view path, std::string_view archive) {
  // For the archive C:\A\X.ZIP, a file D:\x.zip passes this test and goes on to SameFile, while
  // README.TXT stops here without a host call.
  if (dos::DosUpper(dos::BaseName(path)) != dos::DosUpper(dos::BaseName(archive))) return false;
  return dos::SameFile(path, archive);
}

void ArchiverMain(int argc, char** argv, const ProgramSpec& spec) {
  dos::AnswerHelpOrVersion(argc, argv, spec.syntax.program, HelpText(spec));
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  Report report;
  report.SetProgram(spec.syntax.program);
  PrintLine(spec.banner);
  ParsedLine line;
  std::string error;
  const std::vector<std::string>& arguments = dos::ProgramArguments();
  if (arguments.empty()) {
    dos::WriteStandardOutput(UsageText(spec.syntax));
    report.Note(Failure::kBadCommandLine);
  } else if (!ParseLine(spec.syntax, arguments, line, error)) {
    report.Fail(Failure::kBadCommandLine, error);
    dos::WriteStandardError(UsageText(spec.syntax));
  } else if (line.operands.empty()) {
    report.Fail(Failure::kBadCommandLine, "No archive named");
  } else {
    // A buffer the machine cannot give ends the run with a message, and
    // what it was writing is deleted on the way out.
    try {
      // The call holds a reference to line, which outlives it. The Failure that run returns is not
      // used: what counts is what was put in the report.
      spec.run({line, ArchiveName(line.operands[0], spec.extension)}, report);
    } catch (const std::bad_alloc&) {
      report.Fail(Failure::kNoMemory, "Not enough memory");
    }
  }
  dos::ExitProgram(spec.exitCodes[report.worst()]);
}

}  // namespace qel::archivers
