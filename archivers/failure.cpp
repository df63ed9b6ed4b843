#include "archivers/failure.h"

#include "archivers/console.h"

namespace qel::archivers {

void Report::Fail(Failure failure, std::string_view message) {
  Note(failure);
  PrintError(program_.empty() ? std::string(message) : program_ + ": " + std::string(message));
}

}  // namespace qel::archivers
