#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "picture/tests/HeldPhone.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureViewerReports.h"
#include "tests/support/Waiting.h"

namespace {

Json::Value ParsedReport(const char* text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

struct ReportCase {
  const char* name;
  std::function<void()> report;
  const char* expected;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class PictureViewerReportsTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(PictureViewerReportsTest, ReachesTheLoggedInPhoneAsItsCommand) {
  // The process-wide handler outlives the case: so does its phone.
  static HeldPhone phone;
  // Its count goes on from the cases before this one in the same process.
  static std::size_t reports = 0;
  Singleton<PictureViewerProtocolHandler>::Instance()->UsePhone(phone);
  GetParam().report();
  ASSERT_TRUE(phone.WaitForDelivered(++reports));
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "sync");
  EXPECT_EQ(sent[0].destination, "10.0.0.2");
  EXPECT_EQ(sent[0].local, "10.0.0.1");
  EXPECT_EQ(sent[0].json, ParsedReport(GetParam().expected)) << sent[0].json.toStyledString();
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PictureViewerReportsTest,
    ::testing::Values(
        ReportCase{"FullPictureOpened", [] { ReportFullPictureOpenedToPhone(3); }, R"({"act":11,"cmd":22,"position":3})"},
        ReportCase{"ViewerClosed", [] { ReportViewerClosedToPhone(2); }, R"({"act":11,"cmd":24,"type":2})"},
        ReportCase{"AnnotationEnabled", [] { ReportAnnotationEnabledToPhone(2, true); },
                   R"({"act":11,"cmd":25,"type":2,"enable":true})"},
        ReportCase{"Magnify", [] { ReportMagnifyToPhone(1, 1.5f, 10, 20); },
                   R"({"act":11,"cmd":26,"type":1,"ratio":1.5,"x":10,"y":20})"},
        ReportCase{"Page", [] { ReportPageToPhone(4); }, R"({"act":11,"cmd":27,"position":4})"},
        ReportCase{"Rotation", [] { ReportRotationToPhone(2, 270); }, R"({"act":11,"cmd":29,"position":2,"angle":270})"},
        ReportCase{"ViewerState", [] { Singleton<PictureViewerProtocolHandler>::Instance()->SendViewerState(0); },
                   R"({"act":11,"cmd":30,"state":0})"},
        ReportCase{"HistoryPosition", [] { ReportHistoryPositionToPhone(5, true); },
                   R"({"act":11,"cmd":31,"position":5,"result":true})"},
        ReportCase{"PenColorRed", [] { ReportPenColorToPhone(static_cast<int>(0xFFFF0000u)); },
                   R"({"act":11,"cmd":32,"color":-65536})"},
        ReportCase{"UndoStep", [] { ReportUndoStepToPhone(-1); }, R"({"act":11,"cmd":33,"step":-1})"},
        ReportCase{"AnnotationCleared", [] { ReportAnnotationClearedToPhone(); }, R"({"act":11,"cmd":34})"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(PictureViewerReportQueueTest, ReportsHeldAtTheSenderAllArriveOnceInOrder) {
  HeldPhone phone;
  PictureViewerProtocolHandler handler;
  handler.UsePhone(phone);
  phone.Hold();
  constexpr unsigned kReports = 1500;
  std::thread producer([&] {
    for (unsigned position = 1; position <= kReports; ++position) {
      handler.SendPage(position);
    }
  });
  // One report waits in the held send, a full queue behind it, and the producer waits for room.
  const bool filled =
      corvane::test::PollUntil([&] { return handler.PendingReports() == 1000; }, std::chrono::seconds(20));
  phone.Release();
  producer.join();
  ASSERT_TRUE(filled);
  ASSERT_TRUE(phone.WaitForDelivered(kReports));
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), kReports);
  for (unsigned i = 0; i < kReports; ++i) {
    ASSERT_EQ(sent[i].json["position"].asUInt(), i + 1) << "report " << i;
  }
}

struct PenCase {
  const char* name;
  bool (PictureViewerProtocolHandler::*send)(int, int, int);
  int kind;
  int x;
  int y;
  std::vector<uint8_t> bytes;
};

void PrintTo(const PenCase& c, std::ostream* os) { *os << c.name; }

class PictureViewerPenBytesTest : public ::testing::TestWithParam<PenCase> {};

TEST_P(PictureViewerPenBytesTest, GoToTheLoggedInPhoneAsFiveBytes) {
  RecordingPhone phone;
  PictureViewerProtocolHandler handler;
  handler.UsePhone(phone);
  const PenCase& c = GetParam();
  EXPECT_TRUE((handler.*c.send)(c.kind, c.x, c.y));
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "udp");
  EXPECT_EQ(sent[0].destination, "10.0.0.2");
  EXPECT_EQ(sent[0].local, "10.0.0.1");
  EXPECT_EQ(sent[0].bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Pen, PictureViewerPenBytesTest,
    ::testing::Values(
        PenCase{"FullViewMove", &PictureViewerProtocolHandler::SendPenMove, 2, 256, 512, {0xF8, 0x01, 0x00, 0x02, 0x00}},
        PenCase{"PageDown", &PictureViewerProtocolHandler::SendPenDown, 1, 65535, 1, {0xF4, 0xFF, 0xFF, 0x00, 0x01}},
        PenCase{"PageMove", &PictureViewerProtocolHandler::SendPenMove, 1, 0, 0, {0xF5, 0, 0, 0, 0}},
        PenCase{"PageUp", &PictureViewerProtocolHandler::SendPenUp, 1, 4660, 22136, {0xF6, 0x12, 0x34, 0x56, 0x78}},
        PenCase{"FullViewDown", &PictureViewerProtocolHandler::SendPenDown, 2, 1, 2, {0xF7, 0, 1, 0, 2}},
        PenCase{"OtherKindUp", &PictureViewerProtocolHandler::SendPenUp, 7, 3, 4, {0xF9, 0, 3, 0, 4}}),
    [](const ::testing::TestParamInfo<PenCase>& info) { return info.param.name; });

TEST(PictureViewerNoPhoneTest, QueuesNoReportAndSendsNoPenBytes) {
  HeldPhone phone;
  PictureViewerProtocolHandler handler;
  handler.UsePhone(phone);
  phone.connected = false;
  handler.SendPage(1);
  handler.SendPenColor(-65536);
  handler.SendAnnotationCleared();
  EXPECT_EQ(handler.PendingReports(), 0u);
  EXPECT_FALSE(handler.SendPenMove(2, 256, 512));
  EXPECT_FALSE(handler.SendPenDown(1, 1, 1));
  // A report queued after them is the first and only one to arrive: nothing went before it.
  phone.connected = true;
  handler.SendPage(9);
  ASSERT_TRUE(phone.WaitForDelivered(1));
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json["position"].asUInt(), 9u);
}

}  // namespace
