#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/notify/Singleton.h"
#include "picture/decoding/PictureDecoder.h"
#include "picture/tests/HeldPhone.h"
#include "picture/tests/PictureWindowMaker.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "ui/QRoundProgressBar.h"

namespace {

constexpr unsigned kBarsRedPen = 0x0000FF;  // 0x00BBGGRR

// The bars a page shows, in the window's order.
struct Bars {
  bool close;
  bool back;
  bool tools;
  bool paging;
  bool insert;
};

bool operator==(const Bars& a, const Bars& b) {
  return a.close == b.close && a.back == b.back && a.tools == b.tools && a.paging == b.paging &&
         a.insert == b.insert;
}

void PrintTo(const Bars& b, std::ostream* os) {
  *os << "close " << b.close << " return " << b.back << " tools " << b.tools << " page " << b.paging << " insert "
      << b.insert;
}

class PictureWindowBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePictureWindowMaker();
    ASSERT_TRUE(folder_.isValid());
  }
  void TearDown() override { controller_->DestroyPictureWindows(); }

  // A window laid out from `layout` with a grey photo in every cell.
  PictureWindow* Open(const char* layout) {
    EXPECT_TRUE(controller_->InitMultiPicture(layout, kBarsRedPen, 6, false));
    PictureWindow* window = controller_->GetActivePictureWindow();
    for (int position = 1; window != nullptr && position <= window->PictureCount(); ++position) {
      const std::wstring path = Photo(position);
      EXPECT_TRUE(controller_->SetPicture(static_cast<unsigned>(position), path, PictureDecoder::Decode(path)));
    }
    return window;
  }
  // Written once: the windows opened after the first show it as the phone's photo shown again.
  std::wstring Photo(int position) {
    const QString path = folder_.filePath(QStringLiteral("课堂照片%1.jpg").arg(position));
    if (!QFileInfo::exists(path)) {
      QImage photo(400, 300, QImage::Format_RGB32);
      photo.fill(QColor(120, 120, 120));
      EXPECT_TRUE(photo.save(path, "JPG"));
    }
    return path.toStdWString();
  }
  // Page 0 as it is, page 1 with the first photo large, page 2 the loading page.
  void GoTo(PictureWindow* window, int page) {
    if (page == 1) {
      controller_->OpenFullPicture(1);
    } else if (page == 2) {
      window->ShowLoadingPage();
    }
    ASSERT_EQ(window->CurrentPage(), page);
  }
  static Bars Shown(PictureWindow* window) {
    return Bars{!window->CloseBar()->isHidden(), !window->ReturnBar()->isHidden(), !window->ToolsBar()->isHidden(),
                !window->PageBar()->isHidden(), !window->InsertBar()->isHidden()};
  }
  static QToolButton* Button(PictureWindowToolBar* bar, const char* text) {
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
      if (button->text() == QLatin1String(text)) {
        return button;
      }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }

  QTemporaryDir folder_;
  PictureViewerController* controller_ = Singleton<PictureViewerController>::Instance();
};

