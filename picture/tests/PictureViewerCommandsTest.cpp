#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/gui/GuiThreadCall.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "picture/tests/HugePictures.h"
#include "picture/tests/PictureWindowMaker.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "platform/text/TextCodec.h"
#include "presenter/annotation/PenBacklog.h"
#include "tests/support/OffscreenApp.h"

namespace {

// A 400x300 JPEG of smooth colours.
QByteArray PhotoBytes() {
  QImage photo(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      photo.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 128));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPG");
  return bytes;
}

QByteArray NoiseBytes(int count) {
  std::mt19937 noise(7);
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    bytes.append(static_cast<char>(noise()));
  }
  return bytes;
}

Json::Value Parsed(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

class PictureViewerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePictureWindowMaker();
    handler_.UsePhone(phone_);
  }
  void TearDown() override {
    controller_->DestroyPictureWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The answers that reached the phone since last asked, as JSON.
  std::vector<Json::Value> Taken() {
    std::vector<Json::Value> answers;
    for (const RecordingPhone::Sent& sent : phone_.Take()) {
      EXPECT_EQ(sent.destination, "10.0.0.2");
      EXPECT_EQ(sent.local, "10.0.0.1");
      answers.push_back(sent.json);
    }
    return answers;
  }
  // The answers the command brought while it was carried out, as JSON.
  std::vector<Json::Value> Send(const std::string& json) {
    handler_.ProcessJsonPacket(MakeJsonCommand(json, "10.0.0.2"));
    return Taken();
  }
  // The answers, once `count` have come: a picture's comes once it is decoded and shown, by this,
  // the GUI thread, whose events run meanwhile.
  std::vector<Json::Value> Answers(std::size_t count, std::vector<Json::Value> answers = {}) {
    EXPECT_TRUE(corvane::test::PumpUntil([&] {
      for (Json::Value& answer : Taken()) {
        answers.push_back(std::move(answer));
      }
      return answers.size() >= count;
    }));
    return answers;
  }
  // The answer to a command that shows a picture.
  Json::Value SendShow(const std::string& json) {
    const std::vector<Json::Value> answers = Answers(1, Send(json));
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Json::Value() : answers.front();
  }
  void SendPen(std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), 0);
    handler_.ProcessBytePacket(MakePacket(bytes, "10.0.0.2"));
  }
  // A file in the phone's receive folder: a small photo unless `bytes` are given.
  static void Receive(const std::string& name, const QByteArray& bytes = QByteArray()) {
    Singleton<ApplicationSetting>::Instance()->Init();
    const std::filesystem::path folder =
        platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory());
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / std::filesystem::u8path(name)).u8string());
    if (bytes.isNull()) {
      QImage photo(40, 30, QImage::Format_RGB32);
      photo.fill(Qt::gray);
      ASSERT_TRUE(photo.save(path, "JPG"));
    } else {
      ASSERT_TRUE(corvane::test::WriteBytes(path, bytes));
    }
  }
  // The command as the packet worker hands it on.
  void Post(const std::string& json) {
    handler_.OnJsonCommand(MakeJsonCommand(json, "10.0.0.2"));
  }

  RecordingPhone phone_;
  PictureViewerProtocolHandler handler_;
  PictureViewerController* controller_ = Singleton<PictureViewerController>::Instance();
};

TEST_F(PictureViewerCommandsTest, OpensTheWindowAndPutsAReceivedPhotoIn) {
  Receive("照片.jpg");
  EXPECT_EQ(Send(R"({"act":11,"cmd":1,"filename":"照片.jpg","position":1})"),
            std::vector<Json::Value>{Parsed(R"({"act":11,"cmd":23,"result":false,"filename":"照片.jpg","position":1})")});
  EXPECT_EQ(Send(R"({"act":11,"cmd":0,"template":"12","opentype":0,"color":255,"penwidth":4})"),
            std::vector<Json::Value>{Parsed(R"({"act":11,"cmd":20,"result":true,"opentype":0,"supportGlow":true})")});
  ASSERT_NE(controller_->GetActivePictureWindow(), nullptr);
  EXPECT_EQ(controller_->GetActivePictureWindow()->PictureCount(), 2);
  EXPECT_EQ(SendShow(R"({"act":11,"cmd":1,"filename":"照片.jpg","position":1})"),
            Parsed(R"({"act":11,"cmd":23,"result":true,"filename":"照片.jpg","position":1})"));
  EXPECT_EQ(Send(R"({"act":11,"cmd":2,"position":2})"),
            std::vector<Json::Value>{Parsed(R"({"act":11,"cmd":21,"result":true})")});
}

