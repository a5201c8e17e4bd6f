// Draws the presenter tools' pictures: the laser pen's cursor pictures, the praise animations as
// numbered frames, the picture-show window's buttons, background and pictures, and the small icons
// of the presenter's Qt resources.
//   PresenterImageMaker <program folder>        pictures beside the program
//   PresenterImageMaker --icons <folder>        the Qt resource icons
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFrames = 12;

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

bool Save(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// A red dot with a soft glow; its middle is opaque.
QImage Point() {
  QImage image = Canvas(40, 40);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(20, 20, 20);
  glow.setColorAt(0, QColor(255, 40, 40, 255));
  glow.setColorAt(0.45, QColor(255, 40, 40, 255));
  glow.setColorAt(1, QColor(255, 40, 40, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(QRectF(0, 0, 40, 40));
  return image;
}

// An arrow pointing up and left, red with a white rim.
QImage Arrow() {
  QImage image = Canvas(48, 48);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(4, 4);
  path.lineTo(40, 18);
  path.lineTo(26, 24);
  path.lineTo(42, 40);
  path.lineTo(36, 44);
  path.lineTo(20, 28);
  path.lineTo(12, 42);
  path.closeSubpath();
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(QColor(230, 30, 30));
  painter.drawPath(path);
  return image;
}

// A short bright bar with rounded ends.
QImage Line() {
  QImage image = Canvas(64, 16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 60, 60, 220));
  painter.drawRoundedRect(QRectF(1, 3, 62, 10), 5, 5);
  return image;
}

// Frame `n` of a praise animation: a star that grows and turns, with n marks around it.
QImage PraiseFrame(const QColor& colour, int size, int n) {
  QImage image = Canvas(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double centre = size / 2.0;
  const double radius = size * (0.25 + 0.2 * n / (kFrames - 1));
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    const double angle = M_PI / 5 * i + n * 0.1 - M_PI / 2;
    const double r = i % 2 == 0 ? radius : radius * 0.45;
    const QPointF corner(centre + r * std::cos(angle), centre + r * std::sin(angle));
    i == 0 ? star.moveTo(corner) : star.lineTo(corner);
  }
  star.closeSubpath();
  QColor fill = colour;
  fill.setAlpha(120 + 135 * n / (kFrames - 1));
  painter.setPen(QPen(colour.darker(140), 2));
  painter.setBrush(fill);
  painter.drawPath(star);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour.lighter(130));
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / kFrames - M_PI / 2;
    painter.drawEllipse(QPointF(centre + size * 0.45 * std::cos(angle), centre + size * 0.45 * std::sin(angle)),
                        size * 0.03, size * 0.03);
  }
  return image;
}

// Frame `n` of a medal: a disc on a ribbon that swings in.
QImage MedalFrame(const QColor& colour, int size, int n) {
  QImage image = Canvas(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double centre = size / 2.0;
  const double radius = size * (0.2 + 0.18 * n / (kFrames - 1));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 40, 40));
  painter.drawRect(QRectF(centre - size * 0.08, 0, size * 0.16, centre));
  QRadialGradient shine(centre - radius / 3, centre - radius / 3, radius * 1.4);
  shine.setColorAt(0, colour.lighter(150));
  shine.setColorAt(1, colour.darker(130));
  painter.setBrush(shine);
  painter.setPen(QPen(colour.darker(160), 3));
  painter.drawEllipse(QPointF(centre, centre + size * 0.1), radius, radius);
  return image;
}

// A round button with a cross (close) or a bar (minimise).
QImage Button(bool cross, const QColor& background) {
  QImage image = Canvas(40, 40);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawEllipse(QRectF(1, 1, 38, 38));
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  if (cross) {
    painter.drawLine(QPointF(13, 13), QPointF(27, 27));
    painter.drawLine(QPointF(27, 13), QPointF(13, 27));
  } else {
    painter.drawLine(QPointF(12, 20), QPointF(28, 20));
  }
  return image;
}

// A picture-show placeholder: a framed card of one colour with `n` dots.
QImage Card(const QColor& colour, int n) {
  QImage image = Canvas(200, 150);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour.darker(150), 4));
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(2, 2, 196, 146), 10, 10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (int i = 0; i < n; ++i) {
    painter.drawEllipse(QPointF(40 + 40 * i, 75), 12, 12);
  }
  return image;
}

QImage Background() {
  QImage image(320, 180, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, 180);
  gradient.setColorAt(0, QColor(40, 60, 90));
  gradient.setColorAt(1, QColor(15, 20, 35));
  painter.fillRect(image.rect(), gradient);
  return image;
}

bool ProgramPictures(const QString& root) {
  const QString images = root + "/resources/images/";
  bool ok = Save(Point(), images + "point.png") && Save(Arrow(), images + "arrow.png") &&
            Save(Line(), images + "line.png");
  ok = ok && Save(Button(true, QColor(200, 50, 50)), images + "PictureShow_Button_Close.png");
  ok = ok && Save(Button(false, QColor(70, 90, 120)), images + "PictureShow_Button_min.png");
  ok = ok && Save(Background(), images + "PictureShowBack.png");
  const QColor cards[] = {QColor(220, 120, 40), QColor(60, 160, 90), QColor(60, 110, 200), QColor(150, 80, 170)};
  for (int n = 1; n <= 4; ++n) {
    ok = ok && Save(Card(cards[n - 1], n), images + QString("image_%1.png").arg(n));
  }
  ok = ok && Save(Card(QColor(128, 128, 128), 0), images + "image_missing.png");
  const struct {
    const char* name;
    QColor colour;
  } praise[] = {{"red", QColor(230, 50, 50)}, {"blue", QColor(50, 110, 230)}, {"purple", QColor(150, 60, 200)}};
  const struct {
    const char* name;
    QColor colour;
  } medals[] = {{"gold", QColor(230, 180, 40)}, {"silver", QColor(190, 190, 200)}, {"bronze", QColor(190, 110, 50)}};
  for (int n = 0; n < kFrames && ok; ++n) {
    for (const auto& p : praise) {
      ok = ok && Save(PraiseFrame(p.colour, 160, n), root + QString("/corvane/%1/%2.png").arg(p.name).arg(n));
    }
    for (const auto& m : medals) {
      ok = ok && Save(MedalFrame(m.colour, 160, n), images + QString("medal/%1/%2.png").arg(m.name).arg(n));
      ok = ok && Save(MedalFrame(m.colour, 112, n), images + QString("medal/%1_small/%2.png").arg(m.name).arg(n));
    }
  }
  return ok;
}

bool Icons(const QString& folder) {
  QImage cursor = Canvas(32, 32);
  {
    QPainter painter(&cursor);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(16, 16, 16);
    glow.setColorAt(0, QColor(255, 255, 255));
    glow.setColorAt(0.3, QColor(0, 150, 255));
    glow.setColorAt(1, QColor(0, 150, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(0, 0, 32, 32));
  }
  return Save(cursor, folder + "/laser_pen_cursor.png") &&
         Save(Button(true, QColor(60, 60, 60)), folder + "/spotlight_close.png") &&
         Save(Button(true, QColor(200, 50, 50)), folder + "/annotation_close.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QString(argv[1]) == "--icons") {
    return Icons(argv[2]) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder> | --icons <folder>\n", argv[0]);
    return 2;
  }
  return ProgramPictures(argv[1]) ? 0 : 1;
}
