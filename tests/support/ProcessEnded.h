#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace corvane::test {

// True when process `pid` is gone or a zombie waiting for its reaper.
inline bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
}

}  // namespace corvane::test
