#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "tests/support/TestRoot.h"

// An H.264 elementary stream made by ffmpeg's test source, split into units that each start with
// the four-byte start code, as the phone sends them.
namespace h264test {

constexpr int kFrames = 30;

// Runs /usr/bin/ffmpeg or /usr/bin/ffprobe; true when it exited with 0 within two minutes.
inline bool RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!platform::Process::Start("/usr/bin/" + tool, arguments, pid)) {
    return false;
  }
  int exitCode = -1;
  return platform::Process::Wait(pid, 120000, exitCode) == platform::Process::WaitResult::kExited && exitCode == 0;
}

// "codec,frames" of the first video stream, counted by ffprobe; empty when it fails.
inline std::string ProbeVideo(const std::filesystem::path& file) {
  const std::filesystem::path out = std::filesystem::path(corvane::test::TestRoot()) / "probe.txt";
  if (!RunTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=codec_name,nb_read_frames", "-of", "csv=p=0", "-o", out.string(), file.string()})) {
    return std::string();
  }
  std::ifstream stream(out);
  std::string line;
  std::getline(stream, line);
  return line;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

// `frames` frames of 160x120 at 15 frames a second, one key frame every 10.
inline std::vector<uint8_t> MakeStream(int frames = kFrames) {
  const std::filesystem::path path = std::filesystem::path(corvane::test::TestRoot()) / "testsrc.h264";
  std::filesystem::remove(path);
  if (!RunTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                          "testsrc=size=160x120:rate=15", "-frames:v", std::to_string(frames), "-c:v", "libx264",
                          "-g", "10", "-bf", "0", "-pix_fmt", "yuv420p", "-f", "h264", path.string()})) {
    return {};
  }
  return ReadBytes(path);
}

// The stream's NAL units, each given the four-byte start code.
inline std::vector<std::vector<uint8_t>> SplitUnits(const std::vector<uint8_t>& stream) {
  std::vector<std::size_t> starts;  // first byte after each start code
  for (std::size_t i = 0; i + 3 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
      starts.push_back(i + 3);
      i += 2;
    }
  }
  std::vector<std::vector<uint8_t>> units;
  for (std::size_t n = 0; n < starts.size(); ++n) {
    std::size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : stream.size();
    if (n + 1 < starts.size() && end > starts[n] && stream[end - 1] == 0) {
      --end;  // the four-byte start code's leading zero belongs to the next unit
    }
    std::vector<uint8_t> unit{0, 0, 0, 1};
    unit.insert(unit.end(), stream.begin() + static_cast<long>(starts[n]), stream.begin() + static_cast<long>(end));
    units.push_back(std::move(unit));
  }
  return units;
}

// One stream frame: four-byte big-endian length, then the unit.
inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& unit) {
  const auto n = static_cast<uint32_t>(unit.size());
  std::vector<uint8_t> bytes{static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n)};
  bytes.insert(bytes.end(), unit.begin(), unit.end());
  return bytes;
}

inline bool IsIdr(const std::vector<uint8_t>& unit) { return unit.size() > 4 && (unit[4] & 0x1F) == 5; }

}  // namespace h264test
