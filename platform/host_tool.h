// Host tools: programs of the host, not DOS programs, that one of our DOS
// programs drives to do its work (ARJ.EXE drives Debian's arj). A tool takes
// host paths, so this service also turns DOS paths into host ones. Every
// run has a bound: a tool still running when its time is up is killed, so a
// tool that hangs cannot hang the program that called it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace dos {

// The host path a DOS path stands for, through the drive table; the last
// component need not exist (3 when a directory on the way is missing).
DosResult<std::string> HostPathOf(std::string_view dosPath);

// The host program of that name along the host form of PATH, then in
// /usr/bin and /bin; empty when none is found.
std::string FindHostTool(std::string_view name);

struct HostToolCall {
  std::string program;                   // host path
  std::vector<std::string> arguments;    // after the program's own name
  std::string directory;                 // host folder to run in
  std::vector<std::string> environment;  // NAME=value, all it gets
  std::chrono::milliseconds bound{60000};
};

struct HostToolOutcome {
  ErrorCode error = kNoError;  // the tool could not be started
  bool timedOut = false;       // killed when its time was up
  int exitCode = -1;           // -1 when it did not end by itself
  std::string output;          // what it wrote to either stream (the last 64 KiB)
  bool ok() const { return error == kNoError && !timedOut && exitCode == 0; }
};

// Runs the tool with no input and waits for it, at most `bound`.
HostToolOutcome RunHostTool(const HostToolCall& call);

}  // namespace dos
