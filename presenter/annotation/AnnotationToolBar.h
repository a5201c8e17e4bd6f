#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QPushButton;
class QTimer;

// The small floating bar of a picture window on which the teacher picks the pen colour (red,
// yellow, blue) or clears the strokes. It hides itself two seconds after it was shown or last
// clicked. Clicks go to the phone through the reports its window hands in, unless the window
// suppresses them, and count as usage events. GUI thread.
class AnnotationToolBar : public QWidget {
  Q_OBJECT

 public:
  // How the bar tells the phone: a pen colour 0xAARRGGBB, and strokes cleared.
  struct PhoneReports {
    std::function<void(int argb)> penColor;
    std::function<void()> cleared;
  };

  // Pen colours as COLORREF 0x00BBGGRR.
  static constexpr uint32_t kRed = 0x0000FF;
  static constexpr uint32_t kBlue = 0xFF8700;
  static constexpr uint32_t kYellow = 0x00EDFF;
  static constexpr int kHideAfterMs = 2000;

  AnnotationToolBar(QWidget* pictureWindow, PhoneReports reports);

  uint32_t CheckedPenColor() const;
  // Checks the colour's button (red for any colour not on the bar) and emits its signal; nothing
  // goes to the phone.
  void SetPenColor(uint32_t color);
  void SelectRedPen();
  // Moves the bar so that its bottom-left corner is at `globalPoint`.
  void MoveTo(const QPoint& globalPoint);
  void SetReportSuppressed(bool suppressed) { reportSuppressed_ = suppressed; }
  void setVisible(bool visible) override;

  QTimer* HideTimer() const { return hideTimer_; }

 signals:
  void redPenClicked();
  void bluePenClicked();
  void yellowPenClicked();
  void clear();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void OnRedPenClicked();
  void OnBluePenClicked();
  void OnYellowPenClicked();
  void OnClearClicked();

 private:
  QPushButton* NewPenButton(const char* name, const char* background);
  // The pen colour as the phone takes it: red and blue swapped, opaque.
  void ReportPen(uint32_t color);

  PhoneReports reports_;
  bool reportSuppressed_ = false;
  QPushButton* redButton_ = nullptr;
  QPushButton* yellowButton_ = nullptr;
  QPushButton* blueButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QButtonGroup* buttonGroup_ = nullptr;
  QTimer* hideTimer_ = nullptr;
};
