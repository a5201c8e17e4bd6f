#include "companions/calibration/CalibrateWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <atomic>

#include "companions/boardcamera/BlackboardController.h"
#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/calibration/Calibrate.h"
#include "companions/calibration/CalibrateWindowUi.h"
#include "companions/calibration/ChooseBoardColorWidget.h"
#include "companions/calibration/LocateWidget.h"
#include "core/netenv/DirectoryUtils.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "ui/InfoMessageBox.h"
#include "ui/QuestionBox.h"

namespace {

enum Page { kSizePage = 0, kCalibratePage = 1, kLocatePage = 2 };
enum CalibratePage { kCalibrating = 0, kSucceeded = 1, kFailed = 2 };
constexpr int kEnableDelay = 400;
constexpr int kFinishedPoll = 2000;
constexpr int kCalibrationSharpness = 0;
constexpr int kCalibrationSharpnessFlags = 2;

// Each photo of the run gets the next number: 0.jpg, 1.jpg, ...
std::wstring MakeCalibratePhotoPath() {
  static std::atomic<int> counter{0};
  return DirectoryUtils::CombineTempPath(L"Calibrate", std::to_wstring(counter++) + L".jpg");
}

// Centres `item` on the scene origin.
void ShowCentred(QGraphicsPixmapItem* item, const QPixmap& pixmap) {
  item->setPixmap(pixmap);
  item->setOffset(-pixmap.width() / 2, -pixmap.height() / 2);
}

}  // namespace

class CalibrateWindow::Impl {
 public:
  explicit Impl(CalibrateWindow* window) : window_(window) {}

  void OnCalibrate(int boardSize);
  void OnLocate();
  void UpdateTrimmedPreview();
  void SaveLocate();
  void ShowCalibratePage(int inner) {
    ui.pages->setCurrentIndex(kCalibratePage);
    ui.calibratePages->setCurrentIndex(inner);
  }
  // Keeps the window painting, without user input, until the engine is done.
  void WaitForCalibration();

  bool modified = false;
  int boardSize = 0;
  int savedSharpness = kCalibrationSharpness;
  int savedSharpnessFlags = kCalibrationSharpnessFlags;
  bool sharpnessSaved = false;
  CalibrateWindowUi ui;
  Calibrate calibrate;
  QGraphicsPixmapItem* locateItem = nullptr;
  QGraphicsScene* previewScene = nullptr;
  QGraphicsPixmapItem* previewItem = nullptr;

 private:
  CalibrateWindow* window_;
};

