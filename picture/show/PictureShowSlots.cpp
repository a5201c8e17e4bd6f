// The picture show's photos: adding them to their slots, medals, the full view, its ink and the
// ink burnt into the photo.
#include <QBuffer>
#include <QPainter>

#include "picture/show/PictureShowClass.h"
#include "picture/show/PictureShowEventBaseClass.h"
#include "picture/show/PictureShowFullWindow.h"
#include "picture/show/PictureShowMainWindow.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"

namespace {

constexpr int kSlotJpegQuality = 90;

// The control picture goes through a JPEG round trip, as the photos on the phone's side do; in
// memory, so that no file of a fixed name can be swapped in between.
QImage ThroughJpeg(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPG", kSlotJpegQuality)) {
    CLOG(WARNING) << "the slot picture could not be encoded";
    return picture;
  }
  QImage decoded;
  if (!decoded.loadFromData(bytes, "JPG")) {
    CLOG(WARNING) << "the slot picture could not be decoded";
    return picture;
  }
  return decoded;
}

}  // namespace

PictureInfo* PictureShowMainWindow::GetPictureInfoWithID(unsigned id) {
  for (auto& slot : slots_) {
    if (slot->id == id) {
      return slot.get();
    }
  }
  return nullptr;
}

bool PictureShowMainWindow::AddPicture(const QImage& photo, const std::filesystem::path& path, int position) {
  return Ask([this, photo, path, position] { return AddPictureIntoPicControl(photo, path, position); });
}

bool PictureShowMainWindow::AddPictureIntoPicControl(const QImage& photo, const std::filesystem::path& path,
                                                     int position) {
  PictureInfo* slot = position > 0 ? GetPictureInfoWithID(kFirstSlotId + static_cast<unsigned>(position)) : nullptr;
  if (slot == nullptr) {
    CLOG(ERROR) << "GetPictureInfoWithID ==NULL";
    return false;
  }
  if (!slot->HasPhoto()) {
    if (pictureCount_ >= maxPictures_) {
      CLOG(WARNING) << "all " << maxPictures_ << " photos are shown already";
      return false;
    }
    ++pictureCount_;
  } else {
    CLOG(INFO) << "slot " << position << " takes a new photo";
  }
  slot->path = path;
  slot->fullPicture = photo;
  FitPictureControl(*slot);
  RefreshSlot(*slot);
  return true;
}

void PictureShowMainWindow::FitPictureControl(PictureInfo& slot) {
  const QRect fit = PictureShowLayout::FitRectToImage(QRect(QPoint(0, 0), slot.cell.size()), slot.fullPicture.width(),
                                                      slot.fullPicture.height());
  slot.rect = fit.translated(slot.cell.topLeft());
  slot.control->Place(slot.rect);
  if (full_) {
    full_->ShowWindow(true);  // a slot shown anew is raised: the open full view stays on top
  }
}

