#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "picture/show/PictureShowClass.h"
#include "picture/show/PictureShowEventBaseClass.h"
#include "presenter/ImageResource.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/Waiting.h"

// After Qt: Xlib's macros clash with its names.
#include "presenter/tests/x11/XServer.h"
#include "tests/support/X11ScreenPixels.h"
#include "tests/support/X11TestPointer.h"
#include "tests/support/X11Windows.h"

namespace {

using corvane::test::PollUntil;
using corvane::test::StateOf;
using corvane::test::WindowsOfClass;
using corvane::test::X11WindowState;

constexpr char kMainClass[] = "Corvane_picture_main";
constexpr char kFullClass[] = "Corvane_picture_Full";
constexpr uint32_t kBlueColorRef = 0x00FF0000u;
constexpr int kBackGrey = 0x30;

// What the windows told, in order.
class RecordingReceiver : public PictureShowEventBaseClass {
 public:
  void OnPictureShowClosed() override { Add("show closed"); }
  void OnFullPictureClosed() override { Add("full closed"); }
  void OnFullPictureOpened(int position) override { Add("opened " + std::to_string(position)); }
  void OnPenMove(const int*, const int*) override {}
  void OnPenDown(const int* x, const int* y) override { Add("down " + Point(x, y)); }
  void OnPenUp(const int* x, const int* y) override { Add("up " + Point(x, y)); }

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(lock_);
    return events_;
  }
  bool Saw(const std::string& event) {
    const auto events = Events();
    return std::find(events.begin(), events.end(), event) != events.end();
  }

 private:
  static std::string Point(const int* x, const int* y) { return std::to_string(*x) + "," + std::to_string(*y); }
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(lock_);
    events_.push_back(event);
  }

  std::mutex lock_;
  std::vector<std::string> events_;
};

struct Child {
  Window id = 0;
  std::string className;
  X11WindowState state;
};

std::vector<Child> ChildrenOf(Display* display, Window parent) {
  std::vector<Child> found;
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
    return found;
  }
  for (unsigned i = 0; i < count; ++i) {
    Child child{children[i], "", StateOf(display, children[i])};
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) != 0) {
      child.className = hint.res_class != nullptr ? hint.res_class : "";
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    found.push_back(child);
  }
  XFree(children);
  return found;
}

bool SamePlace(const X11WindowState& state, int x, int y, int width, int height) {
  return state.x == x && state.y == y && state.width == width && state.height == height;
}

