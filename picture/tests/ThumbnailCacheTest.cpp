#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "picture/decoding/ThumbnailCache.h"
#include "picture/image/tests/ExifSamples.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"

namespace {

class ThumbnailCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  std::wstring PathOf(const QString& name) const { return (folder_.path() + "/" + name).toStdWString(); }

  // The sample photo (24 x 16, a dark block in its top-left corner) under `name`.
  std::wstring CopySample(const std::string& sample, const QString& name) const {
    const QString path = folder_.path() + "/" + name;
    EXPECT_TRUE(QFile::copy(QString::fromStdString(corvane::test::ExifSamplePath(sample)), path));
    return path.toStdWString();
  }

  static bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }

  QTemporaryDir folder_;
  ThumbnailCache cache_;
};

TEST_F(ThumbnailCacheTest, ALargePhotoCoversTheBoxKeepingItsAspect) {
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(QColor(30, 120, 200));
  ASSERT_TRUE(photo.save(QString::fromStdWString(PathOf(QStringLiteral("课堂照片.jpg"))), "JPG"));
  EXPECT_EQ(cache_.Get(PathOf(QStringLiteral("课堂照片.jpg")), 0).size(), QSize(174, 130));
}

TEST_F(ThumbnailCacheTest, TurnsByTheFilesOrientationAndThenByTheItemsAngle) {
  const std::wstring path = CopySample(corvane::test::OrientationSampleName(6, true), QStringLiteral("竖拍.jpg"));
  const QImage upright = cache_.Get(path, 0);
  ASSERT_EQ(upright.size(), QSize(116, 174));
  EXPECT_TRUE(Dark(upright, upright.width() - 2, 1)) << "the top-left block turns to the top right";
  EXPECT_FALSE(Dark(upright, 1, 1));
  const QImage turned = cache_.Get(path, 270);
  ASSERT_EQ(turned.size(), QSize(174, 116));
  EXPECT_TRUE(Dark(turned, 1, 1));
}

// The phone may send any number of pictures while it stays: the thumbnails kept are bounded in
// number and in bytes, the least recently used going first, and one dropped is made again.
TEST_F(ThumbnailCacheTest, ThumbnailsKeptAreBoundedAndTheLeastRecentlyUsedGoesFirst) {
  QImage photo(400, 300, QImage::Format_RGB32);
  photo.fill(QColor(30, 120, 200));
  std::vector<std::wstring> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(PathOf(QStringLiteral("照片%1.png").arg(i)));
    ASSERT_TRUE(photo.save(QString::fromStdWString(paths.back()), "PNG"));
  }
  const int64_t one = cache_.Get(paths[0], 0).sizeInBytes();
  struct Case {
    const char* name;
    std::size_t most;
    int64_t bytes;
  };
  const Case cases[] = {{"bounded in number", 3, one * 100}, {"bounded in bytes", 100, one * 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailCache cache(c.most, c.bytes);
    for (int i = 0; i < 3; ++i) {
      cache.Load(paths[i]);
    }
    ASSERT_TRUE(cache.Find(paths[0], 0));  // used lately: the second is now the least recently used
    cache.Load(paths[3]);
    EXPECT_TRUE(cache.Find(paths[0], 0));
    EXPECT_FALSE(cache.Find(paths[1], 0)) << "the least recently used one stays";
    EXPECT_TRUE(cache.Find(paths[2], 0));
    EXPECT_TRUE(cache.Find(paths[3], 0));
    EXPECT_EQ(cache.Get(paths[1], 0).size(), QSize(174, 130)) << "a dropped thumbnail is not made again";
  }
}

TEST_F(ThumbnailCacheTest, AnUnreadableFileKeepsANullThumbnail) {
  QFile file(QString::fromStdWString(PathOf(QStringLiteral("坏照片.jpg"))));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xFF\xD8\xFF\xC0 not a photo");
  file.close();
  EXPECT_TRUE(cache_.Get(PathOf(QStringLiteral("坏照片.jpg")), 90).isNull());
  EXPECT_TRUE(cache_.Get(PathOf(QStringLiteral("没有.jpg")), 0).isNull());
}

TEST_F(ThumbnailCacheTest, KeepsEachFileUntilThePhoneIsGone) {
  const std::wstring path = CopySample("plain.jpg", QStringLiteral("照片.jpg"));
  ThumbnailCache* cache = Singleton<ThumbnailCache>::Instance();
  cache->Load(path);
  ASSERT_EQ(cache->Get(path, 0).size(), QSize(174, 116));
  QImage other(300, 300, QImage::Format_RGB32);
  other.fill(Qt::white);
  ASSERT_TRUE(other.save(QString::fromStdWString(path), "JPG"));
  EXPECT_EQ(cache->Get(path, 0).size(), QSize(174, 116)) << "a file is read once";
  PictureViewerProtocolHandler().OnPhoneGone();
  EXPECT_EQ(cache->Get(path, 0).size(), QSize(174, 174));
}

}  // namespace
