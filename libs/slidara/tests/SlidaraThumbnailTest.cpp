#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "libs/slidara/tests/SlidaraFixture.h"
#include "tests/support/TestRoot.h"

namespace {

using platform::automation::FakeDeck;

class ThumbnailTest : public SlidaraFixture {
 protected:
  // Qt's image plugins are released with the application object.
  int argc_ = 1;
  char name_[16] = "thumbnails";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication qt_{argc_, argv_};

  // Emptied after each test, so no case finds the pictures of another.
  std::string Folder() const { return corvane::test::TestRoot() + "/thumbnails/"; }

  void SetUp() override {
    SlidaraFixture::SetUp();
    std::filesystem::create_directories(Folder());
  }

  void TearDown() override {
    std::filesystem::remove_all(Folder());
    SlidaraFixture::TearDown();
  }

  static QSize PictureSize(const std::string& path) {
    QImage picture;
    if (!picture.load(QString::fromStdString(path), "JPG")) return {};
    return picture.size();
  }
};

struct SizeCase {
  const char* name;
  float slideWidth;
  float slideHeight;
  int width;
  int height;
  QSize expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeRuleTest : public ThumbnailTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeRuleTest, MissingSideFollowsTheSlideShape) {
  const SizeCase& c = GetParam();
  FakeDeck deck = TwelveSlides();
  deck.slideWidth = c.slideWidth;
  deck.slideHeight = c.slideHeight;
  app_.OpenDeck(deck);
  std::string path = Folder() + "slide.jpg";
  ASSERT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 1, c.width, c.height), 0);
  EXPECT_EQ(PictureSize(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeRuleTest,
                         ::testing::Values(SizeCase{"WideDeckGivenWidth", 960, 540, 960, 0, QSize(960, 540)},
                                           SizeCase{"SquareishDeckGivenHeight", 720, 540, 0, 540, QSize(720, 540)},
                                           SizeCase{"BothGiven", 720, 540, 200, 100, QSize(200, 100)}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST_F(ThumbnailTest, RefusesWhatCannotBeExported) {
  app_.OpenDeck(TwelveSlides());
  std::string path = Folder() + "refused.jpg";
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 1, 0, 0), -1);
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 0, 100, 0), -1);
  EXPECT_EQ(ExtractSlideThumbnail(context_, nullptr, 1, 100, 0), -1);
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 13, 100, 0), -3);
  EXPECT_EQ(ExtractSlideThumbnail(context_, (Folder() + "missing/x.jpg").c_str(), 1, 100, 0), -3);
  EXPECT_EQ(ExtractAllSlideThumbnails(context_, Folder().c_str(), "s.jpg", 100, 0), -1);
}

TEST_F(ThumbnailTest, SlideNumbersCountFromTheFirstSlideNumber) {
  FakeDeck deck = TwelveSlides();
  deck.firstSlideNumber = 0;
  app_.OpenDeck(deck);
  std::string path = Folder() + "numbered.jpg";
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 12, 100, 0), -3);  // index 13
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 11, 100, 0), 0);
  EXPECT_EQ(PictureSize(path), QSize(100, 75));
}

TEST_F(ThumbnailTest, AnExistingPictureIsLeftAsItIs) {
  app_.OpenDeck(TwelveSlides());
  std::string path = Folder() + "kept.jpg";
  std::ofstream(path) << "earlier picture";
  EXPECT_EQ(ExtractSlideThumbnail(context_, path.c_str(), 1, 960, 0), 0);
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "earlier picture");
}

TEST_F(ThumbnailTest, AllSlidesAreNamedByIndexAndExistingFilesAreSkipped) {
  FakeDeck deck = TwelveSlides();
  deck.slideCount = 3;
  app_.OpenDeck(deck);
  std::string prefix = Folder() + "t_";
  std::ofstream(prefix + "0002_s.jpg") << "kept";
  ASSERT_EQ(ExtractAllSlideThumbnails(context_, prefix.c_str(), "s.jpg", 160, 120), 0);
  EXPECT_EQ(PictureSize(prefix + "0001_s.jpg"), QSize(160, 120));
  EXPECT_EQ(PictureSize(prefix + "0003_s.jpg"), QSize(160, 120));
  struct stat kept {};
  ASSERT_EQ(::stat((prefix + "0002_s.jpg").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_size, 4);
}

}  // namespace
