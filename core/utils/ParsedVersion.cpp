#include "core/utils/ParsedVersion.h"

#include <climits>
#include <cstddef>
#include <utility>

namespace {

bool IsVersionDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ParsedVersion::ParsedVersion(std::string text) : text_(std::move(text)) {
  std::size_t at = 0;
  for (int& number : numbers_) {
    if (at >= text_.size() || !IsVersionDigit(text_[at])) {
      break;
    }
    long long value = 0;
    for (; at < text_.size() && IsVersionDigit(text_[at]); ++at) {
      // A number past the int range reads as the largest one instead of wrapping.
      value = value * 10 + (text_[at] - '0');
      if (value > INT_MAX) {
        value = INT_MAX;
      }
    }
    number = static_cast<int>(value);
    ++at;  // the one separator character
  }
}
