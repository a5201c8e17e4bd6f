#include <gtest/gtest.h>

#include <QImage>

#include <poll.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "picture/decoding/PendingPictures.h"
#include "platform/text/TextCodec.h"

namespace {

// What the phone does and what the decoding threads and the lane do meanwhile, in the order the
// case gives: a picture shown in a place, a decoding that ends (its end waits for the lane), one
// during which another picture is shown in a place, the lane taking what waits for it, a new
// window, the end of the feature, a lane that takes no more.
struct Step {
  enum Kind { kShow, kDecoded, kDecodedWhileShown, kLane, kNewWindow, kStop, kLaneFull } kind;
  int place = 0;
  const char* file = "";
  const char* meanwhile = "";
};

Step Show(int place, const char* file) { return {Step::kShow, place, file}; }
Step Decoded(const char* file) { return {Step::kDecoded, 0, file}; }
Step DecodedWhileShown(const char* file, int place, const char* meanwhile) {
  return {Step::kDecodedWhileShown, place, file, meanwhile};
}
constexpr Step kLane{Step::kLane};
constexpr Step kNewWindow{Step::kNewWindow};
constexpr Step kStop{Step::kStop};
constexpr Step kLaneFull{Step::kLaneFull};

// The feature's lane and the decoding threads, driven by the case: a decoding runs when the case
// says it ends, the lane when the case lets it. A file whose name begins with 坏 cannot be shown.
class PendingPicturesTest : public ::testing::Test {
 protected:
  void Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::kShow:
          ShowAt(step.place, step.file);
          break;
        case Step::kDecoded:
          EndDecoding(step.file);
          break;
        case Step::kDecodedWhileShown:
          meanwhile_ = [this, step] { ShowAt(step.place, step.meanwhile); };
          EndDecoding(step.file);
          break;
        case Step::kLane:
          while (!lane_.empty()) {
            std::function<void()> work = std::move(lane_.front());
            lane_.pop_front();
            work();
          }
          break;
        case Step::kNewWindow:
          pictures_->SupersedeAll();
          break;
        case Step::kStop:
          pictures_->Stop();
          break;
        case Step::kLaneFull:
          laneTakes_ = false;
          break;
      }
    }
  }

  // A show at `place`; `datagram`: asked for by a datagram's command.
  void ShowAt(int place, const std::string& file, bool datagram = false) {
    const std::string where = file + "@" + std::to_string(place);
    pictures_->Begin(
        place, platform::TextCodec::Utf8ToWide(file), datagram,
        [this, where](PendingPictures::Photo photo) {
          events_.push_back((photo != nullptr ? "shown " : "placeholder ") + where);
          return photo != nullptr;
        },
        [this, where](bool shown) { events_.push_back(where + (shown ? " answered true" : " answered false")); });
  }

  // Runs the oldest decoding of `file` that has not run: skipped, or decoded with its end handed
  // to the lane.
  void EndDecoding(const std::string& file) {
    const std::wstring path = platform::TextCodec::Utf8ToWide(file);
    for (auto job = jobs_.begin(); job != jobs_.end(); ++job) {
      if (job->first == path) {
        std::function<void()> run = std::move(job->second);
        jobs_.erase(job);
        run();
        return;
      }
    }
    ADD_FAILURE() << "no decoding of " << file << " was started";
  }

  // A new lane, new decoding threads and new pending pictures. A decoding that was given up by the
  // end of its run is told among the events.
  void Fresh() {
    pictures_.reset();
    lane_.clear();
    laneTakes_ = true;
    jobs_.clear();
    meanwhile_ = nullptr;
    decoded_.clear();
    events_.clear();
    pictures_ = std::make_unique<PendingPictures>(
        [this](std::function<void()> work) {
          if (laneTakes_) {
            lane_.push_back(std::move(work));
          }
          return laneTakes_;
        },
        [this](const std::wstring& path, std::function<void()> job) { jobs_.emplace_back(path, std::move(job)); },
        [this](const std::wstring& path, int giveUp) -> PendingPictures::Photo {
          const std::string file = platform::TextCodec::WideToUtf8(path);
          decoded_.push_back(file);
          if (meanwhile_) {
            std::exchange(meanwhile_, nullptr)();
          }
          pollfd given{giveUp, POLLIN, 0};
          if (::poll(&given, 1, 0) == 1) {
            events_.push_back("given up " + file);
            return nullptr;
          }
          if (file.rfind("坏", 0) == 0) {
            return nullptr;
          }
          return std::make_shared<const QImage>(4, 3, QImage::Format_RGB32);
        },
        [this] { return now_; });
  }

  void SetUp() override { Fresh(); }

  std::deque<std::function<void()>> lane_;
  bool laneTakes_ = true;
  // The allowance's clock: it stands still unless a case turns it, however loaded the machine.
  DatagramAllowance::Clock::time_point now_{};
  // The decodings started, each with its file: the one whose show started it.
  std::vector<std::pair<std::wstring, std::function<void()>>> jobs_;
  std::function<void()> meanwhile_;
  std::vector<std::string> decoded_;
  std::vector<std::string> events_;
  std::unique_ptr<PendingPictures> pictures_;
};

