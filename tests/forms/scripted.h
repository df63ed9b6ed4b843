// Running a form on a test machine with scripted keys: the keys typed as
// QELKEYS types them, the tones it sounds recorded, the screen read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form_view.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"

namespace qeltest {

// The editor's window and colours, as good as any for a test form.
inline constexpr dos::Rect kWindow{1, 5, 80, 23};
inline constexpr qel::forms::FormColours kColours{0x1E, 0x17, 0x1E, 0x31, 0x30};

inline void TypeKeys(std::string_view keys) {
  std::string error;
  auto parsed = dos::ParseTypedKeys(keys, error);
  ASSERT_TRUE(parsed) << error;
  dos::SetTypedKeys(std::move(*parsed));
}

// Records every tone instead of ringing; `onTone` sees the screen as it is
// while the tone sounds.
class ToneRecorder : public dos::Sound {
 public:
  ToneRecorder() { dos::SetSound(this); }
  ~ToneRecorder() override { dos::SetSound(nullptr); }
  void Tone(int hertz, int milliseconds) override {
    tones.emplace_back(hertz, milliseconds);
    if (onTone) onTone();
  }
  int Count(int hertz) const {
    int n = 0;
    for (const auto& tone : tones) n += tone.first == hertz;
    return n;
  }
  std::vector<std::pair<int, int>> tones;
  std::function<void()> onTone;
};

// The characters of a screen row from `column` on.
inline std::string ScreenText(int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(dos::TheScreen().At(row, column + i).ch);
  return text;
}

}  // namespace qeltest
