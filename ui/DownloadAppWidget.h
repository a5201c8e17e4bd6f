#pragma once

#include <QWidget>

class QLabel;

// The popup under the main frame's download button: the QR code of the phone app's download page
// and the caption "Download App", with its own drawn shadow. GUI thread only.
class DownloadAppWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DownloadAppWidget(QWidget* parent);

  void RetranslateUi();

 private:
  QLabel* labelDownloadAppTip_ = nullptr;
};
