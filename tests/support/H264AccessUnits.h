#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corvane::test {

// The access units of an H.264 file that ffmpeg wrote with delimiters (-x264-params aud=1), each
// from its delimiter on.
inline std::vector<std::vector<uint8_t>> H264AccessUnits(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint8_t delimiter[] = {0, 0, 0, 1, 9};
  std::vector<size_t> starts;
  for (auto at = data.begin();
       (at = std::search(at, data.end(), std::begin(delimiter), std::end(delimiter))) != data.end(); ++at) {
    starts.push_back(static_cast<size_t>(at - data.begin()));
  }
  std::vector<std::vector<uint8_t>> units;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
    units.emplace_back(data.begin() + starts[i], data.begin() + end);
  }
  return units;
}

}  // namespace corvane::test
