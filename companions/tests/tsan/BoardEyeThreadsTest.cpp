// The board-eye facade under ThreadSanitizer: photos are corrected in a loop on one thread, as on
// the camera's capture thread, while another thread calibrates and reloads the corrector, which
// replaces it and loads and unloads the correction libraries.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"

TEST(BoardEyeThreadsTest, CorrectRunsWhileAnotherThreadCalibratesAndReloads) {
  const std::string folder = platform::KnownFolders::UserTemp();
  const std::wstring picture = CommonUtils::Utf8ToWide(folder + "/标定.jpg");
  QImage calibration(2592, 1944, QImage::Format_RGB888);
  calibration.fill(QColor(200, 180, 40));
  ASSERT_TRUE(calibration.save(QString::fromStdWString(picture), "JPEG"));

  BoardEyeCorrectUtils utils;
  // The camera's memory starts empty: the first calibration gives the first corrector.
  ASSERT_TRUE(utils.Calibrate(9, picture));

  std::atomic<bool> replacing{true};
  std::atomic<int> calibrations{0};
  std::thread other([&] {
    for (int round = 0; round < 3; ++round) {
      if (utils.Calibrate(9, picture)) ++calibrations;
      utils.ReloadCorrector();
    }
    replacing = false;
  });
  const std::vector<uint8_t> frame(2592 * 1944 * 3, 0x80);
  const std::wstring photo = CommonUtils::Utf8ToWide(folder + "/板书.png");
  int corrected = 0;
  while (replacing || corrected == 0) {
    if (utils.Correct(frame.data(), 2592, 1944, photo)) ++corrected;
  }
  other.join();
  EXPECT_EQ(3, calibrations.load());
  EXPECT_GT(corrected, 0);
}
