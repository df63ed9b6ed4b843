// The kinds of field: a string with a picture, a yes/no switch and an 8-bit
// number with a range. Each edits one record field in place.
#pragma once

#include <cstdint>
#include <string>

#include "forms/entry_field.h"
#include "platform/dos_string.h"

namespace qel::forms {

// A string whose picture has one character per character of the value:
// "!" takes any character and makes it upper case, "X" takes it as typed.
class PictureField : public EntryField {
 public:
  PictureField(std::string_view prompt, FieldPlace place, std::string_view picture);

 protected:
  std::optional<char> Filter(char typed, std::size_t position) const override;

 private:
  std::string picture_;
};

// Edits a DOS text of at most N characters; the picture says how many the
// field takes (it never takes more than N).
template <std::size_t N>
class StringField : public PictureField {
 public:
  StringField(std::string_view prompt, FieldPlace place, std::string_view picture,
              dos::DosString<N>& value)
      : PictureField(prompt, place, picture.substr(0, N)), value_(value) {}

 protected:
  std::string Format() const override { return value_.str(); }
  bool Store(std::string_view text) override {
    value_ = text;
    return true;
  }

 private:
  dos::DosString<N>& value_;
};

// Picture "Y": takes Y, N, y and n, shows Y or N.
class YesNoField : public EntryField {
 public:
  YesNoField(std::string_view prompt, FieldPlace place, bool& value);

 protected:
  std::string Format() const override;
  bool Store(std::string_view text) override;
  std::optional<char> Filter(char typed, std::size_t position) const override;
  bool MayShrink() const override { return false; }

 private:
  bool& value_;
};

// Picture "9" repeated over the shown width: digits and blanks; a blank
// field is 0. The range is checked when the field is left. A value with
// more digits than the field has cells shows as "*" in every cell and is
// kept as it is until the user types a new one.
class ByteField : public EntryField {
 public:
  ByteField(std::string_view prompt, FieldPlace place, uint8_t& value, uint8_t low, uint8_t high);

  std::string Note() const override;

 protected:
  std::string Format() const override;
  bool Store(std::string_view text) override;
  std::optional<char> Filter(char typed, std::size_t position) const override;

 private:
  bool Fits() const;

  uint8_t& value_;
  uint8_t low_, high_;
};

}  // namespace qel::forms
