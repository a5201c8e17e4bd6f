#pragma once

#include <string>

// The order of dotted version texts such as "1.2.10". Stateless; any thread; never throws.
class VersionOrder {
 public:
  // True when `a` is older than `b`. Parts are split at runs of dots. With different part counts
  // the plain text order decides ("1.2" is older than "1.2.0"); otherwise the first unequal pair
  // of decimal parts, of any length. A part that is no decimal number makes the answer false,
  // with a log line.
  static bool IsVersionOlder(const std::string& a, const std::string& b);
  // Decimal parts joined by single dots ("1.2.10").
  static bool IsVersion(const std::string& text);
};
