#include "companions/calibration/Edge.h"

#include <QPainter>

#include "companions/calibration/Node.h"

Edge::Edge(Node* source, Node* destination) : source_(source), destination_(destination) {
  setAcceptedMouseButtons(Qt::NoButton);
  source_->AddEdge(this);
  destination_->AddEdge(this);
}

void Edge::Adjust() {
  prepareGeometryChange();
  line_ = QLineF(mapFromItem(source_, 0, 0), mapFromItem(destination_, 0, 0));
}

QRectF Edge::boundingRect() const { return QRectF(line_.p1(), line_.p2()).normalized().adjusted(-1, -1, 1, 1); }

void Edge::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (qFuzzyCompare(line_.length() + 1, 1.0)) return;
  painter->setPen(QPen(Qt::red, 1, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
  painter->drawLine(line_);
}
