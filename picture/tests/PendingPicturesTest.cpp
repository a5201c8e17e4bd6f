#include <gtest/gtest.h>

#include <QImage>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phone/link/packet/DatagramScope.h"
#include "picture/PendingPictures.h"
#include "platform/text/TextCodec.h"

namespace {

// What the phone does and what the decoding threads and the lane do meanwhile, in the order the
// case gives: a picture shown in a place, a decoding that ends (its end waits for the lane), the
// lane taking what waits for it, a new window, the end of the feature, a lane that takes no more.
struct Step {
  enum Kind { kShow, kDecoded, kLane, kNewWindow, kStop, kLaneFull } kind;
  int place = 0;
  const char* file = "";
};

Step Show(int place, const char* file) { return {Step::kShow, place, file}; }
Step Decoded(const char* file) { return {Step::kDecoded, 0, file}; }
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

  void ShowAt(int place, const std::string& file) {
    const std::string where = file + "@" + std::to_string(place);
    starting_ = platform::TextCodec::Utf8ToWide(file);
    pictures_->Begin(
        place, platform::TextCodec::Utf8ToWide(file),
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

  // A new lane, new decoding threads and new pending pictures.
  void Fresh() {
    pictures_.reset();
    lane_.clear();
    laneTakes_ = true;
    jobs_.clear();
    decoded_.clear();
    events_.clear();
    pictures_ = std::make_unique<PendingPictures>(
        [this](std::function<void()> work) {
          if (laneTakes_) {
            lane_.push_back(std::move(work));
          }
          return laneTakes_;
        },
        [this](std::function<void()> job) { jobs_.emplace_back(starting_, std::move(job)); },
        [this](const std::wstring& path) -> PendingPictures::Photo {
          const std::string file = platform::TextCodec::WideToUtf8(path);
          decoded_.push_back(file);
          if (file.rfind("坏", 0) == 0) {
            return nullptr;
          }
          return std::make_shared<const QImage>(4, 3, QImage::Format_RGB32);
        });
  }

  void SetUp() override { Fresh(); }

  std::deque<std::function<void()>> lane_;
  bool laneTakes_ = true;
  // The decodings started, each with its file: the one whose show started it.
  std::vector<std::pair<std::wstring, std::function<void()>>> jobs_;
  std::wstring starting_;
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
      {"a picture its lane does not take is dropped, and decoded anew when shown again",
       {Show(1, "甲.jpg"), kLaneFull, Decoded("甲.jpg"), Show(1, "甲.jpg"), Decoded("甲.jpg")},
       {},
       {"甲.jpg", "甲.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Play(c.steps);
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(decoded_, c.decoded);
  }
}

TEST_F(PendingPicturesTest, DatagramsStartFewDecodingsAndThePhonesOwnGoOn) {
  int place = 0;
  {
    const DatagramScope datagram;
    for (; place < 100; ++place) {
      ShowAt(place, "伪造" + std::to_string(place) + ".jpg");
    }
  }
  const std::size_t forged = jobs_.size();
  EXPECT_GE(forged, 1u);
  EXPECT_LE(forged, 50u) << "a forger's shows started a decoding each";
  ShowAt(place, "手机.jpg");
  EXPECT_EQ(jobs_.size(), forged + 1) << "the phone's own show waited for the forger's allowance";
}

}  // namespace
