#pragma once

#include <array>
#include <cstdint>
#include <string>

// A program version of four signed numbers (major, minor, build, revision). All four 0 is the
// null version: not known. Compared number by number. A value type; any thread.
class AppVersion {
 public:
  AppVersion() = default;
  AppVersion(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision);

  bool IsNull() const;
  std::int32_t Major() const { return numbers_[0]; }
  // "major.minor.build.revision", for example 5.1.8.55821.
  const std::wstring& Text() const { return text_; }

  bool operator==(const AppVersion& other) const { return numbers_ == other.numbers_; }
  bool operator!=(const AppVersion& other) const { return numbers_ != other.numbers_; }
  bool operator<(const AppVersion& other) const { return numbers_ < other.numbers_; }
  bool operator<=(const AppVersion& other) const { return numbers_ <= other.numbers_; }
  bool operator>=(const AppVersion& other) const { return numbers_ >= other.numbers_; }

 private:
  std::wstring text_;
  std::array<std::int32_t, 4> numbers_{};
};
