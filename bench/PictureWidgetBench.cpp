// The picture widget with a 12 MP photo (4000 x 3000 JPEG) on a 1920 x 1080 view, headless:
// - decoding (the file read, scanned and decoded as the windows decode it) and SetPicture up to the
//   first painted frame, beside decoding the same file alone with QImageReader;
// - one full paint at zoom 5, beside a bare drawImage of the part of the photo that shows;
// - the memory a photo takes in a grid widget and the full view opened from it, against the size
//   of one decoded copy.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchRun.h"
#include "picture/decoding/PictureDecoder.h"
#include "picture/viewer/PictureWidget.h"

namespace {

const QSize kPhotoSize(4000, 3000);
const QSize kViewSize(1920, 1080);
const QSize kGridSize(640, 360);

struct Photo {
  QTemporaryDir folder;
  QString path;
  QImage canvas{kViewSize, QImage::Format_ARGB32_Premultiplied};

  // A photo with detail everywhere, so that its JPEG decodes as a camera's would.
  bool Write() {
    QImage photo(kPhotoSize, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
      for (int x = 0; x < photo.width(); ++x) {
        line[x] = qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, (x ^ y) & 0xFF);
      }
    }
    path = folder.path() + QStringLiteral("/课堂照片.jpg");
    return folder.isValid() && photo.save(path, "JPG", 90);
  }
};

Photo& ThePhoto() {
  static Photo* photo = [] {
    auto* p = new Photo;
    if (!p->Write()) {
      p->path.clear();
    }
    return p;
  }();
  return *photo;
}

// Resident memory of the process in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) {
      return value;
    }
  }
  return 0;
}

void ShowPicture(PictureWidget& widget, const QString& path) {
  widget.SetPicture(path.toStdWString(), PictureDecoder::Decode(path.toStdWString()), 1, 0, 0x000000FF, 6, false,
                    nullptr, false);
}

void BM_SetPictureToFirstFrame(benchmark::State& state) {
  Photo& photo = ThePhoto();
  if (photo.path.isEmpty()) {
    state.SkipWithError("the photo could not be written");
    return;
  }
  for (auto _ : state) {
    PictureWidget widget(false);
    widget.resize(kViewSize);
    widget.show();
    ShowPicture(widget, photo.path);
    widget.render(&photo.canvas);
  }
}

void BM_DecodeAlone(benchmark::State& state) {
  Photo& photo = ThePhoto();
  for (auto _ : state) {
    QImageReader reader(photo.path);
    reader.setAutoTransform(false);
    benchmark::DoNotOptimize(reader.read());
  }
}

void BM_PaintAtZoomFive(benchmark::State& state) {
  Photo& photo = ThePhoto();
  PictureWidget widget(false);
  widget.resize(kViewSize);
  widget.show();
  ShowPicture(widget, photo.path);
  if (!widget.SetZoom(5.0f)) {
    state.SkipWithError("the photo was not shown");
    return;
  }
  for (auto _ : state) {
    widget.render(&photo.canvas);
  }
}

void BM_BareDrawOfTheSameRegion(benchmark::State& state) {
  Photo& photo = ThePhoto();
  QImageReader reader(photo.path);
  const QImage decoded = reader.read().convertToFormat(QImage::Format_RGB32);
  // At zoom 5 the view shows a fifth of the fitted photo's width around its middle.
  const QSizeF shown(kPhotoSize.width() / 5.0, kPhotoSize.width() / 5.0 * kViewSize.height() / kViewSize.width());
  const QRectF source(QPointF((kPhotoSize.width() - shown.width()) / 2, (kPhotoSize.height() - shown.height()) / 2),
                      shown);
  for (auto _ : state) {
    QPainter painter(&photo.canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(photo.canvas.rect()), decoded, source);
  }
}

void BM_GridAndFullViewMemory(benchmark::State& state) {
  Photo& photo = ThePhoto();
  for (auto _ : state) {
    const long before = ResidentKb();
    auto grid = std::make_unique<PictureWidget>(true);
    grid->resize(kGridSize);
    grid->show();
    ShowPicture(*grid, photo.path);
    auto full = std::make_unique<PictureWidget>(false);
    full->resize(kViewSize);
    full->show();
    full->CopyPicture(*grid, 0x000000FF, 6, nullptr, false);
    grid->render(&photo.canvas);
    full->render(&photo.canvas);
    const double grownKb = static_cast<double>(ResidentKb() - before);
    const double decodedKb = kPhotoSize.width() * kPhotoSize.height() * 4 / 1024.0;
    state.counters["resident_growth_mb"] = grownKb / 1024.0;
    state.counters["decoded_copy_mb"] = decodedKb / 1024.0;
    // Each widget keeps a back buffer and an annotation canvas of its own size.
    state.counters["view_buffers_mb"] =
        2.0 * 4 * (kViewSize.width() * kViewSize.height() + kGridSize.width() * kGridSize.height()) / 1048576.0;
    state.counters["decoded_copies"] = grownKb / decodedKb;
  }
}

BENCHMARK(BM_SetPictureToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAlone)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAtZoomFive)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDrawOfTheSameRegion)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridAndFullViewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Kept to the end of the process: the headless platform frees its screen only then.
  static auto* app = new QApplication(argc, argv);
  (void)app;
  RunBenchmarksLoggingTo("corvane-picture-widget-bench", argc, argv);
  return 0;
}
