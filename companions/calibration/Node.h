#pragma once

#include <QGraphicsItem>
#include <QVector>

class Edge;
class LocateWidget;

// One corner grip of the locate view: a red dot that keeps its size under zoom and drags the
// lines joined to it. GUI thread only.
class Node : public QGraphicsItem {
 public:
  enum { Type = UserType + 1 };

  explicit Node(LocateWidget* view);

  void AddEdge(Edge* edge);
  int type() const override { return Type; }
  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  LocateWidget* view_;
  QVector<Edge*> edges_;
  int lastX_ = 0;
  int lastY_ = 0;
};
