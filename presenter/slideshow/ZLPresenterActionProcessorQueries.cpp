// What the processor reads of the open presentation, and the caches that keep it until a reset.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "platform/desktop/Desktop.h"
#include "platform/log/Log.h"
#include "presenter/slideshow/SlideShowArea.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

constexpr int kUnsetCount = -999;
constexpr double kUnsetSize = -1.111;
constexpr int kTextBufferSize = 1040;
// No deck has more slides; a larger count from the library is not believed before allocating.
constexpr int kMaxSlides = 65535;

using Reader = int (*)(SlidaraContext*, double*);

}  // namespace

std::string ZLPresenterActionProcessor::LibraryText(int (*read)(SlidaraContext*, char*, int)) {
  // The buffer belongs to the task, so a call that ends after its waiter gave up writes into it.
  auto buffer = std::make_shared<std::vector<char>>(kTextBufferSize, '\0');
  int result = MSOWaitExecute(
      [context = context_, buffer, read] { return read(context, buffer->data(), static_cast<int>(buffer->size())); },
      true);
  if (result < 0) return "";
  return std::string(buffer->data(), strnlen(buffer->data(), buffer->size()));
}

int ZLPresenterActionProcessor::GetSlideCount() {
  if (slideCount_ < 1) slideCount_ = MSOWaitExecute([context = context_] { return ::GetSlideCount(context); }, true);
  return slideCount_;
}

int ZLPresenterActionProcessor::ReadShowSettings(int& rangeType, int& count, std::vector<int>* slides) {
  struct Settings {
    int rangeType = 1;
    int count = 0;
    std::vector<int> slides;
  };
  auto settings = std::make_shared<Settings>();
  settings->count = count;
  if (slides != nullptr) {
    // Room for the largest count believed: the library reads the show anew on this call.
    settings->slides.assign(kMaxSlides, 0);
  }
  int result = MSOWaitExecute(
      [context = context_, settings] {
        return GetSlideShowSettingInfo(context, &settings->rangeType, &settings->count,
                                       settings->slides.empty() ? nullptr : settings->slides.data());
      },
      true);
  rangeType = settings->rangeType;
  count = std::min(settings->count, kMaxSlides);
  if (slides != nullptr) slides->assign(settings->slides.begin(), settings->slides.begin() + std::max(count, 0));
  return result;
}

int ZLPresenterActionProcessor::GetShowSlideCount() {
  if (showSlideCount_ >= 1) return showSlideCount_;
  int rangeType = 1;
  int count = 0;
  int result = ReadShowSettings(rangeType, count, nullptr);
  if (result == -2 || result == -3) {
    CLOG(WARNING) << "error, get show slide error!";
    return showSlideCount_;
  }
  if (rangeType == 3 || count < 1) {
    showSlideCount_ = count;
    return showSlideCount_;
  }
  std::vector<int> slides;
  result = ReadShowSettings(rangeType, count, &slides);
  if (result < 0 || slides.size() < 2) {
    CLOG(WARNING) << "error, get show slide error!";
    return showSlideCount_;
  }
  long long span = static_cast<long long>(std::max(slides[0], slides[1])) - std::min(slides[0], slides[1]) + 1;
  showSlideCount_ = static_cast<int>(std::min<long long>(span, kMaxSlides));
  return showSlideCount_;
}

int ZLPresenterActionProcessor::GetCurrentSlideNum() {
  int index = MSOWaitExecute([context = context_] { return GetCurrentSlideIndex(context); }, true);
  if (index < 0) return index;
  return std::min(index, GetShowSlideCount());
}

namespace {

double ReadSide(ZLPresenterActionProcessor& processor, SlidaraContext* context, Reader read, const char* name) {
  auto side = std::make_shared<double>(0);
  int result = processor.MSOWaitExecute([context, side, read] { return read(context, side.get()); }, true);
  if (result != 0) {
    CLOG(WARNING) << name << " failed: " << result;
    return kUnsetSize;
  }
  return *side;
}

}  // namespace

