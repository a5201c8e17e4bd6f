#include "bench/StartAnchorWindow.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "mainwindow/CorvaneForm.h"
#include "ui/TextOverlayLabel.h"

namespace {

bool ListenOnThePhonesPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7991);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0;
}

}  // namespace

bool StartAnchorWindow::Named(const char* argument) {
  return std::strcmp(argument, kBare) == 0 || std::strcmp(argument, kBareGl) == 0 ||
         std::strcmp(argument, kSameWidgets) == 0;
}

int StartAnchorWindow::Run(int argc, char** argv) {
  const bool sameWidgets = std::strcmp(argv[1], kSameWidgets) == 0;
  if (sameWidgets || std::strcmp(argv[1], kBare) == 0) {
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
  }
  QApplication application(argc, argv);
  QWidget window;
  window.resize(kWidth, kHeight);
  if (!ListenOnThePhonesPort()) return 1;
  if (sameWidgets) {
    QFile styleSheet(":/fixed/Resources/global.qss");
    if (styleSheet.open(QFile::ReadOnly | QFile::Text)) {
      application.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    }
    auto* panel = new QWidget(&window);
    CorvaneForm form;
    form.Setup(panel);
    QPixmap blank(170, 170);
    blank.fill(Qt::white);
    form.labelQRCode->setPixmap(blank);
  }
  window.show();
  return application.exec();
}
