#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Opens files and folders with the desktop's associated program, as the shell's "open" verb does:
// "/usr/bin/xdg-open" with the path as its one argument (never through a shell). Folders are
// shown with their item selected through the desktop's file manager service when it answers.
// A recorder set by tests replaces the programs. Any thread.
class ShellOpener {
 public:
  enum class Verb { kOpen, kShowSelected };
  // Returns 0 when the request was handed on, a negative value when it could not be; a positive
  // value stands for an opener that started and then failed (Open's `failed` runs).
  using Recorder = std::function<int(Verb verb, const std::string& path)>;
  // Runs on a thread of its own once the opener has ended with a failure status: the desktop has
  // nothing that opens the path (no browser, no file manager) or the opening failed.
  using Failed = std::function<void()>;

  // 0 when the opener started, -1 when it could not be started (`failed` does not run then).
  static int Open(const std::string& path, Failed failed = nullptr);
  // Shows the folder that holds `path` with `path` selected; falls back to opening the folder.
  static int ShowSelected(const std::string& path);

  // Replaces the programs (an empty recorder restores them).
  static void SetRecorder(Recorder recorder);

 private:
  static int StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                           Failed failed = nullptr);
};

}  // namespace platform
