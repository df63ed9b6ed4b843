/*
 * Swaps the handler of interrupt 29h in and out through a small state machine. The first
 * SetConsoleHook call settles whether a swap is needed and saves the vector; from then on calls
 * only move between the saved and replaced states, so repeating one changes nothing.
 */
#include <cstdint>

#include "fileutil/console.h"
#include "platform/low_memory.h"
#include "platform/memory.h"

namespace qel {
namespace {

constexpr uint8_t kFastConsoleOutput = 0x29;

enum class HookState : uint8_t { kUndetermined, kNotNeeded, kSaved, kReplaced };

// The replacement handler, in the resident code at the start of the
// program's block (behind its 256-byte program prefix).
constexpr dos::FarPointer kReplacementHandler{dos::kProgramSegment + 0x10, 0x0340};

struct HookData {
  HookState state = HookState::kUndetermined;
  dos::FarPointer saved;
};

HookData hook;

}  // namespace

bool NeedsConsoleHook() {
  dos::LowMemory& low = dos::TheLowMemory();
  uint32_t handler = low.InterruptVector(kFastConsoleOutput).Linear();
  uint16_t controlBlock = low.FirstMemoryControlBlock();
  uint32_t first = controlBlock * 16u;
  if (handler <= first) return false;
  // The block's size does not count its own 16-byte control block, hence the + 1: a block at
  // segment 0x0253 with 0x100 paragraphs runs from 0x2530 up to 0x3540.
  uint32_t end = first + (low.BlockParagraphs(controlBlock) + 1u) * 16u;
  return handler < end;
}

void SetConsoleHook(bool restore) {
  dos::LowMemory& low = dos::TheLowMemory();
  if (hook.state == HookState::kUndetermined) {
    if (NeedsConsoleHook()) {
      hook.saved = low.InterruptVector(kFastConsoleOutput);
      hook.state = HookState::kSaved;
    } else {
      hook.state = HookState::kNotNeeded;
    }
  }
  if (restore && hook.state == HookState::kReplaced) {
    low.SetInterruptVector(kFastConsoleOutput, hook.saved);
    hook.state = HookState::kSaved;
  } else if (!restore && hook.state == HookState::kSaved) {
    low.SetInterruptVector(kFastConsoleOutput, kReplacementHandler);
    hook.state = HookState::kReplaced;
  }
}

// Forgets the saved vector without putting it back, so a replaced handler has to be restored
// first.
void StartConsoleHook() { hook = {}; }

}  // namespace qel
