#pragma once

#include <QAbstractItemDelegate>

// Paints a row of the preview strip: its number at the left, a selection bar, and its thumbnail
// fitted into the box at the right. GUI thread.
class PicturePreviewDelegate : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kItemWidth = 220;
  static constexpr int kItemHeight = 98;
  static constexpr int kBoxWidth = 174;

  explicit PicturePreviewDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // `image` fitted into `box`, centred, keeping its aspect; an empty rectangle for an empty image.
  static QRect FitInto(const QSize& image, const QRect& box);
};
