#include <gtest/gtest.h>

#include <QColor>
#include <QAbstractButton>
#include <QImage>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/gui/GuiThreadCall.h"

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/tests/TestPackets.h"
#include "picture/tests/HeldPhone.h"
#include "picture/viewer/HistoryPictureWindow.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "platform/text/TextCodec.h"
#include "tests/support/OffscreenApp.h"

namespace {

Json::Value HistoryJson(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// The phone's history window driven through the act-11 handler, as the phone drives it: the
// answers and the reports reach one recording phone.
class HistoryPictureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    WidgetFactory::WindowMakers makers;
    makers.pictureWindow = [] { return new PictureWindow(); };
    makers.historyPictureWindow = [](const std::vector<std::wstring>& names) { return new HistoryPictureWindow(names); };
    Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
    handler_->UsePhone(phone_);
    Singleton<ApplicationSetting>::Instance()->Init();
    folder_ = platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory());
    std::filesystem::create_directories(folder_);
    ReceivePhoto("甲.jpg", Qt::red);
    ReceivePhoto("乙.jpg", Qt::blue);
  }
  void TearDown() override {
    controller_->DestroyPictureWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void ReceivePhoto(const std::string& name, QColor colour) {
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(colour);
    ASSERT_TRUE(photo.save(QString::fromStdString((folder_ / std::filesystem::u8path(name)).u8string()), "JPG"));
  }

  // The answers and reports that reached the phone, answers first.
  std::vector<Json::Value> Taken(std::size_t count) {
    EXPECT_TRUE(phone_.WaitForDelivered(delivered_ += count));
    std::vector<Json::Value> json;
    for (const RecordingPhone::Sent& sent : phone_.Take()) {
      json.push_back(sent.json);
    }
    return json;
  }

  std::vector<Json::Value> Send(const std::string& text, std::size_t replies = 1) {
    handler_->ProcessJsonPacket(MakeJsonCommand(text, "10.0.0.2"));
    return Taken(replies);
  }

  HistoryPictureWindow* Window() const {
    return dynamic_cast<HistoryPictureWindow*>(controller_->GetActivePictureWindow());
  }
  PictureWidget* Shown() const { return Window() != nullptr ? Window()->GridWidget(1) : nullptr; }

  void OpenThree() {
    ASSERT_EQ(Send(R"({"act":11,"cmd":11,"filenames":["甲.jpg","乙.jpg","走了.jpg"],"position":2,"retain":1})"),
              std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":11,"result":true})")});
    ASSERT_NE(Window(), nullptr);
  }

  // Carries `text` out on a worker, as the handler's command lane does, while this, the GUI thread,
  // runs no event loop for up to `busy`, as when it is busy; whether the command was done meanwhile.
  // The GUI thread then runs again until it is.
  bool SentWhileTheGuiThreadIsBusy(const std::string& text, std::chrono::milliseconds busy) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      handler_->ProcessJsonPacket(MakeJsonCommand(text, "10.0.0.2"));
      done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + busy;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool inTime = done;
    corvane::test::PumpUntil([&] { return done.load(); });
    worker.join();
    QCoreApplication::sendPostedEvents();
    return inTime;
  }

  // Clicks a button of the window's page bar or tools bar by its caption.
  void Click(PictureWindowToolBar* bar, const QString& caption) {
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
      if (button->text() == caption) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
  }

  // The process-wide handler outlives the case: so does its phone.
  static inline HeldPhone phone_;
  static inline std::size_t delivered_ = 0;
  PictureViewerProtocolHandler* handler_ = Singleton<PictureViewerProtocolHandler>::Instance();
  PictureViewerController* controller_ = Singleton<PictureViewerController>::Instance();
  std::filesystem::path folder_;
};

TEST_F(HistoryPictureWindowTest, OpensAtThePositionAndPagesByThePhone) {
  OpenThree();
  HistoryPictureWindow* window = Window();
  EXPECT_EQ(window->PictureCount(), 3);
  EXPECT_EQ(window->CurrentPosition(), 2);
  EXPECT_EQ(window->CurrentFileName(), platform::TextCodec::PathToWide(folder_ / std::filesystem::u8path("乙.jpg")));
  EXPECT_EQ(Shown()->FilePath(), window->CurrentFileName());
  EXPECT_TRUE(window->IsPagingEnabled());
  EXPECT_FALSE(window->PageBar()->isHidden());

  // A medal for a picture not shown waits until the picture is shown.
  controller_->SetPrice(1, 3);
  EXPECT_FALSE(Shown()->HasMedal());
  EXPECT_EQ(Send(R"({"act":11,"cmd":12,"position":1})"),
            std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":12,"result":true})")});
  EXPECT_TRUE(Shown()->HasMedal());
  EXPECT_EQ(Shown()->MedalType(), 3);

  // The gone picture: the placeholder, and false.
  EXPECT_EQ(Send(R"({"act":11,"cmd":12,"position":3})"),
            std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":12,"result":false})")});
  EXPECT_TRUE(Shown()->IsMissing());
  EXPECT_EQ(window->CurrentPosition(), 3);

  // Outside the list: false, and the shown picture stays.
  Send(R"({"act":11,"cmd":12,"position":1})");
  for (const char* outside : {R"({"act":11,"cmd":12,"position":4})", R"({"act":11,"cmd":12,"position":0})",
                              R"({"act":11,"cmd":12,"position":"1"})"}) {
    EXPECT_EQ(Send(outside), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":12,"result":false})")})
        << outside;
    EXPECT_EQ(window->CurrentPosition(), 1) << outside;
    EXPECT_FALSE(Shown()->IsMissing()) << outside;
  }
}

