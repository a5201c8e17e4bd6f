#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "tests/support/OffscreenApp.h"
#include "platform/shellopen/ShellOpener.h"
#include "ui/CorvaneMenu.h"
#include "ui/CorvaneMenuButton.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/CorvaneMessageBoxNoBorderLine.h"
#include "ui/CorvanePushButton.h"
#include "ui/InfoMessageBox.h"
#include "ui/MakerSite.h"
#include "ui/QuestionBox.h"

namespace {

// Runs `act` on the open modal box once the event loop of its exec() runs.
void WhenShown(const std::function<void(QWidget* box)>& act) {
  QTimer::singleShot(0, [act] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    act(box);
  });
}

void Click(QWidget* box, const char* name) {
  auto* button = box->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

struct EndCase {
  const char* button;
  int result;
};

TEST(MessageBoxTest, OkAcceptsCancelAndTheCloseButtonReject) {
  corvane::test::OffscreenApp();
  for (const EndCase& c : {EndCase{"okButton", 1}, EndCase{"cancelButton", 0}, EndCase{"closeButton", 0}}) {
    WhenShown([&](QWidget* box) { Click(box, c.button); });
    EXPECT_EQ(ShowQuestionBox("Title", "Delete the picture?", nullptr), c.result) << c.button;
  }
}

TEST(MessageBoxTest, AnInformationBoxEndsByItsCloseButton) {
  corvane::test::OffscreenApp();
  QString shown;
  WhenShown([&](QWidget* box) {
    shown = box->findChild<QLabel*>("textLabel")->text();
    Click(box, "closeButton");
  });
  ShowInfoMessageBox("Title", "<b>phone</b>", nullptr);
  EXPECT_EQ(shown, "<b>phone</b>");
}

TEST(MessageBoxTest, CentresItselfOnTheTopLevelWindowOfItsWidget) {
  corvane::test::OffscreenApp();
  QWidget window;
  window.setGeometry(300, 200, 640, 480);
  auto* inner = new QWidget(&window);
  window.show();
  for (const bool withLine : {true, false}) {
    auto* body = new QWidget;
    body->setFixedSize(350, 160);
    std::unique_ptr<CorvaneMessageBoxBase> box;
    if (withLine) {
      box = std::make_unique<CorvaneMessageBox>(inner, body, "Title");
    } else {
      box = std::make_unique<CorvaneMessageBoxNoBorderLine>(inner, body, "Title");
    }
    box->show();
    EXPECT_EQ(box->pos(), QPoint((640 - box->width()) / 2 + 300, (480 - box->height()) / 2 + 200)) << withLine;
    // Body, title row of 32 and the borders, and the blue line in one of the two.
    EXPECT_EQ(box->height(), 160 + 32 + 2 + (withLine ? 1 : 0));
  }
}

TEST(MessageBoxTest, DrawsAGreyBorderAroundADarkBox) {
  corvane::test::OffscreenApp();
  auto* body = new QWidget;
  body->setFixedSize(100, 50);
  CorvaneMessageBox box(nullptr, body, "Title");
  box.show();
  const QImage image = box.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 10), QColor(75, 75, 75));
  EXPECT_EQ(image.pixelColor(5, 10), QColor(39, 40, 43));
  // The blue line under the title row.
  EXPECT_EQ(image.pixelColor(50, 33), QColor(0, 150, 255));
}

TEST(CorvaneMenuTest, OffersTheQRCodeTypeNotInUseAndSwapsWhenChosen) {
  corvane::test::OffscreenApp();
  Singleton<ApplicationSetting>::Instance()->SetQRCodeType(1);
  CorvaneMenuButton button(nullptr);
  CorvaneMenu* menu = button.GetMenu();
  const QList<QAction*> actions = menu->actions();
  // The sixth, Exit, shows only as the menu opens on a desktop without a tray.
  ASSERT_EQ(actions.size(), 6);
  EXPECT_FALSE(actions[5]->isVisible());
  QAction* phone = actions[3];
  QAction* klassora = actions[4];
  EXPECT_EQ(phone->text(), "Phone QR code");
  EXPECT_TRUE(phone->isVisible());
  EXPECT_FALSE(klassora->isVisible());

  QSignalSpy toNew(menu, &CorvaneMenu::switchToNewQRCodeClicked);
  QSignalSpy toOld(menu, &CorvaneMenu::switchToOldQRCodeClicked);
  phone->trigger();
  EXPECT_EQ(toNew.count(), 1);
  EXPECT_FALSE(phone->isVisible());
  EXPECT_TRUE(klassora->isVisible());
  klassora->trigger();
  EXPECT_EQ(toOld.count(), 1);
  EXPECT_TRUE(phone->isVisible());
  EXPECT_FALSE(klassora->isVisible());

  Singleton<ApplicationSetting>::Instance()->SetQRCodeType(0);
  CorvaneMenu other(nullptr);
  EXPECT_FALSE(other.actions()[3]->isVisible());
  EXPECT_TRUE(other.actions()[4]->isVisible());
}

TEST(CorvaneMenuTest, HelpOpensTheFaqPage) {
  corvane::test::OffscreenApp();
  std::vector<std::string> opened;
  platform::ShellOpener::SetRecorder([&](platform::ShellOpener::Verb, const std::string& path) {
    opened.push_back(path);
    return 0;
  });
  CorvaneMenu menu(nullptr);
  menu.actions()[2]->trigger();
  platform::ShellOpener::SetRecorder(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{MakerSite::kFaqPage});
}

TEST(CorvanePushButtonTest, DrawsItsTextInTheGivenColour) {
  corvane::test::OffscreenApp();
  CorvanePushButton button(":/fixed/Resources/back.png", "147, 148, 149", 14, nullptr);
  button.setText("Back");
  button.resize(120, 40);
  const QImage image = button.grab().toImage();
  bool found = false;
  for (int y = 0; y < image.height() && !found; ++y) {
    for (int x = 0; x < image.width() && !found; ++x) {
      found = image.pixelColor(x, y) == QColor(147, 148, 149);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(button.icon().isNull());
  EXPECT_EQ(button.font().pixelSize(), 14);
}

// Qt drops a colour it cannot read (with a warning) and draws the pressed text in the default one.
QStringList g_warnings;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) g_warnings << message;
}

TEST(CorvanePushButtonTest, ItsPressedColourIsOneQtReads) {
  corvane::test::OffscreenApp();
  g_warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
  CorvanePushButton button(":/fixed/Resources/back.png", "147, 148, 149", 14, nullptr);
  button.setText("Back");
  button.resize(120, 40);
  button.setDown(true);
  button.grab();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

}  // namespace
