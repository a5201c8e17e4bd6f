#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A round progress indicator (donut, pie or line) with the value's text in its middle. The text
// follows a format where "%v" is the value, "%p" the percentage and "%m" the number of steps.
// GUI thread only.
class QRoundProgressBar : public QWidget {
  Q_OBJECT

 public:
  enum BarStyle { StyleDonut = 0, StylePie = 1, StyleLine = 2 };

  explicit QRoundProgressBar(QWidget* parent = nullptr);

  double minimum() const { return min_; }
  double maximum() const { return max_; }
  double value() const { return value_; }

  void setBarStyle(BarStyle style);
  void setOutlinePenWidth(double width);
  void setDataPenWidth(double width);
  void setFormat(const QString& format);
  // Negative counts are ignored.
  void setDecimals(int count);
  void setTextColor(const QColor& colour);
  void setValueColor(const QColor& colour);
  void setBaseColor(const QColor& colour);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }
  QSize minimumSizeHint() const override { return QSize(32, 32); }

 public slots:
  void setRange(double min, double max);
  void setMinimum(double min);
  void setMaximum(double max);
  void setValue(double value);
  void setValue(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual void drawBackground(QPainter& painter, const QRectF& baseRect);
  virtual void drawBase(QPainter& painter, const QRectF& baseRect);
  virtual void drawValue(QPainter& painter, const QRectF& baseRect, double value, double arcLength);
  virtual void calculateInnerRect(const QRectF& baseRect, double outerRadius, QRectF& innerRect,
                                  double& innerRadius);
  virtual void drawInnerBackground(QPainter& painter, const QRectF& innerRect);
  virtual void drawText(QPainter& painter, const QRectF& innerRect, double innerRadius, double value);
  virtual QString valueToText(double value) const;
  virtual void valueFormatChanged();

 private:
  enum UpdateFlags { UF_VALUE = 1, UF_PERCENT = 2, UF_MAX = 4 };

  double min_ = 0;
  double max_ = 100;
  double value_ = 25;
  double nullPosition_ = 90;
  BarStyle barStyle_ = StyleDonut;
  double outlinePenWidth_ = 1;
  double dataPenWidth_ = 1;
  QString format_ = "%p%";
  int decimals_ = 1;
  int updateFlags_ = UF_PERCENT;
  QColor textColor_;
  QColor valueColor_;
  QColor baseColor_;
};
