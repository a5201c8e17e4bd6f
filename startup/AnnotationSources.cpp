#include "startup/AnnotationSources.h"

#include "companions/whiteboard/VNController.h"
#include "core/notify/Singleton.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

constexpr int kWhiteboardV5 = 2;

}  // namespace

AnnotationController::Sources AnnotationSources::Product() {
  AnnotationController::Sources s;
  s.isSlideShowing = [] { return ZLPresenterActionProcessor::Instance()->IsSlideShowing(); };
  s.slideShowRect = [] {
    RECT rect;
    ZLPresenterActionProcessor::Instance()->GetSlideShowRect(&rect);
    return rect;
  };
  s.currentSlide = [] { return ZLPresenterActionProcessor::Instance()->GetCurrentSlideNum(); };
  s.whiteboardPage = [](int& page) {
    VNController* whiteboard = Singleton<VNController>::Instance();
    return whiteboard->GetVNType() == kWhiteboardV5 && whiteboard->QueryCurrentSlide(page);
  };
  return s;
}
