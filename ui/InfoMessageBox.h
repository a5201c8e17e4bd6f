#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The body of an information box: one word-wrapped text and, below it, an address the teacher is
// to open elsewhere; no buttons. GUI thread only.
class InfoMessageBox : public QWidget {
  Q_OBJECT

 public:
  explicit InfoMessageBox(QWidget* parent = nullptr);

  void SetText(const QString& text);
  // A web address or a folder: on a line of its own, never broken and with nothing put against
  // it, so that it reads (and can be selected and copied) whole. Empty: no such line.
  void SetAddress(const QString& address);

 private:
  QLabel* textLabel_;
  QLabel* addressLabel_;
};

// Shows `text` (and `address` below it) in a modal message box and returns when it is closed.
void ShowInfoMessageBox(const QString& title, const QString& text, QWidget* parent);
void ShowInfoMessageBox(const QString& title, const QString& text, const QString& address, QWidget* parent);
