#include "platform/paths/SafePath.h"

#include <system_error>

namespace fs = std::filesystem;

namespace platform {

bool SafePath::IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool SafePath::Join(const fs::path& root, const std::vector<std::string>& names, fs::path& out) {
  out.clear();
  if (root.empty() || names.empty()) {
    return false;
  }
  fs::path joined = root;
  for (const std::string& name : names) {
    if (!IsPlainName(name)) {
      return false;
    }
    joined /= name;
  }
  std::error_code error;
  const fs::path resolvedRoot = fs::weakly_canonical(root, error);
  if (error) {
    return false;
  }
  const fs::path resolved = fs::weakly_canonical(joined, error);
  if (error) {
    return false;
  }
  // Element-wise prefix test: "/a/bc" is not under "/a/b".
  auto rootIt = resolvedRoot.begin();
  auto it = resolved.begin();
  for (; rootIt != resolvedRoot.end(); ++rootIt, ++it) {
    if (rootIt->empty() && std::next(rootIt) == resolvedRoot.end()) {
      break;  // a root given with a trailing separator
    }
    if (it == resolved.end() || *it != *rootIt) {
      return false;
    }
  }
  if (it == resolved.end()) {
    return false;  // the root itself is not a name under it
  }
  out = joined;
  return true;
}

bool SafePath::Join(const fs::path& root, const std::string& name, fs::path& out) {
  return Join(root, std::vector<std::string>{name}, out);
}

}  // namespace platform
