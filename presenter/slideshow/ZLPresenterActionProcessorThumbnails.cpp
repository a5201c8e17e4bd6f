// Slide images for the phone: one on request of the file processor, or all of them around a start
// slide after a cmd 17.
#include <QImage>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <algorithm>
#include <thread>

#include "libs/slidara/Slidara.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "presenter/slideshow/DeckforgeController.h"
#include "presenter/slideshow/DeckforgeExportImage.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

std::mutex gExtractionMutex;
std::atomic<unsigned> gTemporaryCounter{0};

// A name beside `path` for writing before the rename; it keeps the ".jpg" ending for the writers.
std::string TemporaryName(const std::string& path) {
  return path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(++gTemporaryCounter) + ".jpg";
}

bool Exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool Publish(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

bool FromDeckforge(const std::string& path, int slide, int width, int height) {
  DeckforgeController* deckforge = DeckforgeController::Instance();
  if (!deckforge->IsStarted()) deckforge->Start(1);
  if (!deckforge->IsHandShaked()) return false;
  CLOG(INFO) << "Has Deckforge!!!";
  std::string folder = deckforge->RequestExportPath();
  if (folder.empty()) {
    CLOG(WARNING) << "Request Deckforge Path error";
    return false;
  }
  CLOG(INFO) << "Request Deckforge Path success, path :" << folder;
  std::string source;
  if (!DeckforgeExportImage::SourcePath(folder, slide, source)) return false;
  bool ready = DeckforgeExportImage::Exists(source) ||
               deckforge->RequestExportThumbnails(static_cast<uint32_t>(slide), 1) ||
               DeckforgeExportImage::Exists(source);
  if (!ready) return false;
  CLOG(INFO) << "Deckforge Generate file success : " << source;
  QImage image = DeckforgeExportImage::Load(source);
  if (!image.isNull() && width > 0 && height > 0) {
    std::string temporary = TemporaryName(path);
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.save(QString::fromStdString(temporary), "JPG")) {
      Publish(temporary, path);
    } else {
      std::remove(temporary.c_str());
    }
  }
  if (Exists(path)) {
    CLOG(INFO) << "Deckforge Generate file success, file name : " << path;
    return true;
  }
  CLOG(WARNING) << "Deckforge Generate file error, file name: " << path;
  return false;
}

}  // namespace

std::string ZLPresenterActionProcessor::ThumbnailFileName(int slide, int width, int height) {
  char name[64];
  std::snprintf(name, sizeof name, "%04d_%dw_%dh.jpg", slide, width, height);
  return name;
}

std::string ZLPresenterActionProcessor::GetSlideThumbnailsDirectory() {
  std::lock_guard<std::mutex> serial(thumbnailDirectoryMutex_);
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (!thumbnailDirectory_.empty()) return thumbnailDirectory_;
  }
  std::string temp = platform::KnownFolders::UserTemp();
  if (temp.empty()) {
    CLOG(WARNING) << "failed to get temp path";
    return "";
  }
  std::string identity = GetPresentationId();
  std::string folder = temp + "/Corvane";
  std::string directory = folder + "/" + identity;
  if (identity.empty() || !platform::KnownFolders::EnsurePrivateDirectory(folder) ||
      !platform::KnownFolders::EnsurePrivateDirectory(directory)) {
    CLOG(WARNING) << "no thumbnail folder for the presentation \"" << identity << "\"";
    return "";
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  thumbnailDirectory_ = directory + "/";
  return thumbnailDirectory_;
}

void ZLPresenterActionProcessor::ExtractSlideThumbnailWithCheckExist(SlidaraContext* context,
                                                                     const std::string& directory, int slide,
                                                                     int width, int height) {
  if (directory.empty() || width < 0 || height < 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide ||
      (width == 0 && height == 0)) {
    CLOG(WARNING) << "slide image " << slide << " at " << width << " x " << height << " not made";
    return;
  }
  std::lock_guard<std::mutex> lock(gExtractionMutex);
  std::string path = directory + ThumbnailFileName(slide, width, height);
  if (Exists(path)) {
    CLOG(INFO) << "file exist then return, file name : " << path;
    return;
  }
  if (FromDeckforge(path, slide, width, height)) return;
  std::string temporary = TemporaryName(path);
  int result = ::ExtractSlideThumbnail(context, temporary.c_str(), slide, width, height);
  for (int retry = 0; result == -3 && retry < 10; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    result = ::ExtractSlideThumbnail(context, temporary.c_str(), slide, width, height);
  }
  if (Exists(temporary)) Publish(temporary, path);
  if (!Exists(path)) CLOG(WARNING) << "extract slide thumbnail error, file name : " << path << " err_code:" << result;
}

