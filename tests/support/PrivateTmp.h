#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test {

// As root, moves this process, while it has no thread beside this one, into a mount namespace of
// its own with an empty tmpfs on /tmp: the programs it starts afterwards keep their machine-wide
// names there (LibreOffice's pipes, an X server's lock and socket files) apart from those of other
// tests and of the user. Folders of `keep` that lie below /tmp stay the real ones at the same
// place (a clone, a build or the test root below /tmp). False without root; see private_tmp.py.
inline bool EnterPrivateTmp(const std::vector<std::string>& keep) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) return false;
  std::vector<fs::path> below;
  for (const std::string& path : keep) {
    std::error_code ec;
    fs::create_directories(path, ec);
    const fs::path real = fs::canonical(path, ec);
    const std::string text = real.string();
    if (!ec && text.rfind("/tmp/", 0) == 0) below.push_back(real);
  }
  std::sort(below.begin(), below.end());
  // A folder inside another kept one comes along with it.
  below.erase(std::unique(below.begin(), below.end(), [](const fs::path& outer, const fs::path& inner) {
                return inner.string().rfind(outer.string() + "/", 0) == 0 || inner == outer;
              }),
              below.end());
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // Opened in the new namespace, whose copy of the real /tmp the bind mounts take them from.
  std::vector<std::pair<fs::path, int>> kept;
  for (const fs::path& path : below) kept.emplace_back(path, ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  bool done = ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
  for (const auto& [path, fd] : kept) {
    std::error_code ec;
    if (done) fs::create_directories(path, ec);
    done = done && !ec && fd >= 0 &&
           ::mount(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (fd >= 0) ::close(fd);
  }
  return done;
}

}  // namespace corvane::test
