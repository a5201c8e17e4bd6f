// The EXIF orientation of a 12 MP JPEG (BitmapUtils::GetImageExifOrientation, which reads the EXIF
// block at the file's head and the end marker, and parses the block) side by side with reading the
// whole file's bytes: the ratio is ours over that read. The photo is made in the user's temporary
// folder before the run, with the EXIF block of an exiftool-written sample, and removed after it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/PhotoLikeImage.h"
#include "picture/image/BitmapUtils.h"
#include "platform/text/TextCodec.h"

namespace {

std::string g_photo;

// The whole file in one read.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(platform::TextCodec::Utf8ToPath(path), std::ios::binary | std::ios::ate);
  std::vector<char> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The APP1 segment (marker, length, data) of a sample photo; empty when it has none.
QByteArray App1Of(const std::vector<char>& jpeg) {
  for (size_t i = 2; i + 4 <= jpeg.size(); ++i) {
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == 0xE1) {
      const size_t length = (static_cast<size_t>(static_cast<uint8_t>(jpeg[i + 2])) << 8) | static_cast<uint8_t>(jpeg[i + 3]);
      if (i + 2 + length <= jpeg.size()) return QByteArray(jpeg.data() + i, static_cast<int>(2 + length));
    }
  }
  return QByteArray();
}

// A 4000 x 3000 photo-like JPEG (a textured gradient with noise) carrying the sample's EXIF block.
bool MakePhoto(const std::string& path, const QByteArray& app1) {
  const QImage image = PhotoLikeImage(4000, 3000);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 90)) return false;
  jpeg.insert(2, app1);  // right behind the start marker
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(jpeg.constData(), jpeg.size());
  return static_cast<bool>(out);
}

double Microseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void ExifOrientationOf12MpJpeg(benchmark::State& state) {
  const std::wstring wide = platform::TextCodec::Utf8ToWide(g_photo);
  std::vector<double> parse;
  std::vector<double> read;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const std::vector<char> bytes = ReadAll(g_photo);
    benchmark::DoNotOptimize(bytes.data());
    read.push_back(Microseconds(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    const uint16_t orientation = BitmapUtils::GetImageExifOrientation(wide);
    parse.push_back(Microseconds(std::chrono::steady_clock::now() - start));
    if (orientation != 6) {
      state.SkipWithError("the photo's orientation was not read");
      return;
    }
  }
  const Percentiles ours = ReportMicroseconds(state, parse);
  const double readMedian = Percentile(read, 0.5);
  state.counters["read_p50_us"] = readMedian;
  state.counters["ratio"] = readMedian > 0 ? ours.p50 / readMedian : 0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(g_photo)) / 1e6;
}

BENCHMARK(ExifOrientationOf12MpJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  // The files below have fixed names: in a temporary folder of the run's own.
  const std::string folder = BenchFolder::PrivateProgramFolder();
  const QByteArray app1 = App1Of(ReadAll(CORVANE_BINARY_DIR "/testdata/exif/orientation-6-II.jpg"));
  if (folder.empty()) {
    return 1;
  }
  if (app1.isEmpty()) {
    std::cerr << "no EXIF sample (build corvane_exif_samples)\n";
    return 1;
  }
  g_photo = folder + "/照片 12MP.jpg";
  if (!MakePhoto(g_photo, app1)) {
    std::cerr << "cannot write " << g_photo << "\n";
    std::filesystem::remove(platform::TextCodec::Utf8ToPath(g_photo));
    return 1;
  }
  RunBenchmarksLoggingTo("corvane-exif-bench", argc, argv);
  std::filesystem::remove(platform::TextCodec::Utf8ToPath(g_photo));
  return 0;
}
