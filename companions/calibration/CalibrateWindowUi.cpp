#include "companions/calibration/CalibrateWindowUi.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "companions/boardcamera/BoardCameraFont.h"
#include "companions/calibration/LocateWidget.h"

namespace {

constexpr int kResultButtonWidth = 130;

QLabel* CentredLabel(const QString& text, int points, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(BoardCameraFont(points));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QPushButton* SizeButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedSize(330, 200);
  button->setFont(BoardCameraFont(20));
  button->setStyleSheet(QStringLiteral("background-color:#F2F2F2;\n"));
  button->setEnabled(false);
  return button;
}

QPushButton* ResultButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setMinimumWidth(kResultButtonWidth);
  button->setFont(BoardCameraFont(18));
  return button;
}

// A page with a centred label and, below it, a row of buttons.
QWidget* ResultPage(QLabel* label, std::initializer_list<QPushButton*> buttons) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  return page;
}

}  // namespace

void CalibrateWindowUi::Setup(QWidget* window) {
  window->resize(1189, 605);
  window->setStyleSheet(QStringLiteral("background-color:#FFFFFF;\n"));
  window->setWindowTitle(tr("Boardora Calibrate"));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  pages = new QStackedWidget(window);
  layout->addWidget(pages);
  pages->addWidget(SizePage());
  pages->addWidget(CalibratingPage());
  pages->addWidget(LocatePage());
}

QWidget* CalibrateWindowUi::SizePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  layout->addWidget(CentredLabel(tr("Please select size"), 18, page));
  layout->addSpacing(70);
  auto* row = new QHBoxLayout;
  inch86 = SizeButton(tr("86 inch"), page);
  inch80 = SizeButton(tr("80 inch"), page);
  row->addStretch();
  row->addWidget(inch86);
  row->addSpacing(100);
  row->addWidget(inch80);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  return page;
}

QWidget* CalibrateWindowUi::CalibratingPage() {
  calibratePages = new QStackedWidget;
  calibratePages->addWidget(ResultPage(CentredLabel(tr("Calibrating"), 18, calibratePages), {}));
  calibrateOk = ResultButton(tr("OK"), calibratePages);
  calibratePages->addWidget(ResultPage(CentredLabel(tr("Calibrating succeed"), 18, calibratePages), {calibrateOk}));
  calibrateRetry = ResultButton(tr("Try again"), calibratePages);
  calibrateCancel = ResultButton(tr("Cancel"), calibratePages);
  calibratePages->addWidget(
      ResultPage(CentredLabel(tr("Calibrating failed"), 18, calibratePages), {calibrateRetry, calibrateCancel}));
  calibratePages->setCurrentIndex(0);
  return calibratePages;
}

QWidget* CalibrateWindowUi::LocatePage() {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(tr("Drag the four corners to the locate"), page));
  locateView = new LocateWidget(page);
  left->addWidget(locateView, 1);
  left->addWidget(new QLabel(tr("Two-finger zoom location interface, one-finger move location interface"), page));
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(tr("Real time location screen:"), page));
  previewView = new QGraphicsView(page);
  for (QGraphicsView* view : {static_cast<QGraphicsView*>(locateView), previewView}) {
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  right->addWidget(previewView, 1);
  auto* buttons = new QHBoxLayout;
  locateCancel = new QPushButton(tr("Cancel"), page);
  locateSave = new QPushButton(tr("Save"), page);
  for (QPushButton* button : {locateCancel, locateSave}) {
    button->setMinimumWidth(kResultButtonWidth);
    buttons->addWidget(button);
  }
  right->addLayout(buttons);
  layout->addLayout(left, 5);
  layout->addLayout(right, 2);
  return page;
}