TEST_F(PictureViewerCommandsTest, APictureIsAnsweredTrueOnlyWhenItShows) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool shown;
  };
  const QByteArray jpeg = PhotoBytes();
  const Case cases[] = {
      {"照片.jpg", QByteArray(), true},
      {"不是照片.jpg", QByteArray("jpeg"), false},
      {"乱码.jpg", NoiseBytes(4096), false},
      // Cut short before its size: nothing of it can be drawn.
      {"只有开头.jpg", jpeg.left(jpeg.indexOf("\xff\xc0") + 4), false},
      // Cut short in its picture data: the part that arrived shows, grey below it.
      {"半张.jpg", jpeg.left(jpeg.size() / 2), true},
      {"巨幅渐进.jpg", corvane::test::ProgressiveJpeg(12000, 12000), false},
      {"巨幅灰度.png", corvane::test::GreyPng(12000, 12000), false},
  };
  ASSERT_EQ(Send(R"({"act":11,"cmd":0,"template":"1"})").size(), 1u);
  for (const Case& c : cases) {
    Receive(c.name, c.bytes);
    Json::Value command = Parsed(R"({"act":11,"cmd":1,"position":1})");
    command["filename"] = c.name;
    Json::Value expected = Parsed(R"({"act":11,"cmd":23,"position":1})");
    expected["filename"] = c.name;
    expected["result"] = c.shown;
    EXPECT_EQ(SendShow(Json::FastWriter().write(command)), expected) << c.name;
    // What does not show leaves the missing-picture placeholder in its cell.
    EXPECT_EQ(controller_->GetActivePictureWindow()->GridWidget(1)->IsMissing(), !c.shown) << c.name;
  }
}

TEST_F(PictureViewerCommandsTest, PicturesHoldNeitherThePacketWorkerNorTheCommandsAfterThem) {
  Receive("照片.jpg");
  Receive("巨幅渐进.jpg", corvane::test::ProgressiveJpeg(12000, 12000));
  // The packet worker hands the commands on; the GUI thread, which shows the pictures, is this one.
  auto worker = [this](std::vector<std::string> commands) {
    return std::async(std::launch::async, [this, commands] {
      for (const std::string& command : commands) {
        Post(command);
      }
    });
  };
  auto opened = worker({R"({"act":11,"cmd":0,"template":"12"})"});
  ASSERT_EQ(Answers(1).size(), 1u);
  opened.get();

  auto handed = worker({R"({"act":11,"cmd":1,"filename":"照片.jpg","position":1})",
                        R"({"act":11,"cmd":1,"filename":"巨幅渐进.jpg","position":2})",
                        R"({"act":11,"cmd":2,"position":1})"});
  // Nothing is shown while this thread does not run its events: the worker must not wait for it.
  const bool returned = handed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the packet worker waited for a picture";
  EXPECT_TRUE(phone_.Take().empty()) << "answered before the picture was shown";
  const std::vector<Json::Value> answers = Answers(3);
  handed.get();
  // The command after the pictures is carried out before they are decoded and shown.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], Parsed(R"({"act":11,"cmd":21,"result":true})"));
  EXPECT_EQ(std::set<std::string>({Json::FastWriter().write(answers[1]), Json::FastWriter().write(answers[2])}),
            std::set<std::string>({Json::FastWriter().write(Parsed(
                                       R"({"act":11,"cmd":23,"result":true,"filename":"照片.jpg","position":1})")),
                                   Json::FastWriter().write(Parsed(
                                       R"({"act":11,"cmd":23,"result":false,"filename":"巨幅渐进.jpg","position":2})"))}));
  // Opened large before it was decoded, the picture shows large once it is.
  PictureWindow* window = controller_->GetActivePictureWindow();
  ASSERT_NE(window->ShownPicture(), nullptr);
  EXPECT_TRUE(window->ShownPicture()->HasPicture());
  EXPECT_EQ(window->ShownPicture()->Position(), 1u);
}