double ZLPresenterActionProcessor::GetSlideWidth() {
  if (!(slideWidth_ > 0)) {
    double width = ReadSide(*this, context_, ::GetSlideWidth, "slide width");
    if (width != kUnsetSize) slideWidth_ = width;
  }
  return slideWidth_;
}

double ZLPresenterActionProcessor::GetSlideHeight() {
  if (!(slideHeight_ > 0)) {
    double height = ReadSide(*this, context_, ::GetSlideHeight, "slide height");
    if (height != kUnsetSize) slideHeight_ = height;
  }
  return slideHeight_;
}

std::string ZLPresenterActionProcessor::GetPresentationName() {
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (!fileName_.empty()) return fileName_;
  }
  std::string name = LibraryText(::GetFileName);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (!name.empty()) fileName_ = name;
  return fileName_;
}

std::string ZLPresenterActionProcessor::GetPresentationId() {
  std::lock_guard<std::mutex> serial(identityMutex_);
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (!presentationId_.empty()) return presentationId_;
  }
  bool saved = MSOWaitExecute([context = context_] { return GetIsPresentationSaved(context); }, true) != 0;
  std::string path = LibraryText(::GetFullFileName);
  std::string identity = identities_.Identify(saved, path);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  presentationId_ = identity;
  return presentationId_;
}

bool ZLPresenterActionProcessor::IsSlideShowing() {
  return MSOWaitExecute([context = context_] { return GetSlideShowingStatus(context); }, true) == 1;
}

bool ZLPresenterActionProcessor::IsBlackScreen() {
  std::lock_guard<std::mutex> lock(viewStateMutex_);
  return MSOWaitExecute([context = context_] { return GetSlideShowViewState(context); }, true) == 3;
}

bool ZLPresenterActionProcessor::BlackScreenChanged(bool& black) {
  std::lock_guard<std::mutex> lock(blackStateMutex_);
  black = IsBlackScreen();
  if (black == lastBlackState_) {
    return false;
  }
  lastBlackState_ = black;
  return true;
}

int ZLPresenterActionProcessor::UpdateSlideShowRect() {
  using platform::desktop::Desktop;
  platform::desktop::WindowHandle window = 0;
  do {
    window = Desktop::FindNextTopLevelWindow(window, "screenClass");
  } while (window != 0 && Desktop::FindChildWindow(window, "MsoCommandBarDock") == 0);
  RECT bounds;
  if (window == 0 || !Desktop::GetWindowRect(window, bounds)) {
    CLOG(INFO) << "no slide-show window";
    return -1;
  }
  double width = ReadSide(*this, context_, ::GetSlideWidth, "slide width");
  double height = ReadSide(*this, context_, ::GetSlideHeight, "slide height");
  RECT area;
  if (width == kUnsetSize || height == kUnsetSize || !SlideShowArea::Fit(bounds, width, height, area)) {
    CLOG(WARNING) << "slide-show area kept: slide " << width << " x " << height;
    return -1;
  }
  std::lock_guard<std::mutex> lock(areaMutex_);
  area_ = area;
  return 0;
}

int ZLPresenterActionProcessor::GetSlideShowRect(RECT* rect) {
  UpdateSlideShowRect();
  std::lock_guard<std::mutex> lock(areaMutex_);
  if (rect != nullptr) *rect = area_;
  return 0;
}

void ZLPresenterActionProcessor::ResetCaches() {
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    presentationId_.clear();
    fileName_.clear();
    thumbnailDirectory_.clear();
  }
  slideCount_ = kUnsetCount;
  showSlideCount_ = kUnsetCount;
  slideWidth_ = kUnsetSize;
  slideHeight_ = kUnsetSize;
  MSOWaitExecute(
      [context = context_] {
        ResetContext(context);
        return 0;
      },
      false);
}
