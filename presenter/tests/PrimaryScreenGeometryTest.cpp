#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <thread>

#include "presenter/slideshow/PrimaryScreenGeometry.h"
#include "tests/support/OffscreenApp.h"

namespace {

TEST(PrimaryScreenGeometry, UnknownUntilReadOnTheGuiThread) {
  corvane::test::OffscreenApp();
  PrimaryScreenGeometry geometry;
  EXPECT_TRUE(geometry.Get().isEmpty());

  geometry.Watch();
  const QRect expected = QGuiApplication::primaryScreen()->geometry();
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(geometry.Get(), expected);

  // A worker thread reads the cached value without the toolkit.
  QRect seen;
  std::thread worker([&] { seen = geometry.Get(); });
  worker.join();
  EXPECT_EQ(seen, expected);
}

TEST(PrimaryScreenGeometry, WatchingTwiceKeepsOneValue) {
  corvane::test::OffscreenApp();
  PrimaryScreenGeometry geometry;
  geometry.Watch();
  geometry.Watch();
  EXPECT_EQ(geometry.Get(), QGuiApplication::primaryScreen()->geometry());
}

}  // namespace
