#pragma once

#include <string>
#include <vector>

// A program the machine's global configuration names, with its arguments: words separated by
// spaces, the first one the program's absolute path. Run as an argument vector, never by a shell.
class ConfiguredCommand {
 public:
  // The words of setting `key` (or of `fallback` when it is not set) in `argv`. False, with a log
  // line, when the first word is not an absolute path or no executable file is there.
  static bool Read(const std::string& key, const std::string& fallback, std::vector<std::string>& argv);
};
