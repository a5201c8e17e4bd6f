#pragma once

#include <QWidget>

class QLabel;

// The popup under the main frame's download button: the QR code of the phone app's download page
// and the caption "Download App", framed as the program's menus are. GUI thread only.
class DownloadAppWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DownloadAppWidget(QWidget* parent);

  void RetranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* inner_ = nullptr;
  QLabel* labelDownloadAppTip_ = nullptr;
};
