#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "core/gui/InterfaceFonts.h"
#include "core/lang/LanguageManager.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "mainwindow/CorvaneFrame.h"
#include "mainwindow/CorvaneWidget.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/shellopen/ShellOpener.h"
#include "startup/PanelBindings.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/XcbApplication.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/ConnectionSettingWidget.h"
#include "ui/CorvaneMenu.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/CorvaneMessageBoxNoBorderLine.h"
#include "ui/UserGuideWidget.h"
#include "ui/UserGuideWifiFailedWidget.h"
#include "ui/UserGuideWifiUnstartedWidget.h"
#include "ui/UserGuideWifiUnsupportedWidget.h"
#include "ui/WifiFailedWidget.h"
#include "ui/WirelessAdapterUnstartedWidget.h"
#include "ui/WirelessAdapterUnsupportedWidget.h"

// The real main window, first-run guide and hotspot failure pages on a private X server, with the
// user's language taken from the environment as on a Chinese desktop: every text they hold is
// translated (no English source text, no "UNKNOWN") and the fonts Qt picks draw its Chinese.

namespace {

struct Language {
  const char* name;
  const char* locale;       // LANG of the desktop
  int type;                 // LanguageManager's language type
  QFontDatabase::WritingSystem script;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

const Language kLanguages[] = {
    {"Simplified", "zh_CN.UTF-8", LanguageManager::kChinese, QFontDatabase::SimplifiedChinese},
    {"Traditional", "zh_TW.UTF-8", LanguageManager::kChineseTraditional, QFontDatabase::TraditionalChinese},
};

// The texts of the elements `element` (source or translation) of a translation source.
QStringList TranslationTexts(const char* file, const QString& element) {
  QFile ts(QString::fromUtf8(CORVANE_SOURCE_DIR "/core/lang/translations/") + file);
  EXPECT_TRUE(ts.open(QIODevice::ReadOnly)) << file;
  QStringList texts;
  QXmlStreamReader reader(&ts);
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
      texts << reader.readElementText();
    }
  }
  EXPECT_FALSE(reader.hasError()) << file << ": " << reader.errorString().toStdString();
  return texts;
}

// A text that shows on a widget, with the widget whose font draws it (none for menus and the tray).
struct ShownText {
  QString text;
  QWidget* widget;
};

// Every text the objects under `root` hold for the user, shown or on a hidden page.
std::vector<ShownText> TextsUnder(QObject* root) {
  std::vector<ShownText> texts;
  const auto add = [&texts](const QString& text, QWidget* widget) {
    if (!text.isEmpty()) texts.push_back({text, widget});
  };
  QList<QObject*> objects = root->findChildren<QObject*>();
  objects.prepend(root);
  for (QObject* object : objects) {
    if (auto* widget = qobject_cast<QWidget*>(object)) {
      add(widget->windowTitle(), nullptr);
      add(widget->toolTip(), nullptr);
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
      add(label->text(), label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
      add(button->text(), button);
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
      add(edit->placeholderText(), edit);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i), combo);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
      add(action->text(), nullptr);
    } else if (auto* tray = qobject_cast<QSystemTrayIcon*>(object)) {
      add(tray->toolTip(), nullptr);
      if (tray->contextMenu() != nullptr) {
        for (const ShownText& item : TextsUnder(tray->contextMenu())) texts.push_back(item);
      }
    }
  }
  return texts;
}

