#include "platform/sound.h"

#include <chrono>
#include <thread>

#include "platform/startup.h"
#include "platform/terminal.h"

namespace dos {
namespace {

class BellSound : public Sound {
 public:
  void Tone(int, int milliseconds) override {
    RingTerminalBell();
    Waiting waiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

Sound* replacement = nullptr;

Sound& Bell() {
  static BellSound bell;
  return bell;
}

}  // namespace

void Tone(int hertz, int milliseconds) {
  (replacement ? *replacement : Bell()).Tone(hertz, milliseconds);
}

void SetSound(Sound* sound) { replacement = sound; }

}  // namespace dos
