// The steps that run an archiver, unpacking the product archive and packing
// the product directory back. RunChild keeps its exit word in Launch(), so
// these read the run's own Config() and Launch().
#pragma once

#include <string>
#include <string_view>

#include "launcher/archiver_commands.h"

namespace qel {

// Runs the archiver in the current directory (the product directory), makes
// the launch directory current again and shows the archiver's errorlevel on
// the step line. Returns the message that ends the run: the runner's error,
// `failed` when the archiver ended with an exit code other than 0, or "".
std::string RunArchiver(int line, const ArchiverCommand& command, std::string_view failed);

// Each returns the message that ends the run, or "".
std::string TryUnpackProductArchive();
std::string TryRepackProduct();

}  // namespace qel
