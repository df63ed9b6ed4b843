#include "archivers/work_queue.h"

#include <algorithm>

namespace qel::archivers {

int WorkerThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

}  // namespace qel::archivers
