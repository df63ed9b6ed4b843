#include "forms/fields.h"

#include "platform/paths.h"

namespace qel::forms {

PictureField::PictureField(std::string_view prompt, FieldPlace place, std::string_view picture)
    : EntryField(prompt, place, picture.size()), picture_(picture) {}

std::optional<char> PictureField::Filter(char typed, std::size_t position) const {
  if (position >= picture_.size()) return std::nullopt;
  switch (picture_[position]) {
    case '!':
      return dos::DosUpCase(typed);
    case 'X':
      return typed;
  }
  return std::nullopt;
}

YesNoField::YesNoField(std::string_view prompt, FieldPlace place, bool& value)
    : EntryField(prompt, place, 1), value_(value) {}

std::string YesNoField::Format() const { return value_ ? "Y" : "N"; }

bool YesNoField::Store(std::string_view text) {
  if (text != "Y" && text != "N") return false;
  value_ = text == "Y";
  return true;
}

std::optional<char> YesNoField::Filter(char typed, std::size_t) const {
  if (typed == 'Y' || typed == 'y') return 'Y';
  if (typed == 'N' || typed == 'n') return 'N';
  return std::nullopt;
}

ByteField::ByteField(std::string_view prompt, FieldPlace place, uint8_t& value, uint8_t low,
                     uint8_t high)
    : EntryField(prompt, place, static_cast<std::size_t>(place.width)),
      value_(value),
      low_(low),
      high_(high) {}

bool ByteField::Fits() const { return std::to_string(value_).size() <= MaxLength(); }

std::string ByteField::Format() const {
  return Fits() ? std::to_string(value_) : std::string(MaxLength(), '*');
}

std::string ByteField::Note() const {
  if (Fits() || Edited()) return {};
  return "Value " + std::to_string(value_) + " is kept; type a new one to change it";
}

bool ByteField::Store(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return false;
  }
  if (value < low_ || value > high_) return false;
  value_ = static_cast<uint8_t>(value);
  return true;
}

std::optional<char> ByteField::Filter(char typed, std::size_t) const {
  if (typed == ' ' || (typed >= '0' && typed <= '9')) return typed;
  return std::nullopt;
}

}  // namespace qel::forms
