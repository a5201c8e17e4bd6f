// A picture decoded through the decoding helper (PictureDecodePool: a helper process started for
// the decode, the pixels back through its shared memory) side by side with the same decode in the
// program itself (QImageReader at the same size, made paintable), as the program decoded before:
// the ratio is the helper's over that. Two pictures: a 12 MP photo, and a small one, whose decode
// is mostly the helper's start. They are made in the user's temporary folder before the run and
// removed after it.
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/PhotoLikeImage.h"
#include "picture/decoding/PictureDecodePool.h"
#include "platform/paths/KnownFolders.h"
#include "platform/text/TextCodec.h"

namespace {

std::vector<std::string> g_pictures;

// A photo-like JPEG of `width` x `height`.
bool MakePhoto(const std::string& path, int width, int height) {
  return PhotoLikeImage(width, height).save(QString::fromStdString(path), "JPEG", 90);
}

// What the program did in itself: the picture at the size shown, paintable.
QImage DecodeInProcess(const std::string& path) {
  QImageReader reader(QString::fromStdString(path), "jpeg");
  reader.setAutoTransform(false);
  const QSize stored = reader.size();
  if (PictureFit::PhotoSize(stored) != stored) {
    reader.setScaledSize(PictureFit::PhotoSize(stored));
  }
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void DecodeThroughTheHelper(benchmark::State& state) {
  const std::string& path = g_pictures[static_cast<std::size_t>(state.range(0))];
  PictureDecodePool pool(platform::KnownFolders::SiblingProgram(PictureDecodePool::kProgramName),
                         PictureDecodePool::kLimits, 1);
  std::vector<double> helper;
  std::vector<double> inProcess;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const DecodeOutcome outcome = pool.Decode(file, "jpg", PictureFit::Kind::kPhoto);
    ::close(file);
    helper.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    const QImage anchor = DecodeInProcess(path);
    inProcess.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    if (outcome.ending != DecodeOutcome::Ending::kDecoded || outcome.image.size() != anchor.size()) {
      state.SkipWithError(("the helper did not decode the picture: " + outcome.detail).c_str());
      return;
    }
  }
  const double ours = Percentile(helper, 0.5);
  const double theirs = Percentile(inProcess, 0.5);
  state.counters["helper_p50_ms"] = ours;
  state.counters["helper_p99_ms"] = Percentile(helper, 0.99);
  state.counters["in_process_p50_ms"] = theirs;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

BENCHMARK(DecodeThroughTheHelper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  // The files below have fixed names: in a temporary folder of the run's own.
  const std::string folder = BenchFolder::PrivateProgramFolder();
  if (folder.empty()) {
    return 1;
  }
  g_pictures = {folder + "/照片 12MP.jpg", folder + "/小图.jpg"};
  if (!MakePhoto(g_pictures[0], 4000, 3000) || !MakePhoto(g_pictures[1], 64, 48)) {
    std::cerr << "cannot write the pictures into " << folder << "\n";
    return 1;
  }
  RunBenchmarksLoggingTo("corvane-picture-decode-bench", argc, argv);
  for (const std::string& picture : g_pictures) {
    std::filesystem::remove(platform::TextCodec::Utf8ToPath(picture));
  }
  return 0;
}
