#pragma once

#include <QGraphicsItem>
#include <QLineF>

class Node;

// The dashed line between two corner grips of the locate view; follows them as they move. GUI
// thread only.
class Edge : public QGraphicsItem {
 public:
  enum { Type = UserType + 2 };

  Edge(Node* source, Node* destination);

  // Takes the line from the grips' current places.
  void Adjust();
  int type() const override { return Type; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  Node* source_;
  Node* destination_;
  QLineF line_;
};