bool IsHan(uint c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

class ChineseScreensTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    ASSERT_TRUE(xvfb_.Start("1280x800"));
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    setenv("LANG", GetParam().locale, 1);
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
    // The fonts and the style sheet as start-up sets them.
    SubstituteInterfaceFonts();
    QFile styleSheet(":/fixed/Resources/global.qss");
    ASSERT_TRUE(styleSheet.open(QFile::ReadOnly | QFile::Text));
    app_->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    // No stored choice: the language comes from the desktop, as at a first start.
    Singleton<ApplicationSetting>::Instance()->Init();
    Singleton<ApplicationSetting>::Instance()->SetQtLang(L"");
    Singleton<ApplicationSetting>::Instance()->SetDeviceName(L"三年二班電腦");
    // As start-up: the translations beside the program (the test), by the desktop's language.
    Singleton<LanguageManager>::Instance()->Init();
    sysfs_.Use();

    for (const QString& text : TranslationTexts("corvane_en.ts", "source") +
                                   TranslationTexts("corvane_en.ts", "translation")) {
      english_.insert(text);
    }
    // The product's name reads the same in every language.
    english_.remove(QStringLiteral("Corvane"));
    ASSERT_GT(english_.size(), 100);
  }

  // Fails for every text under `root` that is English or "UNKNOWN", or has Chinese that no font
  // Qt falls back to can draw.
  void ExpectChinese(QObject* root, const char* screen) {
    const std::vector<ShownText> texts = TextsUnder(root);
    EXPECT_FALSE(texts.empty()) << screen;
    for (const ShownText& shown : texts) {
      const std::string text = shown.text.toStdString();
      EXPECT_FALSE(english_.contains(shown.text)) << screen << ": English text " << text;
      EXPECT_FALSE(shown.text.contains("UNKNOWN")) << screen << ": " << text;
      for (const QString& source : english_) {
        // A sentence of the source texts inside a longer text (a prefix before a name).
        if (source.trimmed().contains(' ') && source.size() > 8 && shown.text != source) {
          EXPECT_FALSE(shown.text.contains(source)) << screen << ": " << text << " holds " << source.toStdString();
        }
      }
      if (shown.widget != nullptr) {
        const QRawFont font = QRawFont::fromFont(shown.widget->font(), GetParam().script);
        for (const uint c : shown.text.toUcs4()) {
          if (IsHan(c)) {
            EXPECT_TRUE(font.supportsCharacter(c))
                << screen << ": " << font.familyName().toStdString() << " cannot draw " << text;
          }
        }
      }
    }
  }

  // Keeps a picture of `window` in CORVANE_E2E_SHOTS (when set) for a person to look at.
  void Shoot(QWidget* window, const char* screen) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << screen;
    QTest::qWait(200);  // the window's first paint after exposure
    const char* folder = std::getenv("CORVANE_E2E_SHOTS");
    if (folder == nullptr) return;
    QDir().mkpath(folder);
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window->winId());
    EXPECT_TRUE(picture.save(QString("%1/chinese-%2-%3.png").arg(folder, GetParam().name, screen))) << screen;
  }

  corvane::test::XvfbDisplay xvfb_;
  corvane::test::FakeSysfs sysfs_;
  int argc_ = 1;
  char name_[24] = "corvane_mainwindow";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  QSet<QString> english_;
};

TEST_P(ChineseScreensTest, TheLanguageComesFromTheDesktopAndTheDesignFontDrawsIt) {
  EXPECT_EQ(Singleton<LanguageManager>::Instance()->GetLanguageType(), GetParam().type);
  for (const char* family : {"Microsoft YaHei", "微软雅黑"}) {
    const QFont font(QString::fromUtf8(family));
    EXPECT_TRUE(QFontDatabase().writingSystems(QFontInfo(font).family()).contains(GetParam().script))
        << family << " is drawn with " << QFontInfo(font).family().toStdString();
  }
}

TEST_P(ChineseScreensTest, MainWindowPagesShowOnlyChinese) {
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  frame.move(0, 0);
  frame.show();
  const std::pair<const char*, std::function<void()>> pages[] = {
      {"panel", [&] { frame.onShowInfoPage(); }},
      {"settings", [&] { frame.onSettingClick(); }},
      {"about", [&] { frame.onAboutClick(); }},
  };
  for (const auto& [screen, open] : pages) {
    open();
    Shoot(&frame, screen);
  }
  EXPECT_EQ(frame.findChild<QComboBox*>("comboBoxLanguage")->currentIndex(), GetParam().type);
  EXPECT_EQ(frame.findChild<QLabel*>("labelComputerNameSet")->text(), QString::fromUtf8("三年二班電腦"));
  frame.onBubbleShow();  // the scan tip, made on first use
  ExpectChinese(&frame, "main window");
}

