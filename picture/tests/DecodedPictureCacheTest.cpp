#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "picture/decoding/DecodedPictureCache.h"

namespace {

DecodedPictureCache::Key KeyOf(const std::wstring& path, off_t size = 100, int64_t modified = 1) {
  return DecodedPictureCache::Key{path, 1, 2, size, modified, modified, PictureFit::Kind::kPhoto};
}

QImage PictureOf(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  return picture;
}

TEST(DecodedPictureCacheTest, AFileIsFoundAgainOnlyUnchangedAndAsTheSameKind) {
  DecodedPictureCache cache;
  cache.Store(KeyOf(L"照片.jpg"), {PictureOf(40, 30), ""});
  cache.Store(KeyOf(L"坏.jpg"), {QImage(), "picture of 1000000x18 refused"});
  ASSERT_TRUE(cache.Find(KeyOf(L"照片.jpg")));
  EXPECT_EQ(cache.Find(KeyOf(L"照片.jpg"))->picture.size(), QSize(40, 30));
  EXPECT_EQ(cache.Find(KeyOf(L"坏.jpg"))->refusal, "picture of 1000000x18 refused");
  EXPECT_FALSE(cache.Find(KeyOf(L"照片.jpg", 101)));
  EXPECT_FALSE(cache.Find(KeyOf(L"照片.jpg", 100, 2)));
  DecodedPictureCache::Key thumbnail = KeyOf(L"照片.jpg");
  thumbnail.kind = PictureFit::Kind::kThumbnail;
  EXPECT_FALSE(cache.Find(thumbnail));
}

TEST(DecodedPictureCacheTest, TheLeastRecentlyUsedGoFirstBeyondItsBounds) {
  DecodedPictureCache cache;
  // Each just over a quarter of the bytes the cache keeps.
  const int side = 2900;
  for (const wchar_t* name : {L"一", L"二", L"三"}) {
    cache.Store(KeyOf(name), {PictureOf(side, side), ""});
  }
  ASSERT_TRUE(cache.Find(KeyOf(L"一")));
  cache.Store(KeyOf(L"四"), {PictureOf(side, side), ""});
  EXPECT_TRUE(cache.Find(KeyOf(L"一")));
  EXPECT_FALSE(cache.Find(KeyOf(L"二")));
  for (std::size_t i = 0; i < DecodedPictureCache::kMaxEntries; ++i) {
    cache.Store(KeyOf(L"拒绝" + std::to_wstring(i)), {QImage(), "refused"});
  }
  EXPECT_FALSE(cache.Find(KeyOf(L"一")));
  EXPECT_TRUE(cache.Find(KeyOf(L"拒绝0")));
}

}  // namespace