TEST_F(PictureWindowBarsTest, EachPageShowsItsBars) {
  struct Case {
    const char* layout;
    int page;
    Bars bars;
  };
  const Case cases[] = {
      {"1", 0, {true, false, true, false, false}},    {"12", 0, {true, false, false, false, false}},
      {"1234", 0, {true, false, false, false, false}}, {"1", 1, {false, true, true, false, false}},
      {"12", 1, {false, true, true, true, false}},     {"12", 2, {true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    PictureWindow* window = Open(c.layout);
    ASSERT_NE(window, nullptr);
    GoTo(window, c.page);
    EXPECT_EQ(Shown(window), c.bars) << c.layout << " page " << c.page;
  }
}

// The document-camera program as the windows follow it: what it says now, each window that
// follows it with its ear for the changes, and every hand-over.
struct DocumentCamera {
  bool enabled = false;
  bool takes = true;
  std::vector<QPointer<QObject>> followers;
  std::function<void(bool)> tell;
  std::vector<std::vector<std::wstring>> handed;
};

class PictureWindowCameraTest : public PictureWindowBarsTest {
 protected:
  void SetUp() override {
    PictureWindowBarsTest::SetUp();
    PictureCompanions companions;
    companions.followCamera = [this](QObject* follower, std::function<void(bool)> changed) {
      camera_.followers.emplace_back(follower);
      camera_.tell = std::move(changed);
      return camera_.enabled;
    };
    companions.insertIntoCamera = [this](const PictureCompanions::Paths& paths) {
      camera_.handed.push_back(paths);
      return camera_.takes;
    };
    PictureCompanions::Bind(std::move(companions));
  }
  void TearDown() override {
    PictureWindowBarsTest::TearDown();
    // The calls lead into this case: later cases in the same process start unbound.
    PictureCompanions::Bind(PictureCompanions());
  }

  DocumentCamera camera_;
};

TEST_F(PictureWindowCameraTest, TheCameraBarFollowsTheProgramOnEveryPageWithBars) {
  for (bool atOpen : {false, true}) {
    for (const char* layout : {"1", "12"}) {
      for (int page : {0, 1, 2}) {
        const std::string where = std::string("open ") + (atOpen ? "on" : "off") + " layout " + layout +
                                  " page " + std::to_string(page);
        camera_.enabled = atOpen;
        PictureWindow* window = Open(layout);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(camera_.followers.empty());
        EXPECT_EQ(camera_.followers.back(), window) << where;
        const bool barsPage = page != 2;
        GoTo(window, page);
        EXPECT_EQ(!window->CameraBar()->isHidden(), atOpen && barsPage) << where;
        camera_.tell(!atOpen);
        EXPECT_EQ(!window->CameraBar()->isHidden(), !atOpen && barsPage) << where;
        // Another page keeps what the program said last.
        controller_->OpenFullPicture(1);
        ASSERT_EQ(window->CurrentPage(), 1) << where;
        EXPECT_EQ(!window->CameraBar()->isHidden(), !atOpen) << where;
        controller_->CloseFullPictureViewer();
        EXPECT_EQ(!window->CameraBar()->isHidden(), !atOpen) << where;
        camera_.tell(atOpen);
        EXPECT_EQ(!window->CameraBar()->isHidden(), atOpen) << where;
      }
    }
  }
}

TEST_F(PictureWindowCameraTest, TheCameraButtonHandsTheShownPhotosOver) {
  camera_.enabled = true;
  PictureWindow* window = Open("12");
  ASSERT_NE(window, nullptr);
  QToolButton* camera = Button(window->CameraBar(), "VeskCamera");
  ASSERT_NE(camera, nullptr);
  ASSERT_FALSE(window->CameraBar()->isHidden());
  camera->click();
  ASSERT_EQ(camera_.handed.size(), 1u);
  // Each cell's photo as the window keeps it, annotation and all.
  ASSERT_EQ(camera_.handed[0].size(), 2u);
  for (const std::wstring& path : camera_.handed[0]) {
    EXPECT_EQ(QImage(QString::fromStdWString(path)).size(), QSize(400, 300));
  }
  EXPECT_FALSE(window->IsShown()) << "a hand-over the program took closes the window";
}

TEST_F(PictureWindowBarsTest, TheInsertBarFollowsTheWhiteboardProgram) {
  // state: 0 none, 1 version 3 (one picture per hand-over), 2 version 5.
  for (int state : {0, 1, 2}) {
    for (const char* layout : {"1", "12", "1234"}) {
      for (int page : {0, 1, 2}) {
        const bool single = page == 1 || std::string(layout).size() == 1;
        const bool expected = page != 2 && (state == 2 || (state == 1 && single));
        // The state arrives before the page changes, and while the page shows.
        for (bool stateFirst : {true, false}) {
          PictureWindow* window = Open(layout);
          ASSERT_NE(window, nullptr);
          if (stateFirst) {
            controller_->SetVnState(state);
          }
          GoTo(window, page);
          if (!stateFirst) {
            controller_->SetVnState(state);
          }
          EXPECT_EQ(!window->InsertBar()->isHidden(), expected)
              << "state " << state << " layout " << layout << " page " << page << " first " << stateFirst;
        }
      }
    }
  }
}

TEST_F(PictureWindowBarsTest, TheBarsStandWholeAlongTheBottomEdgeAtEverySize) {
  PictureWindow* window = Open("12");
  ASSERT_NE(window, nullptr);
  GoTo(window, 1);
  QWidget* left = window->CloseBar()->parentWidget();
  PictureWindowToolBar* tools = window->ToolsBar();
  PictureWindowToolBar* page = window->PageBar();
  // The tools bar taller than the others, as a taller caption font makes it.
  tools->setFixedHeight(page->height() + 30);
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)}) {
    window->resize(size);
    QApplication::processEvents();
    const int floor = window->rect().bottom() - 3;  // each bar's last row stands just above it
    for (const QWidget* bar : {left, static_cast<QWidget*>(tools), static_cast<QWidget*>(page)}) {
      EXPECT_TRUE(window->rect().contains(bar->geometry())) << size.width() << " " << bar->geometry().y();
      EXPECT_EQ(bar->geometry().bottom() + 1, floor) << size.width();
    }
    EXPECT_EQ(left->x(), 3);
    EXPECT_EQ(tools->x(), (window->width() - tools->minimumWidth()) / 2);
    EXPECT_EQ(page->x() + page->minimumWidth(), window->width() - 3);
  }
  const QPoint corner = left->pos();
  // A bar that comes later widens the container in its place.
  const int narrow = left->width();
  controller_->SetVnState(2);
  EXPECT_GT(left->width(), narrow);
  EXPECT_EQ(left->pos(), corner);
}

