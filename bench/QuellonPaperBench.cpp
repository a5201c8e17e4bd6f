// The board-photo enhancement library on a 1920 x 1080 board photo, beside a plain Qt decode and
// JPEG encode of the same file: the ratio says what the enhancement costs over the file round trip
// that any picture step pays. The photo is made in the user's temporary folder and removed after.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "platform/quellonpaper/libQuellonPaper.h"

namespace {

std::string g_photo;

// Dark board lit from the left, with chalk lines.
bool MakePhoto(const std::string& path) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int level = 20 + x * 70 / image.width() + y * 20 / image.height();
      image.setPixel(x, y, qRgb(level, level + 15, level + 5));
    }
  }
  QPainter painter(&image);
  painter.setPen(QPen(QColor(235, 235, 220), 8));
  for (int line = 0; line < 12; ++line) painter.drawLine(100, 80 + line * 80, 1820, 120 + line * 75);
  painter.end();
  return image.save(QString::fromStdString(path), "JPG", 92);
}

double MillisecondsOf(const std::function<bool()>& step, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = step() && ok;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void EnhanceBesideQtRoundTrip(benchmark::State& state) {
  const std::string enhanced = g_photo + ".enhanced.jpg";
  const std::string copied = g_photo + ".qt.jpg";
  std::vector<double> library;
  std::vector<double> qt;
  bool ok = true;
  for (auto _ : state) {
    // The shipped green board's values.
    library.push_back(MillisecondsOf(
        [&] {
          return enhanceBlackboardByPathWithArguments(g_photo.c_str(), 0, 0, enhanced.c_str(), 0.5, 40, 10, 0.5, 4, 90,
                                                      40, 80, 60, 2.5, 1, 0.8, 1.3, 1.6, 12, 0.3, 1) == 0;
        },
        ok));
    qt.push_back(MillisecondsOf(
        [&] { return QImage(QString::fromStdString(g_photo)).save(QString::fromStdString(copied), "JPG", 95); }, ok));
  }
  std::filesystem::remove(enhanced);
  std::filesystem::remove(copied);
  if (!ok) {
    state.SkipWithError("the library or Qt failed on the photo");
    return;
  }
  const double libraryMedian = Percentile(library, 0.5);
  const double qtMedian = Percentile(qt, 0.5);
  state.counters["library_ms"] = libraryMedian;
  state.counters["qt_round_trip_ms"] = qtMedian;
  state.counters["ratio"] = qtMedian > 0 ? libraryMedian / qtMedian : 0;
}

BENCHMARK(EnhanceBesideQtRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The files below have fixed names: in a temporary folder of the run's own.
  const std::string folder = BenchFolder::PrivateProgramFolder();
  if (folder.empty()) {
    return 1;
  }
  g_photo = folder + "/板书-1920x1080.jpg";
  if (!MakePhoto(g_photo)) {
    std::cerr << "cannot write " << g_photo << "\n";
    return 1;
  }
  RunBenchmarksLoggingTo("corvane-quellonpaper-bench", argc, argv);
  std::filesystem::remove(g_photo);
  return 0;
}
