// Sound. There is no PC speaker on the host: a tone is the terminal's bell,
// and the program waits for the tone's duration.
#pragma once

namespace dos {

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void Tone(int hertz, int milliseconds) = 0;
};

// Sounds a tone and returns when it has ended.
void Tone(int hertz, int milliseconds);

// Replaces the sound device (tests); nullptr puts the terminal's bell back.
void SetSound(Sound* sound);

}  // namespace dos
