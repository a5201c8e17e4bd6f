#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The body of an information box: one word-wrapped text, no buttons. GUI thread only.
class InfoMessageBox : public QWidget {
  Q_OBJECT

 public:
  explicit InfoMessageBox(QWidget* parent = nullptr);

  void SetText(const QString& text);

 private:
  QLabel* textLabel_;
};

// Shows `text` in a modal message box and returns when it is closed.
void ShowInfoMessageBox(const QString& title, const QString& text, QWidget* parent);