bool Near(uint32_t pixel, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

void SaveSolid(const std::string& path, int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// A picture show on a private 1920 x 1080 screen, with pictures of plain colours: a dark grey
// background, 60 x 60 buttons, yellow badges and a red medal whose 25 frames grow greener.
class PictureShowWindowsTest : public corvane::test::XServer {
 protected:
  void SetUp() override {
    XServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    corvane::test::OffscreenApp();  // fonts for the titles
    folder_ = ::testing::TempDir() + "picture_show_图片_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    const std::string images = folder_ + "resources/images/";
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(folder_ + "corvane/red");
    SaveSolid(images + "PictureShowBack.png", 64, 64, QColor(kBackGrey, kBackGrey, kBackGrey));
    SaveSolid(images + "PictureShow_Button_Close.png", 60, 60, Qt::red);
    SaveSolid(images + "PictureShow_Button_min.png", 60, 60, Qt::magenta);
    for (int n = 1; n <= 4; ++n) {
      SaveSolid(images + "image_" + std::to_string(n) + ".png", 30, 30, Qt::yellow);
    }
    for (int i = 0; i < 25; ++i) {
      SaveSolid(folder_ + "corvane/red/" + std::to_string(i) + ".png", 40, 40, QColor(0, 5 + 10 * i, 0));
    }
    images_ = std::make_unique<ImageResource>(folder_, images);
    pointer_ = std::make_unique<corvane::test::X11TestPointer>();
    ASSERT_TRUE(pointer_->Ok());
    show_ = std::make_unique<PictureShowClass>(images_.get());
    show_->SetEventReceiver(&events_);
  }

  void TearDown() override {
    show_.reset();
    XServer::TearDown();
  }

  std::filesystem::path Photo(const std::string& name, int width, int height, QColor color) {
    const std::string path = folder_ + name;
    SaveSolid(path, width, height, color);
    return std::filesystem::u8path(path);
  }

  Window MainWindow() {
    const auto windows = WindowsOfClass(display_, kMainClass);
    return windows.size() == 1 ? windows.front() : 0;
  }

  std::vector<Child> Slots(bool mapped) {
    std::vector<Child> found;
    for (const Child& child : ChildrenOf(display_, MainWindow())) {
      if (child.className == "Corvane_picture_control" && child.state.mapped == mapped &&
          child.state.width > 60) {
        found.push_back(child);
      }
    }
    return found;
  }

  bool FullViewOpen() {
    for (const Child& child : ChildrenOf(display_, MainWindow())) {
      if (child.className == kFullClass && child.state.mapped) {
        return true;
      }
    }
    return false;
  }

  // One pixel of the screen as 0xRRGGBB.
  uint32_t ScreenAt(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
      return 0;
    }
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
  }

  void SaveScreen(const std::string& name) {
    corvane::test::X11ScreenPixels screen;
    ASSERT_TRUE(screen.Grab());
    QImage shot(screen.Width(), screen.Height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.Height(); ++y) {
      for (int x = 0; x < screen.Width(); ++x) {
        shot.setPixel(x, y, 0xFF000000u | screen.At(x, y));
      }
    }
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(name))));
  }

  bool ScreenShows(int x, int y, uint32_t rgb, int tolerance = 40) {
    return PollUntil([&] { return Near(ScreenAt(x, y), rgb, tolerance); });
  }

  void Line(int x0, int x1, int y) {
    pointer_->MoveTo(x0, y);
    pointer_->Press();
    for (int x = x0; x <= x1; x += 50) {
      pointer_->MoveTo(x, y);
    }
    pointer_->Release();
  }

  void Click(int x, int y) {
    pointer_->MoveTo(x, y);
    pointer_->Press();
    pointer_->Release();
  }

  // The photo of `path`, decoded, into slot `position`.
  bool Add(const std::filesystem::path& path, int position) {
    return show_->AddPictureIntoPicControl(PictureShowClass::ReadPhoto(path), path, position);
  }

  // Two photos, side by side, in template "00"; an 800 x 600 photo fills 920 x 690 at (20, 190) and
  // (980, 190), and the full view's 1320 x 990 at (300, 40).
  void ShowTwoWhitePhotos() {
    ASSERT_TRUE(show_->CreateTemplate("00", u"课堂照片", u"全屏"));
    ASSERT_TRUE(Add(Photo("白板一.png", 800, 600, Qt::white), 1));
    ASSERT_TRUE(Add(Photo("白板二.png", 800, 600, Qt::white), 2));
  }

  std::string folder_;
  std::unique_ptr<ImageResource> images_;
  RecordingReceiver events_;
  std::unique_ptr<PictureShowClass> show_;
  std::unique_ptr<corvane::test::X11TestPointer> pointer_;  // on the private display
};

