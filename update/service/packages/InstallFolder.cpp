#include "update/service/packages/InstallFolder.h"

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
// Their twins in /usr: on a merged /usr (Debian's) /bin, /sbin and /lib* are links to these.
const char* const kUsrSystemTrees[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};
// Top-level folders whose direct children are system folders too (/usr/share, /var/log); an
// application has a folder of its own below them (/usr/local/<name>, /var/lib/<name>).
const char* const kSharedTops[] = {"usr", "var"};

bool OneOf(const std::string& name, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* entry) { return name == entry; });
}

// Why the absolute, normal `path` lies where no application is installed; empty when it does not.
std::string PlaceFault(const fs::path& path) {
  std::vector<std::string> names;
  for (const fs::path& element : path.relative_path()) {
    names.push_back(element.string());
  }
  if (names.size() < 2) {
    return "the root folder or a folder directly in it";
  }
  if (OneOf(names[0], std::begin(kSystemTrees), std::end(kSystemTrees)) ||
      (names[0] == "usr" && OneOf(names[1], std::begin(kUsrSystemTrees), std::end(kUsrSystemTrees)))) {
    return "inside a system tree";
  }
  if (names.size() == 2 && OneOf(names[0], std::begin(kSharedTops), std::end(kSharedTops))) {
    return "a system folder";
  }
  return std::string();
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
  const std::string fault = PlaceFault(path);
  if (!fault.empty()) {
    return fault;
  }
  // A link on the way may lead into the same places under another name.
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (!error && resolved != path) {
    const std::string resolvedFault = PlaceFault(resolved);
    if (!resolvedFault.empty()) {
      return "it leads to " + resolved.string() + ", " + resolvedFault;
    }
  }
  return std::string();
}
