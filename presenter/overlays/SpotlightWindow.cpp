#include "presenter/overlays/SpotlightWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolBar>
#include <QTouchEvent>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace {

const QColor kFrameGrey(0xA0, 0xA0, 0xA0);
const QColor kShading(0, 0, 0, 110);
const QColor kShadingEnd(0, 0, 0, 0);
constexpr int kToolBarGap = 20;
constexpr int kToolBarReach = 55;
constexpr double kCornerReach = 32;

QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }

// One icon for every spotlight of the application: Qt keeps an icon's pictures, scaled for its
// button, in its pixmap cache under that icon's own key, so a new icon for each window would leave
// its picture behind at every close. Kept by the application object, whose end it must not outlive.
QIcon CloseIcon() {
  constexpr char kKept[] = "corvane_spotlight_close_icon";
  QVariant kept = qApp->property(kKept);
  if (!kept.isValid()) {
    kept = QIcon(":/Corvane/Resources/Corvane/spotlight_close.png");
    qApp->setProperty(kKept, kept);
  }
  return kept.value<QIcon>();
}

}  // namespace

SpotlightWindow::SpotlightWindow(SpotlightCloseCallback onClose)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      toolBar_(new QToolBar(this)),
      onClose_(std::move(onClose)),
      animation_(new QParallelAnimationGroup(this)) {
  QCoreApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setMouseTracking(true);
  shape_.TakeAllClicks(true);  // the spot follows the pointer inside it too
  raise();

  toolBar_->setStyleSheet(
      "QToolBar{background-color: #FFFFFF; border:1px solid #CCCCCC; border-radius: 3px; padding:4px; } ");
  toolBar_->setMinimumSize(35, 35);
  QAction* close = toolBar_->addAction(CloseIcon(), QString());
  connect(close, &QAction::triggered, this, &SpotlightWindow::onClosePress);
  for (const char* property : {"minimumSize", "maximumSize"}) {
    auto* grow = new QPropertyAnimation(toolBar_, property, animation_);
    grow->setDuration(300);
    grow->setStartValue(QSize(10, 10));
    grow->setEndValue(QSize(35, 35));
    grow->setEasingCurve(QEasingCurve::Linear);
    animation_->addAnimation(grow);
  }

  const QRect screen = PrimaryScreen() != nullptr ? PrimaryScreen()->geometry() : QRect(0, 0, 1920, 1080);
  setGeometry(screen);
  const int shorter = std::min(screen.width(), screen.height());
  minimumSide_ = shorter / 9;
  maximumSide_ = shorter;
  Clamp(shorter / 3, shorter / 3, QRect(QPoint(0, 0), screen.size()).center());
  QCursor::setPos(screen.topLeft() + spot_.center());
  PlaceToolBar();
  setCursor(Qt::BlankCursor);
  CLOG(INFO) << "spot " << spot_.width() << "x" << spot_.height() << " at " << spot_.x() << "," << spot_.y();
}

SpotlightWindow::~SpotlightWindow() = default;

void SpotlightWindow::Clamp(double width, double height, QPoint centre) {
  // Limited in double first: a huge factor must not overflow the integer sides.
  const auto side = [this](double value) {
    return static_cast<int>(std::max<double>(std::min<double>(value, maximumSide_), minimumSide_));
  };
  const QRect area = rect();
  centre.setY(std::max(area.top(), std::min(centre.y(), area.bottom())));
  centre.setX(std::max(area.left(), std::min(centre.x(), area.right())));
  QRect spot(0, 0, side(width), side(height));
  spot.moveCenter(centre);
  spot_ = spot;
}

void SpotlightWindow::Refresh(const QRect& before) {
  update(before.united(spot_).adjusted(-10, -10, 10, 10));
  PlaceToolBar();
}

void SpotlightWindow::PlaceToolBar() {
  const QRect area = rect();
  const bool left = spot_.right() + kToolBarReach > area.right();
  const bool top = spot_.bottom() - kToolBarGap > area.bottom();
  const int x = left ? spot_.left() - kToolBarReach : spot_.right() + kToolBarGap;
  const int y = top ? spot_.top() + kToolBarGap : spot_.bottom() - kToolBarReach;
  const int corner = left ? (top ? 0 : 1) : (top ? 3 : 2);
  toolBar_->move(x, y);
  if (corner != toolBarCorner_) {
    toolBarCorner_ = corner;
    animation_->start();
  }
}

void SpotlightWindow::MoveSpot(int dx, int dy) {
  const QRect before = spot_;
  const QRect moved = spot_.translated(dx, dy);
  Clamp(moved.width(), moved.height(), moved.center());
  Refresh(before);
}

