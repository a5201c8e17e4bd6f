#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The pictures of a picture window as the preview strip lists them: a file and the user's turn per
// row; a row's display data is its thumbnail (ThumbnailCache), nothing until the thumbnail is made.
// GUI thread.
class PicturePreviewModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit PicturePreviewModel(QObject* parent = nullptr);

  // `count` empty rows in place of all.
  void SetCount(int count);
  // Replaces a row without a change notice: the window fills the rows before it shows the strip.
  void SetItem(int row, const std::wstring& path, int angle);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void ThumbnailMade(const std::wstring& path);

  struct Item {
    std::wstring path;
    int angle = 0;
  };
  std::vector<Item> items_;
};