TEST_F(PictureWindowBarsTest, ThePageLabelCountsThePictures) {
  PictureWindow* window = Open("1234");
  ASSERT_NE(window, nullptr);
  QSignalSpy texts(window, &PictureWindow::SetPageText);
  controller_->OpenFullPicture(2);
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.takeLast()[0].toString(), QStringLiteral("2/4"));
  Button(window->PageBar(), "Next")->click();
  EXPECT_EQ(texts.takeLast()[0].toString(), QStringLiteral("3/4"));
  Button(window->PageBar(), "Previous")->click();
  Button(window->PageBar(), "Previous")->click();
  EXPECT_EQ(texts.takeLast()[0].toString(), QStringLiteral("1/4"));
  texts.clear();
  Button(window->PageBar(), "Previous")->click();
  EXPECT_TRUE(texts.isEmpty()) << "no picture before the first";
  EXPECT_EQ(window->CurrentPosition(), 1);

  window = Open("1");
  ASSERT_NE(window, nullptr);
  QSignalSpy single(window, &PictureWindow::SetPageText);
  controller_->OpenFullPicture(1);
  ASSERT_FALSE(single.isEmpty());
  EXPECT_EQ(single.takeLast()[0].toString(), QString());
}

TEST_F(PictureWindowBarsTest, TheButtonsTurnAndZoomTheShownPhotoAndTellThePhone) {
  // The process-wide handler outlives the case: so does its phone.
  static HeldPhone phone;
  Singleton<PictureViewerProtocolHandler>::Instance()->UsePhone(phone);
  PictureWindow* window = Open("12");
  ASSERT_NE(window, nullptr);
  controller_->OpenFullPicture(2);
  std::size_t expected = 0;
  for (int angle : {270, 180, 90, 0}) {
    Button(window->ToolsBar(), "Rotate")->click();
    EXPECT_EQ(window->ShownPicture()->Angle(), angle);
    EXPECT_EQ(window->GridWidget(2)->Angle(), angle) << "the grid turns with the full view";
    expected += 3;  // pen off, the view, the angle
  }
  // Zoom Out at zoom 1 changes nothing and sends nothing; Zoom In reports the new zoom.
  Button(window->ToolsBar(), "Zoom Out")->click();
  Button(window->ToolsBar(), "Zoom In")->click();
  expected += 1;
  ASSERT_TRUE(phone.WaitForDelivered(expected));
  std::vector<int> angles;
  std::vector<double> zooms;
  for (const RecordingPhone::Sent& sent : phone.Take()) {
    if (sent.json["cmd"] == 29) {
      EXPECT_EQ(sent.json["position"], 2);
      angles.push_back(sent.json["angle"].asInt());
    } else if (sent.json["cmd"] == 26) {
      EXPECT_EQ(sent.json["type"], 2);
      zooms.push_back(sent.json["ratio"].asDouble());
    }
  }
  EXPECT_EQ(angles, (std::vector<int>{270, 180, 90, 0}));
  EXPECT_EQ(zooms, (std::vector<double>{1, 1, 1, 1, 2}));
  EXPECT_FLOAT_EQ(window->ShownPicture()->Zoom(), 2.0f);
}

TEST_F(PictureWindowBarsTest, AFailedHandOverSaysSoAndKeepsTheWindow) {
  PictureWindow* window = Open("12");
  ASSERT_NE(window, nullptr);
  // The link says a version-5 program is there, but none answers.
  controller_->SetVnState(2);
  QToolButton* insert = Button(window->InsertBar(), "Insert to VN");
  ASSERT_NE(insert, nullptr);
  QString shownText;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box != nullptr) {
      for (QLabel* label : box->findChildren<QLabel*>()) {
        shownText += label->text();
      }
      box->close();
    }
  });
  insert->click();
  EXPECT_TRUE(shownText.contains(QStringLiteral("Failed to insert picture."))) << shownText.toStdString();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(controller_->GetActivePictureWindow(), window);
}

TEST_F(PictureWindowBarsTest, TheLoadingPageShowsItsProgress) {
  PictureWindow* window = Open("1");
  ASSERT_NE(window, nullptr);
  window->ShowLoadingPage();
  auto* progress = window->findChild<QRoundProgressBar*>(QStringLiteral("progressWidget"));
  auto* label = window->findChild<QLabel*>(QStringLiteral("label"));
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Boardora is initializing"));
  for (const auto& [given, shown] : {std::pair{40, 40.0}, std::pair{250, 100.0}, std::pair{-3, 0.0}}) {
    window->OnSetLoadingProgress(given);
    EXPECT_EQ(progress->value(), shown) << given;
  }
}

}  // namespace
