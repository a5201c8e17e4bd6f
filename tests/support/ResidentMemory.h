#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace corvane::test {

// The value of the /proc/self/status line `field` (kB) in bytes, 0 when /proc cannot tell.
inline size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size())) * 1024;
  }
  return 0;
}

// The resident memory of this process in bytes (VmRSS), 0 when /proc cannot tell: tests that host a
// server bound what a flood makes it keep.
inline size_t ResidentBytes() { return StatusBytes("VmRSS:"); }

// The most this process has held resident since its start or the last ResetPeakResident (VmHWM):
// memory that was taken and given back within a call still counts.
inline size_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// Lowers the peak to what is resident now (a forked case inherits its shard's peak); false when the
// kernel does not let it.
inline bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace corvane::test