// The about page in the panel's dark style: the logo clear of the window's edge, the caption and
// "Version" light on the dark background, the copyright line there in its grey.
TEST_P(ChineseScreensTest, TheAboutPageDrawsItsTextsInTheirColours) {
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  frame.move(0, 0);
  frame.show();
  frame.onAboutClick();
  Shoot(&frame, "about-colours");
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
  const auto area = [&frame](const char* name) {
    const QWidget* widget = frame.findChild<QWidget*>(name);
    return widget == nullptr ? QRect() : QRect(widget->mapTo(&frame, QPoint(0, 0)), widget->size());
  };
  // The pixels of `rect` within `tolerance` of `colour` in every channel.
  const auto pixels = [&shot](const QRect& rect, QColor colour, int tolerance) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        count += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
      }
    }
    return count;
  };
  EXPECT_GE(area("labelCorvaneIcon").left(), 40) << "the logo sits against the window's edge";
  EXPECT_GT(pixels(area("labelCorvaneName"), QColor("#efefef"), 40), 20) << "the caption is not light";
  EXPECT_GT(pixels(area("labelVersion"), QColor("#efefef"), 40), 10) << "\"Version\" is not light";
  EXPECT_FALSE(frame.findChild<QLabel*>("labelCopyRight")->text().isEmpty());
  EXPECT_GT(pixels(area("labelCopyRight"), QColor("#6f6f71"), 12), 10) << "the copyright line is not in its grey";
}

TEST_P(ChineseScreensTest, FirstRunGuideShowsOnlyChinese) {
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  auto* guide = new UserGuideWidget(panel->Handed().panel, &frame, nullptr);
  CorvaneMessageBoxNoBorderLine box(nullptr, guide, QString());
  guide->showFirstPage();
  box.move(0, 0);
  box.show();
  Shoot(&box, "guide");
  ExpectChinese(&box, "guide");
}

TEST_P(ChineseScreensTest, HotspotFailurePagesShowOnlyChinese) {
  const std::pair<const char*, std::function<QWidget*()>> pages[] = {
      {"hotspot-failed", [] { return new WifiFailedWidget(nullptr); }},
      {"adapter-unstarted", [] { return new WirelessAdapterUnstartedWidget(nullptr); }},
      {"adapter-unsupported", [] { return new WirelessAdapterUnsupportedWidget(nullptr); }},
      {"guide-hotspot-failed", [] { return new UserGuideWifiFailedWidget(nullptr); }},
      {"guide-adapter-unstarted", [] { return new UserGuideWifiUnstartedWidget(nullptr); }},
      {"guide-adapter-unsupported", [] { return new UserGuideWifiUnsupportedWidget(nullptr); }},
  };
  for (const auto& [screen, make] : pages) {
    QWidget* page = make();
    CorvaneMessageBox box(nullptr, page, page->windowTitle());
    box.move(0, 0);
    box.show();
    Shoot(&box, screen);
    ExpectChinese(&box, screen);
  }
}

// The panel's look, which every language shares: the same set-up with English as well.
class PanelLookTest : public ChineseScreensTest {};

const Language kLookLanguages[] = {
    {"English", "en_US.UTF-8", LanguageManager::kEnglish, QFontDatabase::Latin},
    kLanguages[0],
};

// The share of the opaque pixels of `picture` that `shot` shows unchanged at `origin`.
double Matching(const QImage& shot, QPoint origin, const QImage& picture) {
  int opaque = 0;
  int same = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor want = picture.pixelColor(x, y);
      if (want.alpha() < 255) continue;
      ++opaque;
      const QColor got = shot.pixelColor(origin + QPoint(x, y));
      same += std::abs(got.red() - want.red()) <= 8 && std::abs(got.green() - want.green()) <= 8 &&
              std::abs(got.blue() - want.blue()) <= 8;
    }
  }
  return opaque == 0 ? 0.0 : static_cast<double>(same) / opaque;
}

// The first column of `shot` within `rect` (and the last, with `fromRight`) where a pixel differs
// from `background`: the edge of what a widget draws there.
int DrawnEdge(const QImage& shot, const QRect& rect, QColor background, bool fromRight = false) {
  for (int i = 0; i < rect.width(); ++i) {
    const int x = fromRight ? rect.right() - i : rect.left() + i;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) > 24) {
        return x;
      }
    }
  }
  return -1;
}

