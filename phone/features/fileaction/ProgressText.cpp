#include "phone/features/fileaction/ProgressText.h"

#include <cstdlib>
#include <fstream>
#include <string>

uint64_t ProgressText::Read(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return 0;
  }
  char text[101] = {};
  stream.read(text, 100);
  return std::strtoull(text, nullptr, 10);
}

bool ProgressText::Write(const std::filesystem::path& path, uint64_t count) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << count;
  stream.flush();
  return static_cast<bool>(stream);
}