TEST_F(PictureShowWindowsTest, TemplatesLayTheirSlotsAndPhotosFitThem) {
  for (const char* refused : {"2", "", "00000"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(show_->CreateTemplate(refused, u"", u""));
    EXPECT_EQ(MainWindow(), 0u);
  }
  ASSERT_TRUE(show_->CreateTemplate("0110", u"", u""));
  ASSERT_NE(MainWindow(), 0u);
  const auto main = StateOf(display_, MainWindow());
  EXPECT_TRUE(SamePlace(main, 0, 0, 1920, 1080));
  EXPECT_TRUE(main.overrideRedirect);
  const auto empty = Slots(false);
  ASSERT_EQ(empty.size(), 4u);
  EXPECT_TRUE(SamePlace(empty[0].state, 20, 40, 440, 990));
  EXPECT_TRUE(SamePlace(empty[1].state, 500, 40, 440, 990));
  EXPECT_TRUE(SamePlace(empty[2].state, 980, 40, 920, 475));
  EXPECT_TRUE(SamePlace(empty[3].state, 980, 555, 920, 475));

  // A new template replaces the show.
  ASSERT_TRUE(show_->CreateTemplate("0", u"", u""));
  ASSERT_NE(MainWindow(), 0u);
  EXPECT_TRUE(Add(Photo("大照片.jpg", 4000, 3000, Qt::white), 1));
  auto shown = Slots(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(SamePlace(shown[0].state, 300, 40, 1320, 990));
  EXPECT_TRUE(ScreenShows(960, 540, 0xFFFFFF, 8));

  // A slot that exists takes a photo again in place of the first; others are refused.
  EXPECT_TRUE(Add(Photo("高照片.png", 300, 990, Qt::green), 1));
  shown = Slots(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(SamePlace(shown[0].state, 810, 40, 300, 990));
  EXPECT_TRUE(ScreenShows(960, 540, 0x00FF00, 16));
  EXPECT_FALSE(Add(Photo("第二张.png", 80, 60, Qt::white), 2));
  EXPECT_FALSE(Add(folder_ + "没有.png", 1));
  const std::string broken = folder_ + "坏的.jpg";
  { std::ofstream(broken) << "not a picture"; }
  EXPECT_FALSE(Add(std::filesystem::u8path(broken), 1));
  // One photo: nothing opens in full.
  EXPECT_FALSE(show_->RequestFullPicture(1));
  EXPECT_FALSE(FullViewOpen());
  show_->CloseAllWindows();
  EXPECT_EQ(MainWindow(), 0u);
  EXPECT_FALSE(Add(Photo("晚了.png", 80, 60, Qt::white), 1));
}

TEST_F(PictureShowWindowsTest, InkOnTheFullViewIsBurntInAndClearingRestoresThePhoto) {
  ShowTwoWhitePhotos();
  EXPECT_FALSE(show_->RequestFullPicture(3));
  ASSERT_TRUE(show_->RequestFullPicture(1));
  ASSERT_TRUE(FullViewOpen());
  EXPECT_TRUE(ScreenShows(960, 540, 0xFFFFFF, 8));
  // A photo sent meanwhile goes into its slot behind the full view.
  ASSERT_TRUE(Add(Photo("第二张.png", 800, 600, Qt::green), 2));
  EXPECT_EQ(ChildrenOf(display_, MainWindow()).back().className, kFullClass);
  show_->SetPenColor(kBlueColorRef);
  Line(400, 900, 300);
  EXPECT_TRUE(ScreenShows(650, 300, 0x0000FF));
  SaveScreen("picture_show_blue_ink.png");
  show_->CloseFullPicture();
  EXPECT_FALSE(FullViewOpen());
  // The stroke is in the photo now: (400..900, 300) of the full view is (90..438, 371) in slot 1.
  EXPECT_TRUE(ScreenShows(260, 371, 0x0000FF, 60));
  EXPECT_TRUE(ScreenShows(260, 420, 0xFFFFFF, 16));
  SaveScreen("picture_show_burnt_in.png");

  ASSERT_TRUE(show_->RequestFullPicture(1));
  EXPECT_TRUE(ScreenShows(650, 300, 0x0000FF, 60));  // burnt into the photo
  for (int n = 0; n < 5; ++n) {
    Line(400, 900, 500 + 40 * n);
  }
  EXPECT_TRUE(ScreenShows(650, 660, 0xD81A55));  // the first colour of a new full view
  show_->ClearAnnotation();
  for (int y : {300, 500, 580, 660}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(ScreenShows(650, y, 0xFFFFFF, 8));
  }
  show_->CloseFullPicture();
  EXPECT_TRUE(ScreenShows(260, 371, 0xFFFFFF, 16));
}

TEST_F(PictureShowWindowsTest, TheTeachersClicksAreReported) {
  ShowTwoWhitePhotos();
  // A double-click on the second photo opens it in full.
  pointer_->MoveTo(1400, 500);
  pointer_->Press();
  pointer_->Release();
  pointer_->Press();
  pointer_->Release();
  ASSERT_TRUE(PollUntil([&] { return events_.Saw("opened 2"); }));
  ASSERT_TRUE(FullViewOpen());
  // A click of the local pen, in absolute pointer units.
  Click(960, 540);
  ASSERT_TRUE(PollUntil([&] { return events_.Saw("up 32768,32767"); }));
  EXPECT_TRUE(events_.Saw("down 32768,32767"));
  Click(1890, 1050);
  ASSERT_TRUE(PollUntil([&] { return events_.Saw("full closed"); }));
  EXPECT_TRUE(PollUntil([&] { return !FullViewOpen(); }));
  Click(1890, 1050);
  ASSERT_TRUE(PollUntil([&] { return events_.Saw("show closed"); }));
  EXPECT_TRUE(PollUntil([&] { return MainWindow() == 0u; }));
  EXPECT_EQ(events_.Events(),
            (std::vector<std::string>{"opened 2", "down 32768,32767", "up 32768,32767", "full closed", "show closed"}));
}

TEST_F(PictureShowWindowsTest, AMedalPlaysInTheCornerAndRestsOnItsLastFrame) {
  ShowTwoWhitePhotos();
  show_->SetMedal(1, 0);
  // Slot 1 lies at (20, 190), 920 wide: the frames take its top-right 40 x 40.
  EXPECT_TRUE(PollUntil([&] { return Near(ScreenAt(920, 200), 0x00F500, 0); }, std::chrono::seconds(20)));
  EXPECT_TRUE(Near(ScreenAt(20 + 460, 190 + 345), 0xFFFFFF, 8));
  EXPECT_TRUE(Near(ScreenAt(1880, 200), 0xFFFFFF, 8));  // slot 2 has none
}

}  // namespace
