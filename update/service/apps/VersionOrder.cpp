#include "update/service/apps/VersionOrder.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/log/Log.h"
#include "update/service/common/TextPieces.h"

namespace {

bool IsDecimal(const std::string& part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// -1, 0 or 1 as `a` is below, equal to or above `b`, both decimal, of any length.
int CompareDecimal(const std::string& a, const std::string& b) {
  const std::string left = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string right = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (left.size() != right.size()) {
    return left.size() < right.size() ? -1 : 1;
  }
  return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

}  // namespace

bool VersionOrder::IsVersionOlder(const std::string& a, const std::string& b) {
  const std::vector<std::string> left = TextPieces::NonEmpty(a, '.');
  const std::vector<std::string> right = TextPieces::NonEmpty(b, '.');
  if (left.size() != right.size()) {
    return a < b;
  }
  for (size_t i = 0; i < left.size(); ++i) {
    if (!IsDecimal(left[i]) || !IsDecimal(right[i])) {
      CLOG(WARNING) << "not a version: " << a.substr(0, 100) << " or " << b.substr(0, 100);
      return false;
    }
    const int order = CompareDecimal(left[i], right[i]);
    if (order != 0) {
      return order < 0;
    }
  }
  return false;
}

bool VersionOrder::IsVersion(const std::string& text) {
  bool partStarted = false;
  for (const char c : text) {
    if (c == '.') {
      if (!partStarted) {
        return false;
      }
      partStarted = false;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      partStarted = true;
    } else {
      return false;
    }
  }
  return partStarted;
}