TEST_F(HistoryPictureWindowTest, AnEmptyListLeavesTheOpenWindow) {
  OpenThree();
  HistoryPictureWindow* window = Window();
  for (const char* empty : {R"({"act":11,"cmd":11,"filenames":[],"position":1})", R"({"act":11,"cmd":11,"position":1})",
                            R"({"act":11,"cmd":11,"filenames":"甲.jpg","position":1})"}) {
    EXPECT_EQ(Send(empty), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":11,"result":false})")})
        << empty;
    EXPECT_EQ(Window(), window) << empty;
    EXPECT_EQ(window->CurrentPosition(), 2) << empty;
  }
}

TEST_F(HistoryPictureWindowTest, NamesThatLeaveTheReceiveFolderShowAsMissing) {
  ReceivePhoto("..丙.jpg", Qt::green);
  EXPECT_EQ(Send(R"({"act":11,"cmd":11,"filenames":["../甲.jpg","..",7,"/etc/hostname","..丙.jpg"],"position":1})"),
            std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":11,"result":false})")});
  HistoryPictureWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Shown()->IsMissing());
  for (int index = 0; index < 4; ++index) {
    const std::wstring path = window->FileNameAt(index);
    EXPECT_TRUE(path.empty() || path.rfind(platform::TextCodec::PathToWide(folder_), 0) == 0) << index;
  }
  // A plain name that merely begins with dots is a name like any other.
  EXPECT_EQ(Send(R"({"act":11,"cmd":12,"position":5})"),
            std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":12,"result":true})")});
}

TEST_F(HistoryPictureWindowTest, TheTeachersPagingAndTurningReachThePhone) {
  OpenThree();
  HistoryPictureWindow* window = Window();
  ASSERT_TRUE(Send(R"({"act":11,"cmd":12,"position":3})").size() == 1);
  // On the last picture Next changes nothing and tells the phone nothing.
  Click(window->PageBar(), QStringLiteral("Next"));
  EXPECT_EQ(window->CurrentPosition(), 3);
  Click(window->PageBar(), QStringLiteral("Previous"));
  EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":2,"result":true})")});

  Click(window->ToolsBar(), QStringLiteral("Rotate"));
  const std::vector<Json::Value> turned = Taken(2);
  ASSERT_EQ(turned.size(), 2u);
  EXPECT_EQ(turned[0]["cmd"], 26);
  EXPECT_EQ(turned[1], HistoryJson(R"({"act":11,"cmd":29,"position":2,"angle":270})"));
  EXPECT_EQ(window->AngleAt(1), 270);

  Click(window->PageBar(), QStringLiteral("Previous"));
  Taken(1);
  EXPECT_EQ(Shown()->Angle(), 0);
  Click(window->PageBar(), QStringLiteral("Next"));
  Taken(1);
  EXPECT_EQ(Shown()->Angle(), 270);

  // A pick in the preview strip reports true even for the gone picture.
  QMetaObject::invokeMethod(window, "OnPageChanged", Q_ARG(int, 2));
  EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":3,"result":true})")});
  EXPECT_TRUE(Shown()->IsMissing());
}

TEST_F(HistoryPictureWindowTest, TheTeachersPagingDecodesOffTheGuiThread) {
  OpenThree();
  HistoryPictureWindow* window = Window();
  // The click returns before the picture is decoded; it shows, and the phone hears of it, later.
  Click(window->PageBar(), QStringLiteral("Previous"));
  EXPECT_EQ(window->CurrentPosition(), 2) << "the picture was decoded on the GUI thread";
  EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":1,"result":true})")});
  EXPECT_EQ(Shown()->FilePath(), platform::TextCodec::PathToWide(folder_ / std::filesystem::u8path("甲.jpg")));
  EXPECT_TRUE(Shown()->HasPicture());
  // Clicked faster than pictures decode, paging goes on from the page asked for last, and only the
  // page it ends on is told.
  Click(window->PageBar(), QStringLiteral("Next"));
  Click(window->PageBar(), QStringLiteral("Next"));
  EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":3,"result":false})")});
  EXPECT_EQ(window->CurrentPosition(), 3);
}

// The bars whose buttons work on the shown picture: rotate, zoom, pen, and the two hand-overs.
bool PictureButtonsEnabled(PictureWindow* window) {
  const bool tools = window->ToolsBar()->isEnabled();
  EXPECT_EQ(window->InsertBar()->isEnabled(), tools);
  EXPECT_EQ(window->CameraBar()->isEnabled(), tools);
  return tools;
}

