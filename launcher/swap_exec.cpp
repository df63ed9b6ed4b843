// SwapExec: the main program on the whole screen, directly or through the
// command interpreter, the launcher swapped out to EMS, XMS or a swap file.
#include "launcher/runner.h"
#include "launcher/runner_services.h"
#include "launcher/runner_settings.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/programs.h"

namespace qel {

ChildResult SwapExec(dos::Text255 commandLine, bool useInterpreter, dos::PathText swapFileName) {
  SwapSpace& space = detail::SwapExecSpace();
  int64_t size = int64_t{dos::ProgramUsedTop()} - kSwapExecResident;
  SwapRules rules;
  rules.emsAllowed = SwapExecSwitches().emsAllowed;
  rules.xmsAllowed = SwapExecSwitches().xmsAllowed && detail::XmsDriverFound();
  rules.diskettesAllowed = false;
  rules.resetExistingFile = true;
  if (size <= 0 || size > INT32_MAX ||
      !space.Reserve(static_cast<int32_t>(size), swapFileName, rules))
    return kNoSwapSpace;

  dos::DosString<127> program, tail;
  if (useInterpreter) {
    program = dos::GetEnv("COMSPEC");
    tail = "/C " + commandLine.str();
  } else {
    std::size_t blank = commandLine.view().find(' ');
    program = commandLine.view().substr(0, blank);
    if (blank != std::string_view::npos) tail = commandLine.view().substr(blank);
  }
  ChildResult result;
  {
    detail::ChildRunHooks hooks(false);
    dos::ChildStart start = dos::PrepareChild(dos::DosString<63>(program), dos::CommandTail(tail));
    result = detail::RunSwappedOut(space, kSwapExecResident, start,
                                   {.memoryBlock = 1, .swapFile = 1, .ems = 1, .xms = 1});
  }
  space.Release();
  return result;
}

}  // namespace qel