// The share of the pixels of `rect` in `shot` within `tolerance` of `colour` in every channel.
double Share(const QImage& shot, const QRect& rect, QColor colour, int tolerance) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      count += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
               std::abs(c.blue() - colour.blue()) <= tolerance;
    }
  }
  return rect.isEmpty() ? 0.0 : static_cast<double>(count) / (rect.width() * rect.height());
}

// Where `widget` lies in `window`.
QRect AreaIn(const QWidget* window, const QWidget* widget) {
  return widget == nullptr ? QRect() : QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The settings page on the panel's dark background: the auto-start switch drawn with the switch
// pictures and 28 px above the language row, the language list dark; and the connection column as
// wide as its separator lines: the hotspot hint wraps inside them and the password's value ends
// where they end.
TEST_P(PanelLookTest, TheSettingsPageIsDarkAndTheConnectionColumnKeepsToItsLines) {
  Singleton<ApplicationSetting>::Instance()->SetAutoStart(false);
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  frame.move(0, 0);
  frame.show();
  const auto shoot = [&frame, this](const char* screen) {
    Shoot(&frame, screen);
    return QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
  };
  const auto area = [&frame](const char* name) { return AreaIn(&frame, frame.findChild<QWidget*>(name)); };

  frame.onSettingClick();
  const QImage settings = shoot("settings-look");
  const QRect autoStart = area("checkBoxAutoStart");
  const QImage switchOff = QImage(":/fixed/Resources/switchoff.png").convertToFormat(QImage::Format_ARGB32);
  double best = 0;
  for (int dy = 0; dy + switchOff.height() <= autoStart.height(); ++dy) {
    best = std::max(best, Matching(settings, autoStart.topLeft() + QPoint(0, dy), switchOff));
  }
  EXPECT_GT(best, 0.9) << "the auto-start box is not drawn as the switch";
  const QRect combo = area("comboBoxLanguage");
  EXPECT_GT(Share(settings, combo, QColor(0x33, 0x34, 0x36), 6), 0.5) << "the language list is not dark";
  const int rowBottom = std::max(autoStart.bottom(), area("labelAutoStart").bottom());
  const int languageTop = std::min(combo.top(), area("labelLanguage").top());
  EXPECT_EQ(languageTop - rowBottom - 1, 28) << "the gap below the auto-start row";

  frame.onShowInfoPage();
  const QImage info = shoot("connection-values");
  const QColor background(55, 56, 59);
  const QRect line = area("line_2");
  ASSERT_FALSE(line.isEmpty());
  const int passwordEnd = DrawnEdge(info, area("labelPasswordSet"), background, true);
  ASSERT_GE(passwordEnd, 0);
  EXPECT_LE(std::abs(passwordEnd - line.right()), 3)
      << "the password's value ends at " << passwordEnd << ", its line at " << line.right();
  EXPECT_LT(DrawnEdge(info, area("labelComputerNameSet"), background), passwordEnd - 20)
      << "the computer name is not on the left of its column";
  const int hintEnd = DrawnEdge(info, area("labelHotspot"), background, true);
  ASSERT_GE(hintEnd, 0);
  EXPECT_LE(hintEnd, line.right()) << "the hotspot hint runs past its line";
}

// The connection settings box: its body is one dark surface, with no lighter box behind a label.
TEST_P(PanelLookTest, TheConnectionSettingsLabelsSitOnTheBoxsBackground) {
  auto* body = new ConnectionSettingWidget(nullptr);
  CorvaneMessageBox box(nullptr, body, QStringLiteral("Connection Settings"));
  box.move(0, 0);
  box.show();
  Shoot(&box, "connection-settings");
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(box.winId()).toImage();
  const QColor background(55, 56, 59);
  for (const char* name : {"label_6", "label_7"}) {
    const QRect label = AreaIn(&box, box.findChild<QWidget*>(name));
    ASSERT_FALSE(label.isEmpty()) << name;
    // The label's own corner, and the body just left of it, in the body's colour.
    for (const QPoint point : {label.topLeft(), label.bottomRight(), label.topLeft() - QPoint(8, 0)}) {
      const QColor c = shot.pixelColor(point);
      EXPECT_TRUE(std::abs(c.red() - 55) <= 2 && std::abs(c.green() - 56) <= 2 && std::abs(c.blue() - 59) <= 2)
          << name << " at " << point.x() << "," << point.y() << ": " << c.name().toStdString();
    }
  }
  EXPECT_GT(Share(shot, AreaIn(&box, body).adjusted(0, 0, 0, -60), background, 2), 0.5)
      << "the body is not dark";
}

// The guide's password hint ("optional") is grey: nothing of it is as dark as a typed password.
TEST_P(PanelLookTest, TheGuidesPasswordHintIsGrey) {
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  auto* guide = new UserGuideWidget(panel->Handed().panel, &frame, nullptr);
  CorvaneMessageBoxNoBorderLine box(nullptr, guide, QString());
  guide->findChild<QStackedWidget*>("stackedWidget")->setCurrentIndex(1);
  auto* password = guide->findChild<QLineEdit*>("lineEditPassword");
  password->clear();
  ASSERT_FALSE(password->placeholderText().isEmpty());
  box.move(0, 0);
  box.show();
  // The name field has the focus: no cursor stands in the password field.
  guide->findChild<QLineEdit*>("lineEditComputerName")->setFocus();
  Shoot(&box, "guide-password");
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(box.winId()).toImage();
  const QRect field = AreaIn(&box, password).adjusted(2, 2, -2, -2);
  int darkest = 255 * 3;
  for (int y = field.top(); y <= field.bottom(); ++y) {
    for (int x = field.left(); x <= field.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      darkest = std::min(darkest, c.red() + c.green() + c.blue());
    }
  }
  // The hint's strokes are drawn, in a grey far lighter than the typed text's rgb(34, 34, 34).
  EXPECT_LT(darkest, 3 * 230) << "no hint drawn";
  EXPECT_GT(darkest, 3 * 110) << "the hint is as dark as typed text";
}

// What the teacher is told when the desktop cannot open a page, a folder or the network settings:
// the program's message box in the program's language, the address to open by hand on a line of
// its own, whole (not broken, nothing such as a full stop put against it).
TEST_P(PanelLookTest, TheDesktopsFailuresToOpenAreToldInTheProgramsLanguage) {
  std::string opened;
  platform::ShellOpener::SetRecorder([&opened](platform::ShellOpener::Verb, const std::string& target) {
    opened = target;
    return -1;
  });
  NetworkUtils::SetCommandRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return false; });
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QStringLiteral("Corvane"));
  frame.move(0, 0);
  frame.show();
  const std::pair<const char*, std::function<void()>> clicks[] = {
      {"help", [&] { frame.findChild<CorvaneMenu*>()->helpClick(); }},
      {"folder", [&] { frame.onInboxFolderPressed(); }},
      {"network-settings", [&] { panel->findChild<QPushButton*>("networkSettingsButton")->click(); }},
  };
  for (const auto& [screen, click] : clicks) {
    QStringList told;
    opened.clear();
    QTimer::singleShot(0, [&, screen = screen] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr) << screen;
      Shoot(box, (std::string("cannot-open-") + screen).c_str());
      for (QLabel* label : box->findChildren<QLabel*>()) told << label->text();
      if (!opened.empty()) {
        const QString address = QString::fromStdString(opened);
        QLabel* line = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>()) {
          line = label->text() == address ? label : line;
        }
        ASSERT_NE(line, nullptr) << screen << ": no line holds just " << opened;
        EXPECT_FALSE(line->wordWrap()) << screen;
        EXPECT_GE(line->width(), line->sizeHint().width()) << screen << ": the address is cut";
        EXPECT_TRUE(box->rect().contains(QRect(line->mapTo(box, QPoint(0, 0)), line->size()))) << screen;
      }
      if (GetParam().type != LanguageManager::kEnglish) {
        ExpectChinese(box, screen);
      }
      box->close();
    });
    click();
    EXPECT_FALSE(told.isEmpty()) << screen << ": the teacher was not told";
    if (GetParam().type == LanguageManager::kEnglish) {
      EXPECT_TRUE(told.join(" ").contains("cannot be opened")) << told.join(" ").toStdString();
    }
  }
  platform::ShellOpener::SetRecorder(nullptr);
  NetworkUtils::SetCommandRunnerForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelLookTest, ::testing::ValuesIn(kLookLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Languages, ChineseScreensTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
