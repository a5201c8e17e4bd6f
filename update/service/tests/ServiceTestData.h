#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace corvane::test {

// The application key the update service's tests register.
inline constexpr char kTestAppKey[] = "3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28";

inline size_t CountOf(const std::vector<std::string>& ids, const std::string& id) {
  return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
}

}  // namespace corvane::test
