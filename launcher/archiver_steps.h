// The steps that run an archiver, unpacking the product archive and packing
// the product directory back. RunChild keeps its exit word in Launch(), so
// these read the run's own Config() and Launch().
#pragma once

#include <string>

namespace qel {

// Each returns the message that ends the run, or "".
std::string TryUnpackProductArchive();
std::string TryRepackProduct();

}  // namespace qel
