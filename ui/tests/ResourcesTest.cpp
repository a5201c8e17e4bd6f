#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <array>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/support/OffscreenApp.h"
#include "ui/MakerSite.h"

namespace {

TEST(ResourcesTest, EveryPictureOfTheWindowsLoads) {
  corvane::test::OffscreenApp();
  const char* const names[] = {
      "about", "android", "back", "bubbleclose", "bubbleclose_clicked", "close", "close_clicked",
      "close_clicked_small", "close_hover", "close_hover_small", "close_small", "down_arrow", "downloadapp",
      "ethernet", "folder", "help", "hotspot_checked", "hotspot_unchecked", "ios", "klassora2", "loading",
      "menu_shadow", "min", "min_clicked", "min_hover", "network_hotspot", "network_unavailable", "pull",
      "pull_clicked", "pull_hover", "setting", "switch_qrcode", "switchoff", "switchoff_pressed", "switchon",
      "switchon_pressed", "user_guide_phone", "user_guide_split_line", "wifi"};
  for (const char* name : names) {
    EXPECT_FALSE(QPixmap(QString(":/fixed/Resources/%1.png").arg(name)).isNull()) << name;
  }
  for (const char* name : {"downloadQRCode", "logo_big", "logo_min", "trayIcon"}) {
    EXPECT_FALSE(QPixmap(QString(":/Corvane/Resources/Corvane/%1.png").arg(name)).isNull()) << name;
  }
  EXPECT_FALSE(QIcon(":/Corvane/Resources/Corvane/windowIcon.ico").pixmap(32, 32).isNull());
}

TEST(ResourcesTest, TheGlobalStyleSheetGivesEachButtonLookItsRules) {
  QFile file(":/fixed/Resources/global.qss");
  ASSERT_TRUE(file.open(QFile::ReadOnly | QFile::Text));
  const QString sheet = QString::fromUtf8(file.readAll());
  for (const char* look : {"1", "2", "3"}) {
    EXPECT_TRUE(sheet.contains(QString("QPushButton[stylesheet=\"%1\"]").arg(look))) << look;
  }
}

TEST(ResourcesTest, TheDownloadCodeCarriesTheAppDownloadPage) {
  const char* zbarimg = "/usr/bin/zbarimg";
  if (::access(zbarimg, X_OK) != 0) {
    GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
  }
  corvane::test::OffscreenApp();
  const QImage code(":/Corvane/Resources/Corvane/downloadQRCode.png");
  ASSERT_FALSE(code.isNull());
  EXPECT_EQ(code.size(), QSize(145, 145));
  const QString copy = QString::fromStdString(std::string(std::getenv("TMPDIR")) + "/code.png");
  ASSERT_TRUE(code.save(copy));
  const std::string command = std::string(zbarimg) + " --quiet --raw '" + copy.toStdString() + "' 2>/dev/null";
  FILE* reader = ::popen(command.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  std::array<char, 512> buffer{};
  std::string decoded;
  while (std::fgets(buffer.data(), buffer.size(), reader) != nullptr) {
    decoded += buffer.data();
  }
  ::pclose(reader);
  EXPECT_EQ(decoded, MakerSite::kAppDownloadPage + "\n");
}

}  // namespace
