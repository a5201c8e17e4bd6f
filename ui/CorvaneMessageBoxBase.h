#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;

// The frameless dark frame in which every dialog body of the program is shown: a title row with a
// close button, an optional blue line, then the body. The body ends the box by its signals
// okClicked() (accept) and cancleClicked() (reject). GUI thread only.
class CorvaneMessageBoxBase : public QDialog {
  Q_OBJECT

 public:
  // `centreOn` (may be null, not the Qt parent): the box centres itself on its top-level window.
  // The box takes `body` over.
  CorvaneMessageBoxBase(QWidget* centreOn, QWidget* body, const QString& title, bool withLine);

  void SetTitle(const QString& title);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* BuildTitleRow(const QString& title);

  bool dragging_ = false;
  QPointer<QWidget> centreOn_;
  QPoint pressGlobalPos_;
  QPoint pressPos_;
  QLabel* titleLabel_ = nullptr;
};
