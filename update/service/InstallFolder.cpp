#include "update/service/InstallFolder.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Trees whose every folder belongs to the system.
const char* const kSystemTrees[] = {"proc", "sys", "dev", "run", "boot", "etc", "bin", "sbin",
                                    "lib", "lib32", "lib64", "libx32"};
// Top-level folders whose direct children are system folders too (/usr/lib, /var/log); an
// application has a folder of its own below them (/usr/local/<name>, /var/lib/<name>).
const char* const kSharedTops[] = {"usr", "var"};

bool OneOf(const std::string& name, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* entry) { return name == entry; });
}

}  // namespace

std::string InstallFolder::Fault(const std::string& folder) {
  const fs::path path(folder);
  if (!path.is_absolute()) {
    return "not absolute";
  }
  if (path.lexically_normal().string() != folder || (folder.size() > 1 && folder.back() == '/')) {
    return "not in normal form";
  }
  std::vector<std::string> names;
  for (const fs::path& element : path.relative_path()) {
    names.push_back(element.string());
  }
  if (names.size() < 2) {
    return "the root folder or a folder directly in it";
  }
  if (OneOf(names[0], std::begin(kSystemTrees), std::end(kSystemTrees))) {
    return "inside a system tree";
  }
  if (names.size() == 2 && OneOf(names[0], std::begin(kSharedTops), std::end(kSharedTops))) {
    return "a system folder";
  }
  return std::string();
}
