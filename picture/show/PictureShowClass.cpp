#include "picture/show/PictureShowClass.h"

#include <algorithm>

#include "core/utils/CommonUtils.h"
#include "picture/decoding/PictureReader.h"
#include "picture/show/PictureShowLayout.h"
#include "picture/show/PictureShowMainWindow.h"
#include "picture/viewer/PicturePresenterTools.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"

namespace {

using platform::input::Input;

void InjectAbsolute(uint32_t flags, int x, int y) {
  Input::MouseEvent(flags | platform::input::kMouseEventMove | platform::input::kMouseEventAbsolute, x, y, 0);
}

}  // namespace

PictureShowClass::PictureShowClass(ImageResource* images) : images_(images) {}

PictureShowClass::~PictureShowClass() { CloseAllWindows(); }

ImageResource& PictureShowClass::Images() const {
  return images_ != nullptr ? *images_ : PicturePresenterTools::Bound().images();
}

QImage PictureShowClass::ReadPhoto(const std::filesystem::path& path, int giveUp) {
  return PictureReader::Read(CommonUtils::Utf8ToWide(path.u8string()), PictureFit::Kind::kPhoto, giveUp);
}

std::shared_ptr<PictureShowMainWindow> PictureShowClass::Main() {
  std::lock_guard<std::mutex> lock(windowsMutex_);
  return main_;
}

std::shared_ptr<PictureShowMainWindow> PictureShowClass::MainWithWindow(const char* what) {
  auto main = Main();
  if (!main || main->GetHwnd() == 0) {
    CLOG(WARNING) << what << ": no picture show is open";
    return nullptr;
  }
  return main;
}

bool PictureShowClass::CreateTemplate(const std::string& layout, const std::u16string& mainTitle,
                                      const std::u16string& fullTitle) {
  PictureShowLayout::Layout arrangement;
  if (!PictureShowLayout::LayoutOf(layout, arrangement)) {
    CLOG(WARNING) << "unknown picture-show template \"" << layout << "\", refused";
    return false;
  }
  CLOG(INFO) << "CreateTemplate begin";
  CloseAllWindows();
  auto main = std::make_shared<PictureShowMainWindow>(*this, QString::fromStdU16String(mainTitle),
                                                      QString::fromStdU16String(fullTitle));
  const bool opened = main->Open(arrangement);
  {
    std::lock_guard<std::mutex> lock(windowsMutex_);
    main_ = main;
  }
  CLOG(INFO) << "CreateTemplate m_PicMaxNum=" << main->MaxPictures();
  CLOG(INFO) << "CreateTemplate end";
  return opened;
}

bool PictureShowClass::AddPictureIntoPicControl(const QImage& photo, const std::filesystem::path& path, int position) {
  CLOG(INFO) << "AddPictureIntoPicControl begin";
  const auto main = MainWithWindow("AddPictureIntoPicControl");
  if (!main) {
    return false;
  }
  // A photo that cannot be shown takes no slot.
  if (photo.isNull() || photo.width() <= 0 || photo.height() <= 0) {
    CLOG(WARNING) << "the photo cannot be decoded";
    return false;
  }
  const bool added = main->AddPicture(photo, path, position);
  if (added) {
    CLOG(INFO) << "AddPictureIntoPicControl end";
  }
  return added;
}

bool PictureShowClass::RequestFullPicture(int position) {
  const auto main = MainWithWindow("RequestFullPicture");
  if (!main) {
    return false;
  }
  if (main->PictureCount() == 1) {
    CLOG(WARNING) << "one photo only: no full view";
    return false;
  }
  return main->OpenFullPicture(position);
}

void PictureShowClass::CloseAllWindows() {
  std::shared_ptr<PictureShowMainWindow> main;
  {
    std::lock_guard<std::mutex> lock(windowsMutex_);
    main.swap(main_);
  }
  if (main) {
    main->Close();
  }
}

void PictureShowClass::CloseFullPicture() {
  if (const auto main = MainWithWindow("CloseFullPicture")) {
    main->CloseFullPicture();
  }
}