void PictureShowMainWindow::RefreshSlot(PictureInfo& slot) {
  QImage picture(slot.rect.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(picture.rect(), slot.fullPicture);
  CImageProxy* badge = show_.Images().GetPictureShowImage(static_cast<int>(slot.id - kFirstSlotId));
  {
    std::lock_guard<std::mutex> lock(badge->lock);
    painter.drawImage(0, 0, badge->image);
  }
  painter.end();
  slot.controlPicture = ThroughJpeg(picture);
  if (slot.medal) {
    ComposeMedalFrames(slot);
  }
  DrawPictureControl(slot, false);
}

void PictureShowMainWindow::DrawPictureControl(PictureInfo& slot, bool withMedal) {
  if (withMedal && slot.medal && !slot.frames.empty()) {
    slot.control->SetImage(slot.frames[static_cast<std::size_t>(slot.frameCounter % kFramesPerMedal)]);
  } else {
    slot.control->SetImage(slot.controlPicture);
  }
}

void PictureShowMainWindow::SetMedal(int position, int medal) {
  SendTask([this, position, medal] {
    PictureInfo* slot = position > 0 ? GetPictureInfoWithID(kFirstSlotId + static_cast<unsigned>(position)) : nullptr;
    if (slot == nullptr || !slot->HasPhoto()) {
      CLOG(WARNING) << "no photo at " << position << " for a medal";
      return;
    }
    if (slot->medal) {
      CLOG(WARNING) << "the photo at " << position << " has its medal already";
      return;
    }
    slot->medalType = medal;
    slot->medal = true;
    slot->frameCounter = 0;
    ComposeMedalFrames(*slot);
  });
}

void PictureShowMainWindow::ComposeMedalFrames(PictureInfo& slot) {
  ImageResource& images = show_.Images();
  // The animation's steps spread over the pictures the medal has, so that it rests on its last one
  // however many there are.
  const int pictures = images.GetImageCount(slot.medalType);
  slot.frames.assign(kFramesPerMedal, QImage());
  for (int i = 0; i < kFramesPerMedal; ++i) {
    QImage frame = slot.controlPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (CImageProxy* medal = images.GetImage(slot.medalType, i * pictures / kFramesPerMedal)) {
      std::lock_guard<std::mutex> lock(medal->lock);
      QPainter painter(&frame);
      painter.drawImage(frame.width() - medal->image.width(), 0, medal->image);
    }
    slot.frames[static_cast<std::size_t>(i)] = frame;
  }
}

void PictureShowMainWindow::OnAnimationTimer() {
  for (auto& slot : slots_) {
    if (slot->medal && slot->frameCounter < kMedalSteps) {
      ++slot->frameCounter;
      if (slot->frameCounter < kMedalSteps) {
        DrawPictureControl(*slot, true);
      }
    }
  }
}

bool PictureShowMainWindow::OpenFullPicture(int position) {
  return Ask([this, position] { return OpenFullOnThread(static_cast<unsigned>(position)); });
}

bool PictureShowMainWindow::OpenFullOnThread(unsigned id) {
  OnFullClose(false);
  PictureInfo* slot = GetPictureInfoWithID(id > kFirstSlotId ? id : kFirstSlotId + id);
  if (slot == nullptr || !slot->HasPhoto()) {
    CLOG(WARNING) << "no photo to open in full at " << id;
    return false;
  }
  auto full = std::make_unique<PictureShowFullWindow>(
      show_, fullTitle_.isEmpty() ? QStringLiteral("Corvane Picture Slide Viewer") : fullTitle_,
      CommandToThisWindow());
  if (!full->Open(this, backdrop_.size(), slot->fullPicture)) {
    return false;
  }
  slot->fit = full->Fit();
  full_ = std::move(full);
  fullId_ = slot->id;
  // The full view covers the whole primary screen.
  show_.FullViewOpened({0, 0, 65535, 65535});
  CLOG(INFO) << "full view of " << slot->id - kFirstSlotId;
  return true;
}

void PictureShowMainWindow::CloseFullPicture() {
  SendTask([this] { OnFullClose(false); });
}

void PictureShowMainWindow::OnFullClose(bool byButton) {
  if (!full_) {
    return;
  }
  OnSaveAnnotationIntoPictureControl();
  show_.FullViewClosed();
  full_->Close();
  full_.reset();
  fullId_ = 0;
  if (byButton) {
    if (auto* receiver = show_.EventReceiver()) {
      receiver->OnFullPictureClosed();
    }
  }
}

// Our own ink layer is burnt in, not the screen read back, which would take in whatever covers the
// full view.
void PictureShowMainWindow::OnSaveAnnotationIntoPictureControl() {
  PictureInfo* slot = GetPictureInfoWithID(fullId_);
  if (slot == nullptr || !full_ || slot->controlPicture.isNull()) {
    return;
  }
  QPainter painter(&slot->fullPicture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(slot->fullPicture.rect(), full_->Ink().Layer(), full_->Fit().translated(full_->AreaOrigin()));
  painter.end();
  RefreshSlot(*slot);
}

void PictureShowMainWindow::ClearAnnotation() {
  SendTask([this] { ClearOnThread(); });
}

void PictureShowMainWindow::ClearOnThread() {
  PictureInfo* slot = GetPictureInfoWithID(fullId_);
  if (!full_ || slot == nullptr) {
    CLOG(INFO) << "no full view: nothing to clear";
    return;
  }
  PictureShowInk& ink = full_->Ink();
  for (int stroke = 1; stroke <= ink.StylusDownCount(); ++stroke) {
    ink.ReleaseCachedData(stroke);
  }
  ink.Refresh();
  const QImage photo = PictureShowClass::ReadPhoto(slot->path);
  if (photo.isNull()) {
    CLOG(WARNING) << "the photo could not be read again; its ink stays burnt in";
  } else {
    slot->fullPicture = photo;
    RefreshSlot(*slot);
  }
  full_->ShowPhoto(slot->fullPicture);
}

void PictureShowMainWindow::SetPenColor(uint32_t colorRef) {
  SendTask([this, colorRef] {
    if (full_) {
      full_->Ink().SetColor(colorRef);
      CLOG(INFO) << "pen colour 0x" << std::hex << colorRef;
    } else {
      CLOG(INFO) << "no full view: the pen colour is not kept";
    }
  });
}
