#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnnotationPlugin;
class AnnotationPluginMapper;
class PictureWidget;
class PictureWindowRegistry;
class QStackedWidget;
class QUndoGroup;

// The full-screen translucent window that shows the phone's photos: page 0 a grid of up to four
// pictures laid out from the phone's template, page 1 one of them large, page 2 a loading page.
// Driven by PictureViewerController through its slots; tells the phone what the teacher did on
// the PC. Made without parent on the GUI thread; the caller owns it. GUI thread.
class PictureWindow : public QWidget {
  Q_OBJECT

 public:
  PictureWindow();
  ~PictureWindow() override;

  // The engines of the widgets that show `path`: the full widget first, then the grid in order.
  std::vector<AnnotationPlugin*> GetAnnotationPlugins(const std::wstring& path);
  int CurrentPage() const;
  int PictureCount() const;
  // The widget shown alone: the full widget on page 1, else the only grid widget, else null.
  PictureWidget* ShownPicture() const;
  PictureWidget* GridWidget(unsigned position) const;
  bool IsPenMode() const { return penMode_; }
  int VnState() const { return vnState_; }

 signals:
  void Shown();
  void Minimized();
  void Closed();

 public slots:
  virtual void OnRotatePicture(unsigned position, int angle);
  virtual void OnSetPrice(unsigned position, int price);
  void InitMultiPicture(QByteArray templateString, unsigned color, unsigned width, bool retain);
  void SetPicture(unsigned position, std::wstring fileName, int angle);
  void OnOpenFullPicture(unsigned position);
  void OnCloseFullPicture();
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

  bool IsSingleView() const { return ShownPicture() != nullptr; }
  void OpenInFullView(PictureWidget* widget);
  void AttachUndoStack(PictureWidget* widget);
  void OnStartAnnotation();
  void OnStopAnnotation();
  void ClearShownAnnotation();
  std::shared_ptr<AnnotationPluginMapper> MapperFor(const std::wstring& path) const;
  PictureWidget* TwinWidget(PictureWidget* widget) const;
  PictureWindowRegistry* Registry() const;

 private:
  void BuildGridPage(int cells);
  void BuildFullPage();

  QStackedWidget* pages_;
  std::vector<QPointer<PictureWidget>> gridWidgets_;
  QPointer<PictureWidget> fullWidget_;
  QUndoGroup* undoGroup_;
  std::unique_ptr<PictureWindowRegistry> registry_;
  bool penMode_ = false;
  std::atomic<bool> shown_{false};
  bool retain_ = false;
  unsigned penWidth_ = 0;
  uint32_t penColor_ = 0x0000FF;
  int vnState_ = 0;
};
