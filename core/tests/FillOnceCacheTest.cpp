#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/utils/FillOnceCache.h"

namespace {

// Longer than a string keeps inside itself: the value lives on the heap.
const char* const kCachedFolder = "/home/老师/.config/课堂/缓存的文件夹";

FillOnceCache<std::string>& LateCache() {
  static FillOnceCache<std::string> cache;
  return cache;
}

std::string CountedFill(int& fills, std::string value) {
  ++fills;
  return value;
}

TEST(FillOnceCacheTest, AnEmptyValueIsFilledAgainAndAFilledOneIsKept) {
  static FillOnceCache<std::string> cache;
  int fills = 0;
  EXPECT_EQ(cache.Get([&] { return CountedFill(fills, ""); }), "");
  EXPECT_EQ(cache.Get([&] { return CountedFill(fills, kCachedFolder); }), kCachedFolder);
  EXPECT_EQ(cache.Get([&] { return CountedFill(fills, "another"); }), kCachedFolder);
  EXPECT_EQ(fills, 2);
}

// A worker thread may ask after exit has destroyed the statics made before it: here an exit
// handler registered before the cache was made runs after that point.
TEST(FillOnceCacheTest, AValueAskedWhileExitDestroysTheStaticsIsStillThere) {
  static_assert(std::is_trivially_destructible<FillOnceCache<std::string>>::value,
                "exit must have nothing to destroy");
  EXPECT_EXIT(
      {
        std::atexit([] {
          const std::string value = LateCache().Get([] { return std::string("refilled"); });
          std::_Exit(value == kCachedFolder ? 0 : 3);
        });
        LateCache().Get([] { return std::string(kCachedFolder); });
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
