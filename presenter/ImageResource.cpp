#include "presenter/ImageResource.h"

#include <QString>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

const char* const kCursorNames[] = {"point", "arrow", "line"};
const char* const kSequencePatterns[ImageResource::kSequenceCount] = {
    "corvane/red/%d.png",  "corvane/blue/%d.png",  "corvane/purple/%d.png",
    "medal/gold/%d.png",   "medal/silver/%d.png",  "medal/bronze/%d.png"};
const char* const kSmallMedalPatterns[] = {"medal/gold_small/%d.png", "medal/silver_small/%d.png",
                                           "medal/bronze_small/%d.png"};
constexpr double kSmallScale = 0.7;

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') {
    return folder + name;
  }
  return folder + "/" + name;
}

std::string FormatNumbered(const char* pattern, int number) {
  return QString::asprintf(pattern, number).toStdString();
}

}  // namespace

ImageResource::ImageResource()
    : ImageResource(CommonUtils::GetModuleDirectory(), Join(CommonUtils::GetModuleDirectory(), "resources/images/")) {}

ImageResource::ImageResource(const std::string& programFolder, const std::string& imagesFolder)
    : programFolder_(programFolder), imagesFolder_(imagesFolder) {
  CLOG(INFO) << "begin, pictures from " << imagesFolder_;
  for (int i = 0; i < 3; ++i) {
    Load(Join(imagesFolder_, std::string(kCursorNames[i]) + ".png"), cursors_[i], true);
  }
  Load(Join(imagesFolder_, "PictureShow_Button_Close.png"), pictureShowClose_, false);
  Load(Join(imagesFolder_, "PictureShow_Button_min.png"), pictureShowMin_, false);
  Load(Join(imagesFolder_, "PictureShowBack.png"), pictureShowBack_, false);
  for (int n = 1; n <= 4; ++n) {
    Load(Join(imagesFolder_, FormatNumbered("image_%d.png", n)), pictureShow_[n - 1].image, true);
  }
  for (int type = 0; type < kSequenceCount; ++type) {
    sequences_[type] = LoadSequence(type < 3 ? programFolder_ : imagesFolder_, kSequencePatterns[type]);
  }
  Load(Join(imagesFolder_, "image_missing.png"), missing_.image, true);
  CLOG(INFO) << "end";
}

void ImageResource::Premultiply(QImage& image) {
  if (!image.hasAlphaChannel() || image.depth() != 32) {
    return;
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      const int alpha = qAlpha(pixel);
      line[x] = qRgba(qRed(pixel) * alpha / 255, qGreen(pixel) * alpha / 255, qBlue(pixel) * alpha / 255, alpha);
    }
  }
  image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ImageResource::Load(const std::string& path, QImage& image, bool premultiply) {
  QImage loaded(QString::fromStdString(path));
  if (loaded.isNull()) {
    return false;
  }
  if (loaded.hasAlphaChannel()) {
    loaded = loaded.convertToFormat(QImage::Format_ARGB32);
    if (premultiply) {
      Premultiply(loaded);
    }
  }
  image = loaded;
  return true;
}

ImageResource::Sequence ImageResource::LoadSequence(const std::string& folder, const std::string& pattern) {
  Sequence frames;
  for (int number = 0;; ++number) {
    auto frame = std::make_shared<CImageProxy>();
    if (!Load(Join(folder, FormatNumbered(pattern.c_str(), number)), frame->image, true)) {
      break;
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

CImageProxy* ImageResource::Frame(const std::array<Sequence, kSequenceCount>& sequences, int type, int index) {
  if (type < 0 || type >= kSequenceCount) {
    type = 0;
    index = 0;
  }
  const Sequence& frames = sequences[type];
  if (index < 0 || static_cast<std::size_t>(index) >= frames.size()) {
    return nullptr;
  }
  return frames[index].get();
}

CImageProxy* ImageResource::GetImage(int type, int index) const { return Frame(sequences_, type, index); }

int ImageResource::GetImageCount(int type) const {
  if (type < 0 || type >= kSequenceCount) {
    return 0;
  }
  return static_cast<int>(sequences_[type].size());
}

CImageProxy* ImageResource::GetSmallImage(int type, int index) {
  if (!smallLoaded_.load(std::memory_order_acquire)) {
    LoadSmallSequences();
  }
  return Frame(smallSequences_, type, index);
}

void ImageResource::LoadSmallSequences() {
  std::lock_guard<std::mutex> guard(smallLock_);
  if (smallLoaded_.load(std::memory_order_relaxed)) {
    return;
  }
  CLOG(INFO) << "begin";
  for (int type = 0; type < 3; ++type) {
    for (const auto& source : sequences_[type]) {
      auto small = std::make_shared<CImageProxy>();
      {
        std::lock_guard<std::mutex> sourceGuard(source->lock);
        const QImage& image = source->image;
        const int width = static_cast<int>(image.width() * kSmallScale);
        const int height = static_cast<int>(image.height() * kSmallScale);
        // Scaled as premultiplied pixels, which is already the form the cache keeps.
        small->image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      if (small->image.isNull()) {
        CLOG(WARNING) << "DrawImageToNewSizeImage failed code : " << type;
      }
      smallSequences_[type].push_back(std::move(small));
    }
  }
  for (int type = 3; type < kSequenceCount; ++type) {
    smallSequences_[type] = LoadSequence(imagesFolder_, kSmallMedalPatterns[type - 3]);
  }
  smallLoaded_.store(true, std::memory_order_release);
  CLOG(INFO) << "end";
}

const QImage& ImageResource::GetCursorImage(int penType) const {
  return penType >= 1 && penType <= 3 ? cursors_[penType - 1] : cursors_[0];
}

CImageProxy* ImageResource::GetPictureShowImage(int number) {
  return number >= 1 && number <= 4 ? &pictureShow_[number - 1] : &pictureShow_[0];
}
