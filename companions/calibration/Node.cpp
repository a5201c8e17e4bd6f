#include "companions/calibration/Node.h"

#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionGraphicsItem>

#include "companions/calibration/Edge.h"
#include "companions/calibration/LocateWidget.h"

namespace {

constexpr int kLightened = 120;

}  // namespace

Node::Node(LocateWidget* view) : view_(view) {
  setFlag(ItemIsMovable);
  setFlag(ItemIgnoresTransformations);
  setFlag(ItemSendsGeometryChanges);
  setCacheMode(DeviceCoordinateCache);
  setZValue(1);
}

void Node::AddEdge(Edge* edge) {
  edges_.append(edge);
  edge->Adjust();
}

QRectF Node::boundingRect() const { return QRectF(-12, -12, 22, 22); }

QPainterPath Node::shape() const {
  QPainterPath path;
  path.addEllipse(QPointF(0, 0), 10, 10);
  return path;
}

void Node::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
  QRadialGradient gradient(-3, -3, 10);
  if (option->state & QStyle::State_Sunken) {
    gradient.setCenter(3, 3);
    gradient.setFocalPoint(3, 3);
    gradient.setColorAt(0, QColor(Qt::darkRed).lighter(kLightened));
    gradient.setColorAt(1, QColor(Qt::red).lighter(kLightened));
  } else {
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::darkRed);
  }
  painter->setPen(Qt::NoPen);
  painter->setBrush(gradient);
  painter->drawEllipse(-6, -6, 12, 12);
}

QVariant Node::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemPositionHasChanged) {
    const QPoint now = pos().toPoint();
    if (now.x() != lastX_ || now.y() != lastY_) {
      lastX_ = now.x();
      lastY_ = now.y();
      for (Edge* edge : edges_) edge->Adjust();
      view_->ItemMoved();
    }
  }
  return QGraphicsItem::itemChange(change, value);
}

void Node::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  update();
  QGraphicsItem::mousePressEvent(event);
}

void Node::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  update();
  QGraphicsItem::mouseReleaseEvent(event);
}
