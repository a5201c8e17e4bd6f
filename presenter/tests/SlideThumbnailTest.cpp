#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/slideshow/DeckforgeController.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/TestRoot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Size = ZLPresenterActionProcessor::ThumbnailSize;

TEST(SlideThumbnailTest, SizesFromThePhoneAreReadWithinTheirLimits) {
  struct Case {
    const char* name;
    const char* rect;
    int count;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {"two sizes", R"({"width1":320,"height1":180,"width2":160,"height2":90})", 2, {{320, 180}, {160, 90}}},
      {"count below the sizes given", R"({"width1":320,"height1":180,"width2":160,"height2":90})", 1, {{320, 180}}},
      {"a size with one side 0 stays", R"({"width1":200,"height1":0})", 1, {{200, 0}}},
      {"both sides 0 is left out", R"({"width1":0,"height1":0,"width2":8,"height2":8})", 2, {{8, 8}}},
      {"sides as texts read 0", R"({"width1":"320","height1":"180"})", 1, {}},
      {"a side beyond 4096 is refused", R"({"width1":100000,"height1":10,"width2":4096,"height2":4096})", 2,
       {{4096, 4096}}},
      {"a negative side is refused", R"({"width1":-5,"height1":10})", 1, {}},
      {"a fraction is not a whole number", R"({"width1":32.5,"height1":18})", 1, {{0, 18}}},
      {"no rect", "null", 3, {}},
  };
  for (const Case& c : cases) {
    Json::Value rect;
    Json::Reader().parse(c.rect, rect);
    std::vector<std::pair<int, int>> got;
    for (const Size& size : ZLPresenterActionProcessor::GetThumbnailsRectInfo(c.count, rect)) {
      got.emplace_back(size.width, size.height);
    }
    EXPECT_EQ(got, c.sizes) << c.name;
  }
  Json::Value many(Json::objectValue);
  for (int i = 1; i <= 40; ++i) {
    many["width" + std::to_string(i)] = i;
    many["height" + std::to_string(i)] = i;
  }
  EXPECT_EQ(ZLPresenterActionProcessor::GetThumbnailsRectInfo(1000, many).size(),
            static_cast<size_t>(ZLPresenterActionProcessor::kMaxThumbnailSizes));
}

TEST(SlideThumbnailTest, MembersReadAsWholeIntsOrTheirDefault) {
  struct Case {
    const char* json;
    int expected;
  } cases[] = {{"3", 3}, {"-1", -1}, {"2147483647", 2147483647}, {"2147483648", 7}, {"1e40", 7},
               {"4.0", 4},  {"4.5", 7},  {"\"3\"", 7},            {"true", 7},       {"null", 7}, {"[]", 7}};
  for (const Case& c : cases) {
    Json::Value value;
    Json::Reader().parse(c.json, value);
    EXPECT_EQ(ZLPresenterActionProcessor::JsonValue2Int(value, 7, "member"), c.expected) << c.json;
  }
}

// The fake Deckforge on a port of its own, serving red exports in the mode given.
class Deckforge {
 public:
  Deckforge(const std::string& mode, const fs::path& root) : exports_(root / "exports") {
    fs::create_directories(exports_);
    fs::create_directories(root / "outside");
    std::vector<std::string> args = {"/usr/bin/python3", std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/deckforge.py",
                                     "--port", "0", "--port-file", (root / "port").string(), "--mode", mode,
                                     "--export-dir", exports_.string(), "--outside-dir", (root / "outside").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ);
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::ifstream file(root / "port");
      int port = 0;
      if (file >> port) port_ = static_cast<uint16_t>(port);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Deckforge() { Kill(); }
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  uint16_t Port() const { return port_; }

 private:
  fs::path exports_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

bool IsRed(const QImage& image) {
  QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
  return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
}

// One slide image made with Deckforge in a mode: red and scaled when its export is used, the fake
// application's colour when the export is refused and the library makes it.
class ThumbnailSourceTest : public ::testing::TestWithParam<std::pair<const char*, bool>> {
 protected:
  void SetUp() override {
    // Qt's image plug-ins and their threads belong to the process's application object: one of
    // the case's own would end it for the cases after.
    corvane::test::OffscreenApp();
    platform::automation::FakeDeck deck;
    deck.slideCount = 4;
    deck.endingSlide = 4;
    app_.OpenDeck(deck);
    InitializeOle(1);
    context_ = CreateContext();
    // Folders of the case's own: an image an earlier case left would be taken as made, and its
    // program's port file as this one's.
    static int cases = 0;
    root_ = fs::path(corvane::test::TestRoot()) / ("thumbnail-source-" + std::to_string(++cases));
    fs::remove_all(root_);
    directory_ = (root_ / "thumbs").string() + "/";
    fs::create_directories(directory_);
    // Every mode here answers: whether the export is used is under test, not how soon it comes.
    DeckforgeController::SetAnswerWaitForTesting(20000);
  }
  void TearDown() override {
    DestoryContext(context_);
    DeckforgeController::SetAnswerWaitForTesting(DeckforgeController::kAnswerWaitMs);
    DeckforgeController::UsePortForTesting(DeckforgeController::kPort);
  }

  // Makes the process's client a new one that talks to the fake program.
  void UseDeckforge(Deckforge& deckforge) {
    ASSERT_NE(deckforge.Port(), 0);
    DeckforgeController::UsePortForTesting(deckforge.Port());
  }

  QImage Make(int slide) {
    ZLPresenterActionProcessor::ExtractSlideThumbnailWithCheckExist(context_, directory_, slide, 320, 180);
    return QImage(QString::fromStdString(directory_ + ZLPresenterActionProcessor::ThumbnailFileName(slide, 320, 180)));
  }

  platform::automation::FakePresentationApp app_;
  SlidaraContext* context_ = nullptr;
  fs::path root_;
  std::string directory_;
};

TEST_P(ThumbnailSourceTest, TheExportIsUsedOnlyFromItsOwnFolder) {
  Deckforge deckforge(GetParam().first, root_);
  ASSERT_NO_FATAL_FAILURE(UseDeckforge(deckforge));
  QImage image = Make(2);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(320, 180));
  EXPECT_EQ(IsRed(image), GetParam().second);
  for (const auto& entry : fs::directory_iterator(directory_)) {
    EXPECT_EQ(entry.path().filename(), "0002_320w_180h.jpg") << "a temporary file was left";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ThumbnailSourceTest,
                         ::testing::Values(std::make_pair("normal", true), std::make_pair("handshake-false", true),
                                           std::make_pair("relative-path", false),
                                           std::make_pair("dotdot-path", false),
                                           std::make_pair("symlink-out", false),
                                           std::make_pair("no-path", false),
                                           std::make_pair("export-fails", false)),
                         [](const auto& info) {
                           std::string name = info.param.first;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST_F(ThumbnailSourceTest, AfterDeckforgeIsKilledLaterImagesComeFromTheLibrary) {
  Deckforge deckforge("normal", root_);
  ASSERT_NO_FATAL_FAILURE(UseDeckforge(deckforge));
  EXPECT_TRUE(IsRed(Make(1)));
  deckforge.Kill();
  QImage later = Make(3);
  ASSERT_FALSE(later.isNull());
  EXPECT_FALSE(IsRed(later));
  EXPECT_TRUE(IsRed(Make(1))) << "the existing image was made again";
}

}  // namespace
