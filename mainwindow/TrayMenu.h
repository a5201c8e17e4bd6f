#pragma once

#include <QMenu>

// The tray icon's menu; it opens where the cursor is whenever it is shown. GUI thread only.
class TrayMenu : public QMenu {
  Q_OBJECT

 public:
  explicit TrayMenu(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};
