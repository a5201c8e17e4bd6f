#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The body of the "Connection Settings" box: the computer name under which phones list the PC and
// the connection password a phone must give. OK stores what changed (an empty name cannot be
// stored: OK is disabled while the name is empty). GUI thread only.
class ConnectionSettingWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 16;

  // `passwordChanged` runs when OK stored a new password (the local command peer hears of it).
  explicit ConnectionSettingWidget(std::function<void()> passwordChanged, QWidget* parent = nullptr);

 signals:
  void okClicked();
  void cancleClicked();

 public slots:
  void onOkClicked();
  void onComputerNameEdited(QString name);

 private:
  // The name field's text simplified, with every space removed.
  QString EditedName() const;

  std::function<void()> passwordChanged_;
  QLineEdit* lineEditComputerName_ = nullptr;
  QLineEdit* lineEditPassword_ = nullptr;
  QLabel* emptyComputerNameHint_ = nullptr;
  QPushButton* okButton_ = nullptr;
};
