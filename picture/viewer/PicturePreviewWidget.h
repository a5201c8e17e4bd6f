#pragma once

#include <QModelIndex>
#include <QWidget>

class PicturePreviewListView;
class PictureWindowLabelButton;
class QAbstractItemModel;

// The strip of thumbnails at a picture window's right edge: the user scrolls it, pages with
// Previous and Next and picks a picture; the pick reaches the window as PageChanged, but only
// while the strip is shown. GUI thread.
class PicturePreviewWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 240;

  explicit PicturePreviewWidget(QWidget* pictureWindow);

  void SetModel(QAbstractItemModel* model);
  void SetCurrentRow(int row);
  void SetPageText(const QString& text);
  int CurrentRow() const;

 signals:
  void PageChanged(int row);

 public slots:
  void OnPageButtonClicked();
  void OnPreviousClicked();
  void OnNextClicked();
  void OnItemActived(const QModelIndex& index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PicturePreviewListView* list_ = nullptr;
  PictureWindowLabelButton* pageButton_ = nullptr;
};