TEST_F(PictureViewerCommandsTest, AWindowAndAPictureTheBusyGuiThreadServesLateShowAndAreAnsweredTrue) {
  Receive("照片.jpg");
  std::async(std::launch::async, [this] {
    Post(R"({"act":11,"cmd":0,"template":"12"})");
    Post(R"({"act":11,"cmd":1,"filename":"照片.jpg","position":1})");
  }).get();
  // This, the GUI thread, runs no event loop for longer than a worker waits for other GUI work, then
  // serves what waits: the window's making, the cell's coming forward and the decoded picture's
  // placing each wait through one such span.
  std::vector<Json::Value> answers;
  for (int span = 0; span < 3 && answers.size() < 2; ++span) {
    std::this_thread::sleep_for(GuiThreadCall::kLimit + std::chrono::milliseconds(500));
    QCoreApplication::sendPostedEvents();
    for (Json::Value& answer : Taken()) {
      answers.push_back(std::move(answer));
    }
  }
  EXPECT_EQ(Answers(2, answers),
            (std::vector<Json::Value>{
                Parsed(R"({"act":11,"cmd":20,"result":true,"opentype":0,"supportGlow":true})"),
                Parsed(R"({"act":11,"cmd":23,"result":true,"filename":"照片.jpg","position":1})")}));
  PictureWindow* window = controller_->GetActivePictureWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GridWidget(1), nullptr);
  EXPECT_TRUE(window->GridWidget(1)->HasPicture());
}

TEST_F(PictureViewerCommandsTest, ALaterPictureInItsCellOrANewWindowAnswersAWaitingPictureFalse) {
  Receive("甲.jpg");
  Receive("乙.jpg", PhotoBytes());
  struct Case {
    const char* name;
    std::vector<const char*> commands;  // after a two-cell window opened
    std::vector<const char*> answers;
    const char* cellOne;  // what cell 1 of the window then open shows, once answered
  };
  const Case cases[] = {
      {"another picture in its cell",
       {R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})", R"({"act":11,"cmd":1,"filename":"乙.jpg","position":1})"},
       {R"({"act":11,"cmd":23,"result":false,"filename":"甲.jpg","position":1})",
        R"({"act":11,"cmd":23,"result":true,"filename":"乙.jpg","position":1})"},
       "乙.jpg"},
      {"the same picture again in its cell",
       {R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})", R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})"},
       {R"({"act":11,"cmd":23,"result":false,"filename":"甲.jpg","position":1})",
        R"({"act":11,"cmd":23,"result":true,"filename":"甲.jpg","position":1})"},
       "甲.jpg"},
      {"a new window",
       {R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})", R"({"act":11,"cmd":0,"template":"12"})"},
       {R"({"act":11,"cmd":23,"result":false,"filename":"甲.jpg","position":1})",
        R"({"act":11,"cmd":20,"result":true,"opentype":0,"supportGlow":true})"},
       ""},
      {"a history window",
       {R"({"act":11,"cmd":1,"filename":"甲.jpg","position":1})",
        R"({"act":11,"cmd":11,"filenames":["乙.jpg"],"position":1})"},
       {R"({"act":11,"cmd":23,"result":false,"filename":"甲.jpg","position":1})",
        R"({"act":11,"cmd":28,"request":11,"result":true})"},
       "乙.jpg"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Send(R"({"act":11,"cmd":0,"template":"12"})").size(), 1u) << c.name;
    for (const char* command : c.commands) {
      Post(command);
    }
    std::vector<Json::Value> expected;
    for (const char* answer : c.answers) {
      expected.push_back(Parsed(answer));
    }
    EXPECT_EQ(Answers(expected.size()), expected) << c.name;
    // A new window lays its grid out once this thread takes the request, which may come after the
    // answer.
    const PictureWidget* cell = nullptr;
    ASSERT_TRUE(corvane::test::PumpUntil(
        [&] { return (cell = controller_->GetActivePictureWindow()->GridWidget(1)) != nullptr; }))
        << c.name;
    EXPECT_EQ(platform::TextCodec::WideToPath(cell->FilePath()).filename().u8string(), c.cellOne) << c.name;
  }
}

TEST_F(PictureViewerCommandsTest, NamesOutsideTheReceiveFolderAreRefused) {
  Receive("照片.jpg");
  ASSERT_EQ(Send(R"({"act":11,"cmd":0,"template":"1"})").size(), 1u);
  for (const char* name : {"../x.jpg", "..", "没有.jpg", ""}) {
    Json::Value command = Parsed(R"({"act":11,"cmd":1,"position":1})");
    command["filename"] = name;
    Json::Value expected = Parsed(R"({"act":11,"cmd":23,"result":false,"position":1})");
    expected["filename"] = name;
    EXPECT_EQ(Send(Json::FastWriter().write(command)), std::vector<Json::Value>{expected}) << name;
  }
}

