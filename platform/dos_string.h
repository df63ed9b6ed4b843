// DOS texts: length-bounded strings. Assigning or appending past the declared
// maximum cuts the text silently, as a Pascal string of that size would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

template <std::size_t Max>
class DosString {
  static_assert(Max >= 1 && Max <= 255, "DOS texts hold at most 255 characters");

 public:
  static constexpr std::size_t kMax = Max;

  DosString() = default;
  // A text of any length becomes a DOS text only when asked by name, since
  // it is cut; a literal that fits, or a shorter DOS text, needs no word.
  explicit DosString(std::string_view text) { Assign(text); }
  explicit DosString(const char* text) : DosString(std::string_view(text)) {}
  explicit DosString(const std::string& text) : DosString(std::string_view(text)) {}
  template <std::size_t N>
  requires(N - 1 <= Max) DosString(const char (&text)[N]) : DosString(std::string_view(text)) {}
  template <std::size_t Other>
  explicit(Other > Max) DosString(const DosString<Other>& other) : DosString(other.view()) {}

  DosString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  DosString& operator=(const char* text) { return *this = std::string_view(text); }
  DosString& operator=(const std::string& text) { return *this = std::string_view(text); }
  template <std::size_t Other>
  DosString& operator=(const DosString<Other>& other) {
    return *this = other.view();
  }

  DosString& operator+=(std::string_view more) {
    text_.append(more.substr(0, Max - text_.size()));
    return *this;
  }
  DosString& operator+=(char c) {
    if (text_.size() < Max) text_.push_back(c);
    return *this;
  }

  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t i) const { return text_[i]; }
  char& operator[](std::size_t i) { return text_[i]; }
  char back() const { return text_.back(); }
  void clear() { text_.clear(); }
  void resize(std::size_t n) { text_.resize(n < Max ? n : Max); }

  friend bool operator==(const DosString& a, std::string_view b) { return a.view() == b; }

 private:
  void Assign(std::string_view text) { text_.assign(text.substr(0, Max)); }

  std::string text_;
};

template <std::size_t Max>
DosString<Max> operator+(DosString<Max> a, std::string_view b) {
  a += b;
  return a;
}

// The declared maxima of the system's texts.
using Text255 = DosString<255>;
using PathText = DosString<79>;        // a file path
using DirText = DosString<67>;         // a directory
using EditorDirText = DosString<68>;   // a directory in the editor's records
using ExtraParmText = DosString<100>;  // extra archiver parameters
using ProductNameText = DosString<8>;  // a product name
using KindText = DosString<3>;         // an archive kind: ZIP, ARJ, LZH, SQZ, HYP

// A path as the DOS services take it: an ASCIIZ buffer of 128 bytes.
using DosPath = DosString<127>;

}  // namespace dos
