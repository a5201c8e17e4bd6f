#pragma once

#include <array>
#include <string>

// A version text and the four numbers read from it: a number, one separator character, a number,
// and so on. Numbers that are missing or cannot be read stay 0, so "5.2.1" is 5.2.1.0. A value
// type; any thread.
class ParsedVersion {
 public:
  ParsedVersion() = default;
  explicit ParsedVersion(std::string text);

  const std::string& Text() const { return text_; }
  // Number `index` (0 to 3).
  int Number(int index) const { return numbers_[index]; }
  // Ordered by the four numbers, first number first; the text plays no part.
  bool operator<(const ParsedVersion& other) const { return numbers_ < other.numbers_; }

 private:
  std::string text_;
  std::array<int, 4> numbers_{};
};