int ZLPresenterActionProcessor::ExtractSlideThumbnail(int slideNumber, int width, int height) {
  std::string directory = GetSlideThumbnailsDirectory();
  MSOWaitExecute(
      [context = context_, directory, slideNumber, width, height] {
        ExtractSlideThumbnailWithCheckExist(context, directory, slideNumber, width, height);
        return 0;
      },
      true);
  return 1;
}

int ZLPresenterActionProcessor::JsonValue2Int(const Json::Value& value, int fallback, const char* label) {
  // isInt takes a whole real number in the int range too, and no text or bool.
  if (value.isInt()) {
    int result = value.asInt();
    CLOG(INFO) << "Get " << label << " : " << result;
    return result;
  }
  CLOG(INFO) << "Get " << label << " error, then set default value : " << fallback;
  return fallback;
}

std::vector<ZLPresenterActionProcessor::ThumbnailSize> ZLPresenterActionProcessor::GetThumbnailsRectInfo(
    int count, const Json::Value& rect) {
  std::vector<ThumbnailSize> sizes;
  if (rect.isNull() || !rect.isObject()) {
    CLOG(INFO) << "JsonRects is empty, then return";
    return sizes;
  }
  if (count > kMaxThumbnailSizes) {
    CLOG(WARNING) << "rect count " << count << " cut to " << kMaxThumbnailSizes;
    count = kMaxThumbnailSizes;
  }
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    ThumbnailSize size{JsonValue2Int(rect["width" + number], 0, ("width" + number).c_str()),
                       JsonValue2Int(rect["height" + number], 0, ("height" + number).c_str())};
    if (size.width == 0 && size.height == 0) continue;
    if (size.width < 0 || size.height < 0 || size.width > kMaxThumbnailSide || size.height > kMaxThumbnailSide) {
      CLOG(WARNING) << "size " << size.width << " x " << size.height << " refused";
      continue;
    }
    sizes.push_back(size);
  }
  return sizes;
}

int ZLPresenterActionProcessor::StartSlideShowWidthExtractThumbnailFile(const ZLJsonPacket& packet) {
  // Set before the thread starts, so that a stop arriving first is not undone by it.
  unsigned run = ++thumbnailRun_;
  thumbnailRunning_ = true;
  std::thread([this, copy = packet, run] { ExtractSlideThumbnailsThread(copy, run); }).detach();
  return 1;
}

bool ZLPresenterActionProcessor::ExtractSlideInSizes(int slide, const std::vector<ThumbnailSize>& sizes) {
  if (!thumbnailRunning_) return false;
  for (const ThumbnailSize& size : sizes) {
    ExtractSlideThumbnailWithCheckExist(context_, GetSlideThumbnailsDirectory(), slide, size.width, size.height);
  }
  return true;
}

void ZLPresenterActionProcessor::ExtractSlideThumbnailsThread(const ZLJsonPacket& packet, unsigned run) {
  const Json::Value& value = packet.Value();
  int count = JsonValue2Int(value.isObject() ? value["rectcount"] : Json::Value(), -1, "rectcount");
  if (count <= 0) {
    CLOG(INFO) << "rect count is empty, then return!";
    return;
  }
  ResetCaches();
  int first = ::GetFirstSlideNumber(context_);
  for (int retry = 0; first == -3 && retry < 10; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first = ::GetFirstSlideNumber(context_);
  }
  int last = GetSlideCount() + first - 1;
  int start = std::clamp(JsonValue2Int(value["startslide"], first, "startslide"), first, std::max(first, last));
  int quota = JsonValue2Int(value["thumbnailscount"], 10, "thumbnailscount");
  std::vector<ThumbnailSize> sizes = GetThumbnailsRectInfo(count, value["rect"]);
  CLOG(INFO) << "slide images " << first << ".." << last << " from " << start << " in " << sizes.size() << " sizes";
  int back = start;
  int forward = start + 1;
  bool made = true;
  while (thumbnailRunning_ && made) {
    made = false;
    if (quota <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (back >= first && ExtractSlideInSizes(back, sizes)) {
      --back;
      --quota;
      made = true;
    }
    if (forward <= last && ExtractSlideInSizes(forward, sizes)) {
      ++forward;
      --quota;
      made = true;
    }
  }
  if (thumbnailRun_ == run) thumbnailRunning_ = false;
  CLOG(INFO) << "slide images done";
}
