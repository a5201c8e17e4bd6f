#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/decoding/PictureDecoder.h"

class AnnotationPlugin;
class AnnotationPluginMapper;
class AnnotationToolBar;
class PicturePreviewModel;
class PicturePreviewWidget;
class PictureWidget;
class PictureWindowRegistry;
class PictureWindowToolBar;
class QHBoxLayout;
class QLabel;
class QRoundProgressBar;
class QStackedWidget;
class QUndoGroup;

// The full-screen translucent window that shows the phone's photos: page 0 a grid of up to four
// pictures laid out from the phone's template, page 1 one of them large, page 2 a loading page.
// Tool bars along the bottom edge let the teacher work it on the PC: close, return, minimize, hand
// the pictures to the whiteboard program, the picture tools (centred) and paging (right). Driven
// by PictureViewerController through its slots; tells the phone what the teacher did on the PC.
// The history and blackboard windows derive from it. Made without parent on the GUI thread; the
// caller owns it. GUI thread.
class PictureWindow : public QWidget {
  Q_OBJECT

 public:
  PictureWindow();
  ~PictureWindow() override;

  // The engines of the widgets that show `path`: the full widget first, then the grid in order.
  std::vector<AnnotationPlugin*> GetAnnotationPlugins(const std::wstring& path);
  int CurrentPage() const;
  // The widget shown alone: the full widget on page 1, else the only grid widget, else null.
  PictureWidget* ShownPicture() const;
  PictureWidget* GridWidget(unsigned position) const;
  bool IsPenMode() const { return penMode_; }
  int VnState() const { return vnState_; }
  // From showEvent until the window is closed, minimized or has handed its pictures over.
  bool IsShown() const { return shown_; }

  // The bars, for the subclasses and tests: each is null only while the window is being built.
  PictureWindowToolBar* CloseBar() const;
  PictureWindowToolBar* ReturnBar() const;
  PictureWindowToolBar* MinimizeBar() const;
  PictureWindowToolBar* InsertBar() const;
  PictureWindowToolBar* CameraBar() const;
  PictureWindowToolBar* ToolsBar() const;
  PictureWindowToolBar* PageBar() const;
  AnnotationToolBar* PenColourBar() const;
  PicturePreviewWidget* PreviewStrip() const;

  // What the subclasses change.
  virtual void ShowExtraToolBars();
  virtual void HideExtraToolBars();
  // Hands `pictures` to the whiteboard program; true when it took them.
  virtual bool InsertPicturesToVN(const std::vector<std::wstring>& pictures);
  // After a successful hand-over: the window closes.
  virtual void OnPicturesInserted();
  virtual int PictureCount() const;
  // Position of the single shown picture, else 0.
  virtual int CurrentPosition() const;
  // `index` from 0; empty, respectively 0, outside the pictures.
  virtual std::wstring FileNameAt(int index) const;
  virtual int AngleAt(int index) const;
  virtual std::wstring CurrentFileName() const;
  virtual bool IsPagingEnabled() const;
  // True: nothing the teacher does here is told to the phone.
  virtual bool IsReportSuppressed() const;

 signals:
  void SetPageText(const QString& text);
  void SetPickButtonChecked(bool checked);
  void SetPenButtonChecked(bool checked);
  void Shown();
  void Minimized();
  void Closed();

 public slots:
  virtual void OnRotatePicture(unsigned position, int angle);
  virtual void OnSetPrice(unsigned position, int price);
  void InitMultiPicture(QByteArray templateString, unsigned color, unsigned width, bool retain);
  // True when `photo`, decoded from `fileName`, shows in cell `position`: false for a cell the grid
  // lacks, and for no photo (a file that cannot be decoded or is refused: the cell then shows the
  // missing-picture placeholder).
  bool SetPicture(unsigned position, std::wstring fileName, int angle, PictureDecoder::Photo photo);
  bool SetPictureWithAnnotationMapper(unsigned position, std::wstring fileName, int angle, PictureDecoder::Photo photo,
                                      std::shared_ptr<AnnotationPluginMapper> spMapper);
  // The phone is to show a picture in cell `position`: the grid comes to the front, and the cell
  // keeps what it shows until the picture is decoded (PlacePicture). False for a cell the grid
  // lacks.
  bool ShowGridCell(unsigned position);
  // The phone's `photo`, decoded from `fileName`, in cell `position`, and in the full view when
  // that shows the cell; the page stays as it is. Whether it shows: false for a cell the grid
  // lacks and for no photo (the missing-picture placeholder).
  bool PlacePicture(unsigned position, std::wstring fileName, PictureDecoder::Photo photo);
  // The same with the file decoded on the decoding thread: the cell shows it once it is done.
  // False for a cell the grid lacks.
  bool LoadPictureWithAnnotationMapper(unsigned position, std::wstring fileName, int angle,
                                       std::shared_ptr<AnnotationPluginMapper> spMapper);
  void SetFullPicture(unsigned position, std::wstring fileName, int angle, PictureDecoder::Photo photo);
  void OnOpenFullPicture(unsigned position);
  void OnCloseFullPicture();
  void OnStartAnnotation();
  void OnStopAnnotation();
  bool OnPage(unsigned position);
  void OnMoveMagnifyPosition(float ratio, int x, int y);
  void OnAnnotationEnable(bool bEnable, unsigned color);
  void OnAnnotationColorChanged(unsigned color);
  void OnAnnotationDown(int x, int y);
  void OnAnnotationMove(int x, int y);
  void OnAnnotationUp(int x, int y);
  void OnAnnotationUndoRedo(int step);
  void OnClearAnnotation();
  void OnVnStateChanged(int state);
  void OnGetPictureInsertToVN(std::vector<std::wstring>& pictures);
  void OnWidgetClicked();
  void OnPictureWidgetBitmapSizeChanged(QSize size);
  void OnPageClicked();
  void OnVeskCameraStateChanged(bool enabled);
  void OnHidePreview();
  void ShowLoadingPage();
  void OnSetLoadingProgress(int progress);