TEST_F(PictureViewerCommandsTest, AnswersItsRequests) {
  struct Case {
    const char* command;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"act":11,"cmd":15,"step":2})", R"({"act":11,"cmd":28,"request":15,"result":false})"},
      {R"({"act":11,"cmd":15,"step":0})", R"({"act":11,"cmd":28,"request":15,"result":true})"},
      {R"({"act":11,"cmd":15,"step":-1})", R"({"act":11,"cmd":28,"request":15,"result":true})"},
      {R"({"act":11,"cmd":16})", R"({"act":11,"cmd":28,"request":16,"result":true})"},
      {R"({"act":11,"cmd":14,"color":"red"})", R"({"act":11,"cmd":28,"request":14,"result":true})"},
      // Nothing shown: the whiteboard program is not asked.
      {R"({"act":11,"cmd":10})", R"({"act":11,"cmd":28,"request":10,"result":false})"},
      {R"({"act":11,"cmd":2,"position":1})", R"({"act":11,"cmd":21,"result":false})"},
      {R"({"act":11,"cmd":2,"position":"1"})", R"({"act":11,"cmd":21,"result":false})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.command), std::vector<Json::Value>{Parsed(c.answer)}) << c.command;
  }
}

TEST_F(PictureViewerCommandsTest, UnknownCommandsAndAMissingPhoneGetNoAnswer) {
  for (const char* command : {R"({"act":11,"cmd":17})", R"({"act":11,"cmd":-1})", R"({"act":11,"cmd":"x"})",
                              R"({"act":11,"cmd":3,"type":9})"}) {
    EXPECT_TRUE(Send(command).empty()) << command;
  }
  phone_.connected = false;
  EXPECT_TRUE(Send(R"({"act":11,"cmd":2,"position":1})").empty());
}

TEST_F(PictureViewerCommandsTest, ThePhoneColourReachesTheControllerWithRedAndBlueSwapped) {
  QSignalSpy colours(controller_, &PictureViewerController::annotationColor);
  Send(R"({"act":11,"cmd":14,"color":16711680})");
  ASSERT_EQ(colours.count(), 1);
  EXPECT_EQ(colours[0][0].toUInt(), 0x0000FFu);
  EXPECT_EQ(PictureViewerProtocolHandler::ToColorRef(0x7F123456), 0x563412u);
}

TEST_F(PictureViewerCommandsTest, PenBytesMoveThePenOfTheirKind) {
  QSignalSpy moves(controller_, &PictureViewerController::annotationMove);
  QSignalSpy downs(controller_, &PictureViewerController::annotationDown);
  SendPen({0xF8, 0x01, 0x00, 0x02, 0x00});
  SendPen({0xF4, 0x00, 0x10, 0x00, 0x20});
  SendPen({0xF8, 0x01});
  SendPen({0xFA, 0x01, 0x00, 0x02, 0x00});
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves[0][0].toInt(), 256);
  EXPECT_EQ(moves[0][1].toInt(), 512);
  ASSERT_EQ(downs.count(), 1);
  EXPECT_EQ(downs[0][0].toInt(), 16);
  EXPECT_EQ(downs[0][1].toInt(), 32);
}

TEST_F(PictureViewerCommandsTest, APenFloodLeavesTheWindowLittleToCatchUpWithAndTheNextStrokeGoesWhole) {
  ASSERT_EQ(Send(R"({"act":11,"cmd":0,"template":"1"})").size(), 1u);
  QSignalSpy downs(controller_, &PictureViewerController::annotationDown);
  QSignalSpy moves(controller_, &PictureViewerController::annotationMove);
  QSignalSpy ups(controller_, &PictureViewerController::annotationUp);
  // The packet worker sends the pen bytes on while this, the GUI thread, draws nothing.
  std::thread worker([this] {
    for (uint8_t stroke = 0; stroke < 100; ++stroke) {
      SendPen({0xF4, 0x10, 0x00, stroke, 0x00});
      for (int i = 0; i < 500; ++i) {
        SendPen({0xF5, static_cast<uint8_t>(0x10 + i / 4), 0x00, stroke, 0x00});
      }
      SendPen({0xF6, 0xF0, 0x00, stroke, 0x00});
    }
  });
  worker.join();
  EXPECT_LE(downs.count() + moves.count() + ups.count(), static_cast<int>(PenBacklog::kMostWaiting) + 1);
  EXPECT_EQ(downs.count(), ups.count());  // every stroke that went on ends
  QCoreApplication::sendPostedEvents();

  // Caught up, the window takes a whole stroke again.
  downs.clear();
  moves.clear();
  ups.clear();
  SendPen({0xF4, 0x10, 0x00, 0x80, 0x00});
  for (int i = 0; i < 100; ++i) {
    SendPen({0xF5, static_cast<uint8_t>(0x10 + i), 0x00, 0x80, 0x00});
  }
  SendPen({0xF6, 0x80, 0x00, 0x80, 0x00});
  EXPECT_EQ(downs.count(), 1);
  EXPECT_EQ(moves.count(), 100);
  EXPECT_EQ(ups.count(), 1);
}

}  // namespace
