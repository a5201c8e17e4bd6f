#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/gui/WindowUtils.h"
#include "platform/text/TextCodec.h"
#include "tests/support/OffscreenApp.h"

namespace {

TEST(WindowUtilsTest, ModuleDirectoryIsTheExecutablesFolderOnEveryThread) {
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  const std::wstring expected = platform::TextCodec::PathToWide(exe.parent_path());
  const std::wstring first = GetModuleDirectory();
  EXPECT_EQ(first, expected);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.back(), L'/');

  std::wstring second;
  std::thread([&] { second = GetModuleDirectory(); }).join();
  EXPECT_EQ(second, first);
}

// Counts the restacking requests a widget makes (QWidget::raise sends one to itself).
class RaiseCounter : public QObject {
 public:
  int raises = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raises;
    return false;
  }
};

// Two top-level widgets of which one is the active window, on Qt's offscreen platform: Qt's xcb
// platform cannot start under the sanitizer's strict string checks (libxkbcommon hands strndup
// buffers without a terminating zero).
class RaiseIfActiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    for (std::unique_ptr<QWidget>& widget : widgets_) {
      widget = std::make_unique<QWidget>();
    }
    QApplication::setActiveWindow(widgets_[0].get());
    ASSERT_TRUE(widgets_[0]->isActiveWindow());
    ASSERT_FALSE(widgets_[1]->isActiveWindow());
  }

  std::unique_ptr<QWidget> widgets_[2];  // the first one is active
};

TEST_F(RaiseIfActiveTest, RaisesTheActiveWindowOnly) {
  struct Case {
    const char* what;
    QWidget* widget;
    int raises;
  } cases[] = {{"the active window", widgets_[0].get(), 1}, {"another window", widgets_[1].get(), 0},
               {"no widget", nullptr, 0}};
  for (const Case& c : cases) {
    RaiseCounter counter;
    for (std::unique_ptr<QWidget>& widget : widgets_) widget->installEventFilter(&counter);
    RaiseIfActive(c.widget);
    EXPECT_EQ(counter.raises, c.raises) << c.what;
  }
}

}  // namespace
