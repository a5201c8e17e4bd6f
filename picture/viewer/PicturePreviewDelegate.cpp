#include "picture/viewer/PicturePreviewDelegate.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

constexpr int kSelectionBarWidth = 3;
constexpr int kNumberLeft = 9;

}  // namespace

PicturePreviewDelegate::PicturePreviewDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

QSize PicturePreviewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(kItemWidth, kItemHeight);
}

QRect PicturePreviewDelegate::FitInto(const QSize& image, const QRect& box) {
  const qint64 w = image.width();
  const qint64 h = image.height();
  if (w <= 0 || h <= 0) {
    return QRect();
  }
  const qint64 across = static_cast<qint64>(box.width()) * h;
  const qint64 down = static_cast<qint64>(box.height()) * w;
  if (across == down) {
    return box;
  }
  if (down < across) {
    const int fitted = static_cast<int>(down / h);
    return box.adjusted((box.width() - fitted) / 2, 0, -(box.width() - fitted) / 2, 0);
  }
  const int fitted = static_cast<int>(across / w);
  return box.adjusted(0, (box.height() - fitted) / 2, 0, -(box.height() - fitted) / 2);
}

void PicturePreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(r, QColor(0xFFFFFF));
  if (selected) {
    painter->fillRect(QRect(r.left(), r.top(), kSelectionBarWidth, r.height()), QColor(0x0096FF));
  }
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(12);
  painter->setFont(font);
  painter->setPen(QColor(selected ? 0x549945 : 0x666666));
  painter->drawText(r.left() + kNumberLeft, r.top() + QFontMetrics(font).lineSpacing() + 1,
                    QString::number(index.row() + 1));

  const QImage thumbnail = index.data(Qt::DisplayRole).value<QImage>();
  const QRect target = FitInto(thumbnail.size(), QRect(r.right() + 1 - kBoxWidth, r.top(), kBoxWidth, kItemHeight));
  if (!target.isEmpty()) {
    painter->save();
    painter->drawImage(target, thumbnail);
    painter->restore();
  }
}
