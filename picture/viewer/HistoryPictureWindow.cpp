#include "picture/viewer/HistoryPictureWindow.h"

#include <QDir>

#include <utility>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "picture/viewer/GuiThreadCheck.h"
#include "picture/viewer/PictureViewerReports.h"
#include "picture/viewer/ReceivedPicturePath.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kHistoryRotateStep = 90;
constexpr int kNoMedal = -1;
constexpr char kHistoryThreadCheck[] = "HistoryPictureWindow::AssertInGUIThread";

}  // namespace

HistoryPictureWindow::HistoryPictureWindow(const std::vector<std::wstring>& fileNames) {
  for (const std::wstring& name : fileNames) {
    entries_.push_back({EntryPath(name), 0, kNoMedal});
  }
}

std::wstring HistoryPictureWindow::EntryPath(const std::wstring& fileName) {
  const bool relative = QDir::isRelativePath(QString::fromStdWString(fileName));
  return relative ? ReceivedPicturePath(platform::TextCodec::WideToUtf8(fileName)) : fileName;
}

unsigned HistoryPictureWindow::Init(unsigned position, unsigned penColor, unsigned penWidth, bool retain,
                                    std::wstring& path) {
  InitMultiPicture(QByteArrayLiteral("1"), penColor, penWidth, retain);
  return Ask(position, path);
}

unsigned HistoryPictureWindow::AskPosition(unsigned position, std::wstring& path) {
  if (static_cast<int>(position) != CurrentPosition()) {
    CacheShownThumbnail();
  }
  return Ask(position, path);
}

unsigned HistoryPictureWindow::Ask(unsigned position, std::wstring& path) {
  AssertInGUIThread(kHistoryThreadCheck);
  if (position < 1 || position > entries_.size()) {
    CLOG(WARNING) << "no history picture " << position;
    return 0;
  }
  path = entries_[position - 1].path;
  pendingPosition_ = position;
  return ++pageRequests_;
}

std::optional<bool> HistoryPictureWindow::ShowAsked(unsigned request, unsigned position, PictureDecoder::Photo photo) {
  if (request != pageRequests_) {
    return std::nullopt;
  }
  return ShowPosition(position, std::move(photo));
}

bool HistoryPictureWindow::ShowPosition(unsigned position, PictureDecoder::Photo photo) {
  // A page asked for earlier is not shown over this one.
  ++pageRequests_;
  pendingPosition_ = 0;
  currentIndex_ = static_cast<int>(position) - 1;
  UpdatePageText();
  LeavePenModeUnlessRetain();
  ResetZoomOfShownPicture();
  const Entry& entry = entries_[position - 1];
  if (entry.path.empty() || !PathExists(entry.path)) {
    CLOG(WARNING) << "history picture " << position << " is gone";
    ClearPictureAt(1);
    return false;
  }
  // A picture that cannot be decoded, or is refused, shows the placeholder: the phone hears false.
  const bool shown = SetPicture(1, entry.path, entry.angle, std::move(photo));
  OnStopAnnotation();
  if (entry.medal != kNoMedal) {
    OnSetPrice(position, entry.medal);
  }
  return shown;
}

void HistoryPictureWindow::OnRotatePicture(unsigned position, int angle) {
  AssertInGUIThread(kHistoryThreadCheck);
  if (static_cast<int>(position) == CurrentPosition()) {
    PictureWindow::OnRotatePicture(1, angle);
  }
  if (position >= 1 && position <= entries_.size()) {
    entries_[position - 1].angle = angle;
  }
}

void HistoryPictureWindow::OnSetPrice(unsigned position, int price) {
  AssertInGUIThread(kHistoryThreadCheck);
  if (static_cast<int>(position) == CurrentPosition()) {
    PictureWindow::OnSetPrice(1, price);
  }
  if (position >= 1 && position <= entries_.size()) {
    entries_[position - 1].medal = price;
  }
}

void HistoryPictureWindow::PageTo(unsigned position, bool reportShown) {
  std::wstring path;
  const unsigned request = Ask(position, path);
  PictureDecoder::DecodeLater(this, path, [this, position, request, reportShown](PictureDecoder::Photo photo) {
    if (const std::optional<bool> shown = ShowAsked(request, position, std::move(photo))) {
      ReportHistoryPositionToPhone(static_cast<unsigned>(CurrentPosition()), *shown || !reportShown);
    }
  });
}

int HistoryPictureWindow::PagingPosition() const {
  return pendingPosition_ != 0 ? static_cast<int>(pendingPosition_) : CurrentPosition();
}

void HistoryPictureWindow::OnNextButtonClicked() {
  if (PagingPosition() < PictureCount()) {
    CacheShownThumbnail();
    PageTo(static_cast<unsigned>(PagingPosition() + 1), true);
  }
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUploadHistoryPageMove();
}

void HistoryPictureWindow::OnPreviousButtonClicked() {
  if (PagingPosition() > 1) {
    CacheShownThumbnail();
    PageTo(static_cast<unsigned>(PagingPosition() - 1), true);
  }
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUploadHistoryPageMove();
}

void HistoryPictureWindow::OnPageChanged(int row) {
  if (row >= 0 && row < PictureCount()) {
    PageTo(static_cast<unsigned>(row + 1), false);
  } else {
    ReportHistoryPositionToPhone(static_cast<unsigned>(CurrentPosition()), true);
  }
}

void HistoryPictureWindow::OnRotateButtonClicked() {
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUploadRotate();
  LeavePenModeOnChange();
  PictureWindow::OnRotatePicture(1, ShownPictureAngle() - kHistoryRotateStep);
  ReportMagnifyOfShownPicture();
  ReportRotationToPhone(static_cast<unsigned>(CurrentPosition()), ShownPictureAngle());
  entries_[static_cast<std::size_t>(currentIndex_)].angle = ShownPictureAngle();
}

int HistoryPictureWindow::PictureCount() const { return static_cast<int>(entries_.size()); }

int HistoryPictureWindow::CurrentPosition() const { return currentIndex_ + 1; }

std::wstring HistoryPictureWindow::FileNameAt(int index) const {
  return index >= 0 && index < PictureCount() ? entries_[static_cast<std::size_t>(index)].path : std::wstring();
}

int HistoryPictureWindow::AngleAt(int index) const {
  return index >= 0 && index < PictureCount() ? entries_[static_cast<std::size_t>(index)].angle : 0;
}

std::wstring HistoryPictureWindow::CurrentFileName() const { return FileNameAt(currentIndex_); }

bool HistoryPictureWindow::IsPagingEnabled() const { return PictureCount() > 1; }