void SpotlightWindow::ScaleSpot(float factor) {
  if (!std::isfinite(factor) || factor <= 0) {
    CLOG(WARNING) << "scale " << factor << " ignored";
    return;
  }
  const QRect before = spot_;
  Clamp(std::round(spot_.width() * static_cast<double>(factor)), std::round(spot_.height() * static_cast<double>(factor)),
        spot_.center());
  Refresh(before);
}

void SpotlightWindow::onClosePress() {
  close();
  if (onClose_) {
    onClose_();
  }
}

void SpotlightWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    onClosePress();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SpotlightWindow::mouseMoveEvent(QMouseEvent* event) {
  if (touching_) {
    return;
  }
  const QRect before = spot_;
  spot_.moveCenter(event->pos());
  Refresh(before);
}

bool SpotlightWindow::event(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
    // No window manager gives an override-redirect window the keyboard: a click does, for Escape.
    activateWindow();
  }
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return Touch(static_cast<QTouchEvent*>(event));
    default:
      return QWidget::event(event);
  }
}

bool SpotlightWindow::Touch(QTouchEvent* event) {
  const QRect before = spot_;
  const auto& points = event->touchPoints();
  const auto moveBy = [this](const QTouchEvent::TouchPoint& point) {
    if (point.state() == Qt::TouchPointStationary) {
      return;
    }
    const QPoint delta = (point.screenPos() - point.lastScreenPos()).toPoint();
    const QRect moved = spot_.translated(delta);
    Clamp(moved.width(), moved.height(), moved.center());
  };
  for (const auto& point : points) {
    if (point.state() == Qt::TouchPointPressed) {
      touching_ = true;
    } else if (point.state() == Qt::TouchPointReleased) {
      touching_ = false;
    }
    if (points.size() != 1) {
      moveBy(point);
      continue;
    }
    const QPoint p = point.screenPos().toPoint() - geometry().topLeft();
    const QRect s = spot_;
    const struct {
      QPoint corner;
      QPoint d;
      Qt::CursorShape cursor;
    } corners[] = {
        {s.topLeft(), {s.left() - p.x(), s.top() - p.y()}, Qt::SizeFDiagCursor},
        {s.bottomRight(), {p.x() - s.right(), p.y() - s.bottom()}, Qt::SizeFDiagCursor},
        {s.topRight(), {p.x() - s.right(), s.top() - p.y()}, Qt::SizeBDiagCursor},
        {s.bottomLeft(), {s.left() - p.x(), p.y() - s.bottom()}, Qt::SizeBDiagCursor},
    };
    bool resized = false;
    for (const auto& c : corners) {
      if (QLineF(c.corner, p).length() < kCornerReach) {
        setCursor(c.cursor);
        const QRect grown(QPoint(s.left() - c.d.x(), s.top() - c.d.y()), QPoint(s.right() + c.d.x(), s.bottom() + c.d.y()));
        Clamp(grown.width(), grown.height(), grown.center());
        resized = true;
        break;
      }
    }
    if (!resized) {
      setCursor(Qt::BlankCursor);
      moveBy(point);
    }
  }
  Refresh(before);
  event->accept();
  return true;
}

void SpotlightWindow::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect();
  shape_.Paint(area, [&](QPainter& painter) { Draw(painter, area); });
}

void SpotlightWindow::Draw(QPainter& painter, const QRect& area) {
  painter.fillRect(area, QColor(0, 0, 0, 245));
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Alpha 1, not 0: the hole still takes the mouse.
  painter.fillRect(area.intersected(spot_), QColor(0, 0, 0, 1));
  painter.setPen(QPen(kFrameGrey, 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.drawRect(spot_);

  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QRect inner = spot_.adjusted(5, 5, -4, -4);
  const auto shade = [&](QPointF from, QPointF to, QPointF gradientFrom, QPointF gradientTo) {
    QLinearGradient gradient(gradientFrom, gradientTo);
    gradient.setColorAt(0, kShading);
    gradient.setColorAt(1, kShadingEnd);
    painter.setPen(QPen(QBrush(gradient), 6.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(from, to);
  };
  const double l = inner.left();
  const double t = inner.top();
  const double r = inner.right();
  const double b = inner.bottom();
  shade({l, t}, {l, b}, {l - 3, t}, {l + 3, t});
  shade({r, t}, {r, b}, {r + 3, t}, {r - 3, t});
  shade({l, t}, {r, t}, {l, t - 3}, {l, t + 3});
  shade({l, b}, {r, b}, {l, b + 3}, {l, b - 3});

  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::white);
  painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  for (const QPoint& corner : {spot_.topLeft(), spot_.bottomLeft(), spot_.bottomRight(), spot_.topRight()}) {
    painter.drawEllipse(corner, 8, 8);
  }
}
