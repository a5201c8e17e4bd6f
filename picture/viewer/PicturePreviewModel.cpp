#include "picture/viewer/PicturePreviewModel.h"

#include <QImage>

#include <optional>

#include "core/notify/Singleton.h"
#include "picture/decoding/ThumbnailCache.h"

PicturePreviewModel::PicturePreviewModel(QObject* parent) : QAbstractListModel(parent) {}

void PicturePreviewModel::SetCount(int count) {
  beginResetModel();
  items_.assign(static_cast<std::size_t>(std::max(count, 0)), Item());
  endResetModel();
}

void PicturePreviewModel::SetItem(int row, const std::wstring& path, int angle) {
  if (row < 0 || row >= rowCount()) {
    return;
  }
  items_[static_cast<std::size_t>(row)] = Item{path, angle};
}

int PicturePreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PicturePreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
    return QVariant();
  }
  const Item& item = items_[static_cast<std::size_t>(index.row())];
  ThumbnailCache* cache = Singleton<ThumbnailCache>::Instance();
  if (std::optional<QImage> thumbnail = cache->Find(item.path, item.angle)) {
    return *thumbnail;
  }
  // Made off the GUI thread; the rows of the file are drawn again once it is there.
  auto* model = const_cast<PicturePreviewModel*>(this);
  cache->LoadLater(item.path, model, [model, path = item.path] { model->ThumbnailMade(path); });
  return QVariant();
}

void PicturePreviewModel::ThumbnailMade(const std::wstring& path) {
  for (int row = 0; row < rowCount(); ++row) {
    if (items_[static_cast<std::size_t>(row)].path == path) {
      emit dataChanged(index(row), index(row), {Qt::DisplayRole});
    }
  }
}