TEST_F(HistoryPictureWindowTest, AGonePictureLeavesNoButtonThatNeedsAPicture) {
  struct Case {
    const char* name;
    const char* before;  // what the phone did before it paged to the gone picture
  } cases[] = {
      {"from the page", nullptr},
      {"from the full view", R"({"act":11,"cmd":7,"position":1})"},
  };
  for (const Case& c : cases) {
    OpenThree();
    HistoryPictureWindow* window = Window();
    EXPECT_TRUE(PictureButtonsEnabled(window)) << c.name;
    // The phone turned the gone picture earlier: its angle must outlast a visit to it.
    Send(R"({"act":11,"cmd":9,"position":3,"angle":90})", 0);
    if (c.before != nullptr) {
      Send(c.before, 0);
      ASSERT_EQ(window->CurrentPage(), 1) << c.name;
    }
    EXPECT_EQ(Send(R"({"act":11,"cmd":12,"position":3})"),
              std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":28,"request":12,"result":false})")})
        << c.name;
    ASSERT_NE(window->ShownPicture(), nullptr) << c.name;
    EXPECT_TRUE(window->ShownPicture()->IsMissing()) << c.name;
    EXPECT_FALSE(PictureButtonsEnabled(window)) << c.name;

    // Rotate does nothing: the phone hears no turn, and the next thing it hears is the page.
    Click(window->ToolsBar(), QStringLiteral("Rotate"));
    EXPECT_EQ(window->AngleAt(2), 90) << c.name;
    Click(window->PageBar(), QStringLiteral("Previous"));
    EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":2,"result":true})")})
        << c.name;
    EXPECT_FALSE(window->ShownPicture()->IsMissing()) << c.name;
    EXPECT_TRUE(PictureButtonsEnabled(window)) << c.name;
    Click(window->PageBar(), QStringLiteral("Next"));
    EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(R"({"act":11,"cmd":31,"position":3,"result":false})")})
        << c.name;
    EXPECT_FALSE(PictureButtonsEnabled(window)) << c.name;
    EXPECT_EQ(window->AngleAt(2), 90) << c.name;
  }
}

TEST_F(HistoryPictureWindowTest, RequestsTheBusyGuiThreadServesLateAreCarriedOutAndAnsweredOnceItDoes) {
  struct Case {
    const char* name;
    const char* opened;  // what the phone opened before, while the GUI thread ran
    const char* command;
    const char* answer;
    bool waits;  // for the GUI thread however long, else answered false in time with nothing changed
  } cases[] = {
      {"a picture window", nullptr, R"({"act":11,"cmd":0,"template":"12"})",
       R"({"act":11,"cmd":20,"result":true,"opentype":0,"supportGlow":true})", true},
      {"a history window", nullptr, R"({"act":11,"cmd":11,"filenames":["甲.jpg","乙.jpg"],"position":1})",
       R"({"act":11,"cmd":28,"request":11,"result":true})", true},
      {"a picture", R"({"act":11,"cmd":0,"template":"1"})", R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})",
       R"({"act":11,"cmd":23,"result":true,"filename":"甲.jpg","position":1})", true},
      {"a history position", R"({"act":11,"cmd":11,"filenames":["甲.jpg","乙.jpg"],"position":2})",
       R"({"act":11,"cmd":12,"position":1})", R"({"act":11,"cmd":28,"request":12,"result":true})", true},
      {"the pictures for the whiteboard program", R"({"act":11,"cmd":0,"template":"1"})", R"({"act":11,"cmd":10})",
       R"({"act":11,"cmd":28,"request":10,"result":false})", false},
  };
  for (const Case& c : cases) {
    controller_->DestroyPictureWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PictureWindow* before = nullptr;
    std::wstring shownBefore;
    if (c.opened != nullptr) {
      ASSERT_EQ(Send(c.opened).size(), 1u) << c.name;
      before = controller_->GetActivePictureWindow();
      ASSERT_NE(before, nullptr) << c.name;
      shownBefore = before->GridWidget(1)->FilePath();
    }
    // Busy past the bound a worker waits for other GUI work, or, for a command that keeps to that
    // bound, long enough for any machine to answer within it.
    const std::chrono::milliseconds busy =
        c.waits ? GuiThreadCall::kLimit + std::chrono::milliseconds(500) : GuiThreadCall::kLimit * 5;
    EXPECT_EQ(SentWhileTheGuiThreadIsBusy(c.command, busy), !c.waits) << c.name;
    EXPECT_EQ(Taken(1), std::vector<Json::Value>{HistoryJson(c.answer)}) << c.name;
    PictureWindow* after = controller_->GetActivePictureWindow();
    ASSERT_NE(after, nullptr) << c.name;
    if (!c.waits) {
      EXPECT_EQ(after, before) << c.name;
      EXPECT_EQ(after->GridWidget(1)->FilePath(), shownBefore) << c.name;
    } else if (before != nullptr) {
      // The picture asked for shows.
      const std::wstring asked = platform::TextCodec::PathToWide(folder_ / std::filesystem::u8path("甲.jpg"));
      EXPECT_EQ(after->GridWidget(1)->FilePath(), asked) << c.name;
    }
  }
}

}  // namespace