TEST_F(PendingPicturesTest, APictureShowsWhenItsDecodingEndsUnlessALaterOneTookItsPlace) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
    std::vector<std::string> decoded;
  };
  const Case cases[] = {
      {"a slow picture, then a fast one in another cell: the fast one shows first",
       {Show(1, "慢.svgz"), Show(2, "快.jpg"), Decoded("快.jpg"), kLane, Decoded("慢.svgz"), kLane},
       {"shown 快.jpg@2", "快.jpg@2 answered true", "shown 慢.svgz@1", "慢.svgz@1 answered true"},
       {"快.jpg", "慢.svgz"}},
      {"a slow picture, then a fast one in its cell: the slow one is answered false at once and never shows",
       {Show(1, "慢.svgz"), Show(1, "快.jpg"), Decoded("快.jpg"), kLane, Decoded("慢.svgz"), kLane},
       {"慢.svgz@1 answered false", "shown 快.jpg@1", "快.jpg@1 answered true"},
       {"快.jpg"}},
      {"a picture whose decoding ended while a later one took its place is dropped",
       {Show(1, "慢.svgz"), Decoded("慢.svgz"), Show(1, "快.jpg"), kLane, Decoded("快.jpg"), kLane},
       {"慢.svgz@1 answered false", "shown 快.jpg@1", "快.jpg@1 answered true"},
       {"慢.svgz", "快.jpg"}},
      {"the same picture again in its cell is decoded once",
       {Show(1, "甲.jpg"), Show(1, "甲.jpg"), Decoded("甲.jpg"), kLane},
       {"甲.jpg@1 answered false", "shown 甲.jpg@1", "甲.jpg@1 answered true"},
       {"甲.jpg"}},
      {"one picture in two cells is decoded once",
       {Show(1, "甲.jpg"), Show(2, "甲.jpg"), Decoded("甲.jpg"), kLane},
       {"shown 甲.jpg@1", "甲.jpg@1 answered true", "shown 甲.jpg@2", "甲.jpg@2 answered true"},
       {"甲.jpg"}},
      {"a refused picture, then another: the placeholder and false, then the other",
       {Show(1, "坏.svgz"), Show(2, "好.jpg"), Decoded("坏.svgz"), kLane, Decoded("好.jpg"), kLane},
       {"placeholder 坏.svgz@1", "坏.svgz@1 answered false", "shown 好.jpg@2", "好.jpg@2 answered true"},
       {"坏.svgz", "好.jpg"}},
      {"a new window answers every waiting picture false, and their decodings are not begun",
       {Show(1, "甲.jpg"), Show(2, "乙.jpg"), kNewWindow, Decoded("甲.jpg"), Decoded("乙.jpg"), kLane,
        Show(1, "乙.jpg"), Decoded("乙.jpg"), kLane},
       {"甲.jpg@1 answered false", "乙.jpg@2 answered false", "shown 乙.jpg@1", "乙.jpg@1 answered true"},
       {"乙.jpg"}},
      {"stopped while pictures are decoded: nothing shows or is answered after",
       {Show(1, "甲.jpg"), Show(2, "乙.jpg"), Decoded("甲.jpg"), kStop, kLane, Decoded("乙.jpg"), kLane,
        Show(3, "丙.jpg")},
       {},
       {"甲.jpg"}},
      {"a picture its lane does not take is answered false, and decoded anew when shown again",
       {Show(1, "甲.jpg"), kLaneFull, Decoded("甲.jpg"), Show(1, "甲.jpg"), Decoded("甲.jpg")},
       {"甲.jpg@1 answered false", "甲.jpg@1 answered false"},
       {"甲.jpg", "甲.jpg"}},
      {"a picture replaced in its cell while it is decoded: its decoding is given up",
       {Show(1, "慢.svgz"), DecodedWhileShown("慢.svgz", 1, "快.jpg"), Decoded("快.jpg"), kLane},
       {"慢.svgz@1 answered false", "given up 慢.svgz", "shown 快.jpg@1", "快.jpg@1 answered true"},
       {"慢.svgz", "快.jpg"}},
      {"a picture shown again in another cell after its decoding was given up: decoded anew",
       {Show(1, "慢.svgz"), DecodedWhileShown("慢.svgz", 1, "快.jpg"), Show(2, "慢.svgz"), kLane, Decoded("快.jpg"),
        Decoded("慢.svgz"), kLane},
       {"慢.svgz@1 answered false", "given up 慢.svgz", "shown 快.jpg@1", "快.jpg@1 answered true", "shown 慢.svgz@2",
        "慢.svgz@2 answered true"},
       {"慢.svgz", "快.jpg", "慢.svgz"}},
      {"three decodings at once; the fourth begins when one ends, one replaced before it began never does",
       {Show(1, "一.jpg"), Show(2, "二.jpg"), Show(3, "三.jpg"), Show(4, "四.jpg"), Show(5, "五.jpg"),
        Show(5, "六.jpg"), Decoded("二.jpg"), Decoded("四.jpg"), Decoded("一.jpg"), Decoded("六.jpg"), kLane},
       {"五.jpg@5 answered false", "shown 二.jpg@2", "二.jpg@2 answered true", "shown 四.jpg@4",
        "四.jpg@4 answered true", "shown 一.jpg@1", "一.jpg@1 answered true", "shown 六.jpg@5",
        "六.jpg@5 answered true"},
       {"二.jpg", "四.jpg", "一.jpg", "六.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Play(c.steps);
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(decoded_, c.decoded);
  }
}

// Anyone may write the phone's address on a datagram: its shows take one decoding at a time, the
// next only once the one before was paid for, and the phone's own shows go ahead of them.
TEST_F(PendingPicturesTest, DatagramsTakeOneDecodingAtATimeAndThePhonesOwnGoFirst) {
  int place = 0;
  for (; place < 100; ++place) {
    ShowAt(place, "伪造" + std::to_string(place) + ".jpg", true);
  }
  ASSERT_EQ(jobs_.size(), 1u) << "a forger's shows took more than one decoding";
  for (const int own : {1000, 1001, 1002}) {
    ShowAt(own, "手机" + std::to_string(own) + ".jpg");
  }
  ASSERT_EQ(jobs_.size(), 3u) << "the phone's own shows waited behind the forger's";
  EndDecoding("伪造0.jpg");
  ASSERT_EQ(jobs_.size(), 3u) << "the forger's next show took the decoding the phone's waits for";
  EXPECT_EQ(platform::TextCodec::WideToUtf8(jobs_.back().first), "手机1002.jpg");
  // Past the allowance the forger's waiting shows are answered false, not decoded.
  for (const int own : {1000, 1001, 1002}) {
    EndDecoding("手机" + std::to_string(own) + ".jpg");
  }
  EXPECT_TRUE(jobs_.empty());
  std::size_t refused = 0;
  for (const std::string& event : events_) {
    refused += event.find("answered false") != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(refused, 1u);
  EXPECT_EQ(decoded_.size(), 4u) << "a forged show decoded past the allowance";
  // A second later the allowance has grown again: the forger's next show is decoded.
  now_ += std::chrono::seconds(1);
  ShowAt(place, "伪造" + std::to_string(place) + ".jpg", true);
  EXPECT_EQ(jobs_.size(), 1u) << "the allowance did not grow again";
}

}  // namespace