void CalibrateWindow::Impl::WaitForCalibration() {
  QEventLoop loop;
  QObject::connect(&calibrate, &Calibrate::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  poll.setInterval(kFinishedPoll);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (calibrate.IsFinished()) loop.quit();
  });
  poll.start();
  if (!calibrate.IsFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CalibrateWindow::Impl::OnCalibrate(int size) {
  boardSize = size;
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  camera->StartPreviewInWindow(0);
  // A retry finds the calibration's own sharpness set: the one to restore is from before the first try.
  if (!sharpnessSaved) sharpnessSaved = camera->GetSharpness(&savedSharpness, &savedSharpnessFlags);
  camera->SetSharpness(kCalibrationSharpness, kCalibrationSharpnessFlags);
  const std::wstring path = MakeCalibratePhotoPath();
  if (!camera->TakePhoto(path)) {
    CLOG(ERROR) << "Failed to calibrate cause by failure of taking photo.";
    ShowCalibratePage(kFailed);
    return;
  }
  calibrate.Start(boardSize, path);
  ShowCalibratePage(kCalibrating);
  WaitForCalibration();
  if (calibrate.GetResult()) {
    ShowCalibratePage(kSucceeded);
  } else {
    CLOG(ERROR) << "Calibrating result is failed.";
    ShowCalibratePage(kFailed);
  }
}

void CalibrateWindow::Impl::OnLocate() {
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  camera->StartPreviewInWindow(0);
  const std::wstring path = MakeCalibratePhotoPath();
  const QString title = BlackboardController::WindowTitle();
  if (!camera->TakePhoto(path)) {
    ShowInfoMessageBox(title, CalibrateWindow::tr("Failed to take photo."), window_);
    return;
  }
  BoardEyeCorrectUtils* boardEye = Singleton<BoardEyeCorrectUtils>::Instance();
  if (!boardEye->InitTrimmer(path)) {
    ShowInfoMessageBox(title, CalibrateWindow::tr("Failed to initialize."), window_);
    return;
  }
  const QImage undistorted = boardEye->GetUndistortImage();
  ShowCentred(locateItem, QPixmap::fromImage(undistorted));
  ui.locateView->SetImageSize(undistorted.size());
  ui.pages->setCurrentIndex(kLocatePage);
}

void CalibrateWindow::Impl::UpdateTrimmedPreview() {
  const QVector<QPoint> grips = ui.locateView->GetGripPoints();
  const QPixmap& photo = locateItem->pixmap();
  const int width = photo.width();
  const int height = photo.height();
  if (width == 0 || height == 0 || grips.size() != 4) return;
  std::array<double, 8> points{};
  for (int i = 0; i < 4; ++i) {
    points[2 * i] = static_cast<double>(grips[i].x() + width / 2) / width;
    points[2 * i + 1] = static_cast<double>(grips[i].y() + height / 2) / height;
  }
  const QImage trimmed = Singleton<BoardEyeCorrectUtils>::Instance()->UpdateTrimmerAndGetTrimmedImg(points);
  const QPixmap scaled =
      QPixmap::fromImage(trimmed).scaled(ui.previewView->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
  ShowCentred(previewItem, scaled);
}

void CalibrateWindow::Impl::SaveLocate() {
  modified = false;
  BoardEyeCorrectUtils* boardEye = Singleton<BoardEyeCorrectUtils>::Instance();
  if (boardEye->SaveLocateParam()) {
    boardEye->ReloadCorrector();
  } else {
    ShowInfoMessageBox(BlackboardController::WindowTitle(), QStringLiteral("failed to save parameters"), window_);
  }
}

CalibrateWindow::CalibrateWindow(int mode) : QWidget(nullptr), impl_(std::make_unique<Impl>(this)) {
  Impl& d = *impl_;
  d.ui.Setup(this);
  d.locateItem = new QGraphicsPixmapItem;
  d.locateItem->setZValue(-1);
  d.ui.locateView->scene()->addItem(d.locateItem);
  d.previewScene = new QGraphicsScene(this);
  d.previewItem = d.previewScene->addPixmap(QPixmap());
  d.ui.previewView->setScene(d.previewScene);
  d.ui.previewView->installEventFilter(this);

  connect(d.ui.inch86, &QPushButton::clicked, this, &CalibrateWindow::On86InchClicked);
  connect(d.ui.inch80, &QPushButton::clicked, this, &CalibrateWindow::On80InchClicked);
  QTimer::singleShot(kEnableDelay, this, &CalibrateWindow::EnableCalibrate);
  connect(d.ui.calibrateOk, &QPushButton::clicked, this, &CalibrateWindow::OnCalibrateSucceedClicked);
  connect(d.ui.calibrateRetry, &QPushButton::clicked, this, &CalibrateWindow::OnCalibrateRetryClicked);
  connect(d.ui.calibrateCancel, &QPushButton::clicked, this, &CalibrateWindow::OnCalibrateCancelClicked);
  connect(d.ui.locateCancel, &QPushButton::clicked, this, &CalibrateWindow::OnLocateCancelClicked);
  connect(d.ui.locateSave, &QPushButton::clicked, this, &CalibrateWindow::OnLocateSaveClicked);
  connect(d.ui.locateView, &LocateWidget::gripPointMoved, this, &CalibrateWindow::OnGripPointMoved);

  if (mode == 0) {
    d.ui.pages->setCurrentIndex(kSizePage);
  } else {
    d.ui.pages->setCurrentIndex(kLocatePage);
    d.OnLocate();
  }
}

CalibrateWindow::~CalibrateWindow() = default;

int CalibrateWindow::CurrentPage() const { return impl_->ui.pages->currentIndex(); }

void CalibrateWindow::closeEvent(QCloseEvent* event) {
  Impl& d = *impl_;
  const bool locating = d.ui.pages->currentIndex() == kLocatePage;
  if (locating && d.modified &&
      ShowQuestionBox(BlackboardController::WindowTitle(), tr("Save the result of operations?"), this) == 1) {
    d.SaveLocate();
  }
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  if (camera->ReopenDevice()) {
    camera->StartPreview();
    if (d.savedSharpness != kCalibrationSharpness || d.savedSharpnessFlags != kCalibrationSharpnessFlags) {
      camera->SetSharpness(d.savedSharpness, d.savedSharpnessFlags);
    }
  }
  event->accept();
  if (locating) (new ChooseBoardColorWidget(nullptr))->show();
}

bool CalibrateWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == impl_->ui.previewView && event->type() == QEvent::Resize) impl_->UpdateTrimmedPreview();
  return QWidget::eventFilter(watched, event);
}

void CalibrateWindow::OnLocateCancelClicked() { close(); }

void CalibrateWindow::OnLocateSaveClicked() {
  impl_->SaveLocate();
  close();
}

void CalibrateWindow::OnGripPointMoved() {
  impl_->UpdateTrimmedPreview();
  impl_->modified = true;
}

void CalibrateWindow::EnableCalibrate() {
  impl_->ui.inch86->setEnabled(true);
  impl_->ui.inch80->setEnabled(true);
}

void CalibrateWindow::On86InchClicked() { impl_->OnCalibrate(86); }

void CalibrateWindow::On80InchClicked() { impl_->OnCalibrate(80); }

void CalibrateWindow::OnCalibrateSucceedClicked() { close(); }

void CalibrateWindow::OnCalibrateRetryClicked() { impl_->OnCalibrate(impl_->boardSize); }

void CalibrateWindow::OnCalibrateCancelClicked() { close(); }
