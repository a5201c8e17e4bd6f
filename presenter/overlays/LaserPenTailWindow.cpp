#include "presenter/overlays/LaserPenTailWindow.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "platform/log/Log.h"

LaserPenTailWindow::LaserPenTailWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      cursorImage_(":/Corvane/Resources/Corvane/laser_pen_cursor.png") {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(screen->geometry());
  }
  if (cursorImage_.isNull()) {
    CLOG(WARNING) << "no cursor picture; the trail is drawn alone";
  }
  connect(&timer_, &QTimer::timeout, this, &LaserPenTailWindow::updateTails);
  timer_.start(kTickMs);
}

void LaserPenTailWindow::AddPoint(int x, int y) {
  if (x < 0 || y < 0) {
    return;
  }
  penPosition_ = QPoint(x, y);
  points_.append(penPosition_);
  if (points_.size() == 4) {
    tails_.append(std::make_shared<LaserPenTailPath>(points_, kSteps));
  } else if (points_.size() == 5) {
    if (!tails_.isEmpty() && tails_.last()->RemainingSteps() == kSteps) {
      // Faster than the ticks: the new segment takes the place of the one not yet aged.
      tails_.removeLast();
      points_.removeAt(2);
    } else {
      points_.removeFirst();
      if (tails_.size() >= 2) {
        tails_[tails_.size() - 2]->Rebuild(tails_.last()->Points()[2]);
      }
    }
    tails_.append(std::make_shared<LaserPenTailPath>(points_, kSteps));
  }
}

void LaserPenTailWindow::ClearTails() {
  tails_.clear();
  points_.clear();
  repaint();
}

void LaserPenTailWindow::SetTimerRunning(bool running) {
  if (running) {
    timer_.start(kTickMs);
  } else {
    timer_.stop();
  }
}

void LaserPenTailWindow::updateTails() {
  for (const auto& tail : tails_) {
    tail->Step();
  }
  while (!tails_.isEmpty() && tails_.first()->RemainingSteps() <= 0) {
    tails_.removeFirst();
  }
  update();
}

void LaserPenTailWindow::paintEvent(QPaintEvent* event) {
  shape_.Paint(event->rect(), [this](QPainter& painter) { Draw(painter); });
}

void LaserPenTailWindow::Draw(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int i = 0; i < tails_.size(); ++i) {
    const LaserPenTailPath* previous = i > 0 ? tails_[i - 1].get() : nullptr;
    const LaserPenTailPath* next = i + 1 < tails_.size() ? tails_[i + 1].get() : nullptr;
    tails_[i]->Draw(painter, previous, next);
  }
  if (points_.size() > 2) {
    QList<QPoint> head = points_.mid(points_.size() - 3);
    head.append(head.last());
    LaserPenTailPath(head, kSteps).Draw(painter, tails_.isEmpty() ? nullptr : tails_.last().get(), nullptr);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!cursorImage_.isNull()) {
    painter.drawImage(penPosition_.x() - cursorImage_.width() / 2, penPosition_.y() - cursorImage_.height() / 2,
                      cursorImage_);
  }
}