 protected slots:
  virtual void OnRotateButtonClicked();
  virtual void OnPreviousButtonClicked();
  virtual void OnNextButtonClicked();
  virtual void OnPageChanged(int row);

 private slots:
  void OnViewChanged(int index);
  void OnDragEnd();
  void OnPictureLoaded();
  void OnReturnButtonClicked();
  void OnMinimizedButtonClicked();
  void OnInsertToVN();
  void OnInsertToVeskCamera();
  void OnMagnifyButtonClicked();
  void OnShrinkButtonClicked();
  void OnPenButtonClicked(bool checked);
  void OnActivePenButtonClicked();
  void OnPickButtonClicked(bool checked);
  void OnRedPenClicked();
  void OnBluePenClicked();
  void OnYellowPenClicked();
  void OnClearAnnotationClicked();
  void OnUndoButtonClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The bars follow the window's bottom edge.
  void resizeEvent(QResizeEvent* event) override;

  bool IsSingleView() const { return ShownPicture() != nullptr; }
  // Places the bars along the bottom edge; after every change of a bar's visibility or size.
  void LayoutToolBars();
  void AddToBottomLeftBars(QWidget* bar);
  void HideToolPopups();
  void ShowFullScreenAndActivate();
  void MinimizeWindow();
  // For the windows that page through their own list of pictures: the preview strip's row count
  // follows PictureCount, the page bar shows, and the strokes may live in the process-wide registry.
  void UpdatePreviewCount();
  void ShowPageBar();
  void UseSharedRegistry();
  // 2 while the full picture is shown, else 1: where the phone's pen and zoom reports point.
  int ReportType() const;
  int ShownPictureAngle() const;
  void OpenInFullView(PictureWidget* widget);
  // The grid shown and its cell at `position`; null (logged) when there is none.
  PictureWidget* GridCellToFill(unsigned position);
  void AttachUndoStack(PictureWidget* widget);
  void UpdatePageText();
  void UpdateButtonsEnabled();
  // The missing-picture placeholder in cell `position` (and in the full view when it shows that
  // cell), with the buttons that need a picture disabled.
  void ClearPictureAt(unsigned position);
  void ResetZoomOfShownPicture();
  void ReportMagnifyOfShownPicture();
  void LeavePenModeOnChange();
  void LeavePenModeUnlessRetain();
  void CacheShownThumbnail();
  void ClearShownAnnotation();
  void CollectPicturesToInsert(std::vector<std::wstring>& pictures);
  std::shared_ptr<AnnotationPluginMapper> MapperFor(const std::wstring& path) const;
  PictureWidget* TwinWidget(PictureWidget* widget) const;
  PictureWindowRegistry* Registry() const;

 private:
  void BuildLoadingPage();
  void CreateToolBars();
  void BuildGridPage(int cells);
  void BuildFullPage();
  // The insert bar shows for a version-5 whiteboard program, and for version 3 (one picture per
  // hand-over) only in single view; never on the loading page.
  bool IsInsertWanted() const;
  // The document-camera program takes pictures and the page has bars.
  bool IsCameraWanted() const;
  void ZoomShownPicture(float zoom);
  // The phone's view centre of the shown picture, 0-65535 each way.
  QPoint GetViewCentre() const;
  void ShowPickedPenColour();
  // After a hand-over that failed.
  void ShowInsertFailed();

  QStackedWidget* pages_;
  QRoundProgressBar* progressBar_ = nullptr;
  QLabel* loadingLabel_ = nullptr;
  std::vector<QPointer<PictureWidget>> gridWidgets_;
  QPointer<PictureWidget> fullWidget_;
  // The grid cell the full view was last opened from, 0 for none.
  unsigned fullCell_ = 0;
  QPointer<AnnotationToolBar> annotationToolBar_;
  QPointer<PictureWindowToolBar> closeBar_;
  QPointer<PictureWindowToolBar> returnBar_;
  QPointer<PictureWindowToolBar> minimizeBar_;
  QPointer<PictureWindowToolBar> insertBar_;
  QPointer<PictureWindowToolBar> cameraBar_;
  QPointer<PictureWindowToolBar> toolsBar_;
  QPointer<PictureWindowToolBar> pageBar_;
  QPointer<PicturePreviewModel> previewModel_;
  QPointer<PicturePreviewWidget> previewStrip_;
  std::vector<QWidget*> centreGroup_;
  std::vector<QWidget*> rightGroup_;
  QWidget* bottomLeft_ = nullptr;
  QHBoxLayout* bottomLeftLayout_ = nullptr;
  QUndoGroup* undoGroup_;
  std::unique_ptr<PictureWindowRegistry> registry_;
  bool penMode_ = false;
  std::atomic<bool> shown_{false};
  bool retain_ = false;
  bool observingStopped_ = false;
  unsigned penWidth_ = 0;
  int vnState_ = 0;
  bool cameraEnabled_ = false;
};
