#pragma once

#include <QWidget>

#include <string>

class QCheckBox;

// Asks whether the board is black or green. The answer picks the enhancement's parameters, is
// kept in the settings (BoardColor) and goes to the camera as its hue. A top-level window that
// deletes itself when closed. GUI thread only.
class ChooseBoardColorWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChooseBoardColorWidget(QWidget* parent = nullptr);

 private slots:
  void on_BlackColorCheckBox_clicked(bool checked);
  void on_GreenColorCheckBox_clicked(bool checked);
  void on_ConfirmButton_clicked();

 private:
  void BuildInterface();
  // Exactly one of the two is checked.
  void Choose(bool black);
  int EnhancementMode() const;

  const std::wstring blackName_ = L"Black";
  const std::wstring greenName_ = L"Green";
  bool green_ = true;
  bool black_ = false;
  QCheckBox* greenBox_ = nullptr;
  QCheckBox* blackBox_ = nullptr;
};
