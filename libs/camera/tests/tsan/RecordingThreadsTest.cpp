#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "libs/camera/capture/CaptureStream.h"
#include "libs/camera/recording/Recording.h"
#include "libs/camera/sim/SimStream.h"
#include "libs/camera/sim/SimTone.h"

namespace {

std::atomic<int> recordCalls{0};

void CountRecord(uint8_t*, int32_t, const FrameInfo*) { ++recordCalls; }

// The streaming thread writes the record stream and the sound thread the tone into the same file
// while the host switches the recording to new files.
TEST(RecordingThreadsTest, TheHostSwitchesFilesWhileVideoAndSoundAreWritten) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "录像线程测试";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  RecordSettings settings{};
  settings.withAudio = 1;
  std::strcpy(settings.path, folder.c_str());
  std::strcpy(settings.namePrefix, "第一节");
  auto callbacks = std::make_shared<StreamCallbacks>();
  ASSERT_TRUE(callbacks->Add(CountRecord));
  const CameraBackend::VideoFormat format{320, 240, 16, 2, {100000}};
  uint16_t error = 0;
  std::shared_ptr<Recording> recording =
      Recording::Start(settings, 0, {320, 240, 0, 100000}, std::make_unique<SimTone>(), callbacks, error);
  ASSERT_NE(recording, nullptr) << error;
  auto present = std::make_shared<std::atomic<bool>>(true);
  auto capture = CaptureStream::Start(
      std::make_unique<SimStream>(format, std::chrono::milliseconds(2), present), format, true, false,
      std::make_shared<StreamCallbacks>(),
      [recording](uint8_t* data, std::size_t length, const FrameInfo& info) { recording->Write(data, length, info); });
  ASSERT_NE(capture, nullptr);
  for (int file = 1; file < 5; ++file) {
    const int before = recordCalls.load();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recordCalls.load() < before + 10 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(recordCalls.load(), before + 10) << "the streaming thread writes the record stream";
    // The time stamp has milliseconds: one apart, each file has its own name.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(recording->NextFile(error)) << error;
  }
  capture.reset();
  recording.reset();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_GT(entry.file_size(), 0u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 5);
  std::filesystem::remove_all(folder);
}

}  // namespace