void PictureShowClass::SetMedal(int position, int medal) {
  if (const auto main = MainWithWindow("SetMedal")) {
    main->SetMedal(position, medal);
  }
}

void PictureShowClass::ClearAnnotation() {
  if (const auto main = MainWithWindow("ClearAnnotation")) {
    main->ClearAnnotation();
  }
}

void PictureShowClass::SetPenColor(uint32_t color) {
  if (const auto main = MainWithWindow("SetPenColor")) {
    main->SetPenColor(color);
  }
}

void PictureShowClass::FullViewOpened(const PointerArea& area) {
  std::lock_guard<std::mutex> lock(penMutex_);
  fullViewOpen_ = true;
  fullView_ = area;
}

void PictureShowClass::FullViewClosed() {
  std::lock_guard<std::mutex> lock(penMutex_);
  fullViewOpen_ = false;
}

bool PictureShowClass::ClampToFullView(int& x, int& y) {
  if (!fullViewOpen_) {
    CLOG(WARNING) << "phone pen at " << x << "," << y << " dropped: no full view is open";
    return false;
  }
  x = std::clamp(x, fullView_.left, fullView_.right);
  y = std::clamp(y, fullView_.top, fullView_.bottom);
  return true;
}

void PictureShowClass::TouchDownForAnnotation(int x, int y) {
  CLOG(INFO) << "TouchDownForAnnotation x=" << x << ",y=" << y;
  std::lock_guard<std::mutex> lock(penMutex_);
  if (!ClampToFullView(x, y)) {
    return;
  }
  localPen_.store(false);
  curveEnd_ = Point();
  lastRaw_ = Point{x, y};
  InjectAbsolute(platform::input::kMouseEventLeftDown, x, y);
}

void PictureShowClass::TouchMoveForAnnotation(int x, int y) {
  CLOG(INFO) << "TouchMoveForAnnotation x=" << x << ",y=" << y;
  std::lock_guard<std::mutex> lock(penMutex_);
  if (!ClampToFullView(x, y)) {
    return;
  }
  localPen_.store(false);
  SmoothMoveTo(Point{x, y});
}

void PictureShowClass::TouchUpForAnnotation(int x, int y) {
  CLOG(INFO) << "TouchUpForAnnotation x=" << x << ",y=" << y;
  std::lock_guard<std::mutex> lock(penMutex_);
  if (!ClampToFullView(x, y)) {
    return;
  }
  localPen_.store(false);
  SmoothMoveTo(Point{x, y});
  InjectAbsolute(platform::input::kMouseEventLeftUp, x, y);
}

// The curve runs from the previous segment's end through the last raw point towards two thirds
// of the way to the new one, so that the pointer lags one segment but never turns a corner.
void PictureShowClass::SmoothMoveTo(Point next) {
  const Point p2{lastRaw_.x + (next.x - lastRaw_.x) / 3, lastRaw_.y + (next.y - lastRaw_.y) / 3};
  const Point p3{lastRaw_.x + 2 * (next.x - lastRaw_.x) / 3, lastRaw_.y + 2 * (next.y - lastRaw_.y) / 3};
  if (curveEnd_.x != 0 || curveEnd_.y != 0) {
    MoveAlongCurve(curveEnd_, lastRaw_, p2, p3);
  } else {
    InjectAbsolute(0, p3.x, p3.y);
  }
  curveEnd_ = p3;
  lastRaw_ = next;
}

void PictureShowClass::MoveAlongCurve(Point p0, Point p1, Point p2, Point p3) {
  // t accumulates in steps of 0.04 from 0: after 25 additions it passes 1.0, so P3 itself is left
  // to the next segment's start.
  for (double t = 0.0; t <= 1.0; t += 0.04) {
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3.0 * u * u * t;
    const double c = 3.0 * u * t * t;
    const double d = t * t * t;
    const auto x = static_cast<unsigned>(a * p0.x + b * p1.x + c * p2.x + d * p3.x);
    const auto y = static_cast<unsigned>(a * p0.y + b * p1.y + c * p2.y + d * p3.y);
    InjectAbsolute(0, static_cast<int>(x), static_cast<int>(y));
  }
}
