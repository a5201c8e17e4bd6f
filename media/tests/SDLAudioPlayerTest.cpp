#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/SDLAudioPlayer.h"
#include "tests/support/TestRoot.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr size_t kSecondBytes = kRate * kChannels * sizeof(int16_t);

// `seconds` of a stereo sine at `hertz` with peak `amplitude`, as bytes.
std::vector<uint8_t> Sine(double hertz, double seconds, int amplitude = 16000) {
  const size_t frames = static_cast<size_t>(seconds * kRate);
  std::vector<int16_t> samples(frames * kChannels);
  for (size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / kRate)));
    samples[2 * i] = value;
    samples[2 * i + 1] = value;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  return std::vector<uint8_t>(bytes, bytes + samples.size() * sizeof(int16_t));
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Sound goes to a file through SDL's disk driver: no sound card needed, and the test hears it.
class SDLAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = corvane::test::TestRoot() + "/sound.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

  // Plays the bytes through the player until they have all been pulled, then closes it.
  void PlayAndClose(SDLAudioPlayer& player, const std::vector<uint8_t>& pcm) {
    ASSERT_TRUE(player.PushPCM(pcm.data(), pcm.size()));
    ASSERT_TRUE(WaitFor([&] { return player.QueuedBytes() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last buffer reaches the file
    player.Close();
  }

  std::vector<int16_t> Heard() const {
    std::ifstream file(output_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
  }

  std::string output_;
};

TEST_F(SDLAudioPlayerTest, AOneKilohertzSineComesOutAtOneKilohertzAndHalfItsAmplitude) {
  SDLAudioPlayer player;
  ASSERT_TRUE(player.Open(16, kChannels, kRate));
  ASSERT_TRUE(player.Resume());
  PlayAndClose(player, Sine(1000, 1.0));

  const std::vector<int16_t> heard = Heard();
  std::vector<int16_t> left;
  for (size_t i = 0; i + 1 < heard.size(); i += 2) left.push_back(heard[i]);
  const auto first = std::find_if(left.begin(), left.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, left.end()) << "nothing was heard";
  const auto last = std::find_if(left.rbegin(), left.rend(), [](int16_t s) { return s != 0; }).base();
  const double seconds = static_cast<double>(last - first) / kRate;
  EXPECT_NEAR(seconds, 1.0, 0.01);
  int crossings = 0;
  int peak = 0;
  for (auto it = first; it + 1 < last; ++it) {
    crossings += (*it < 0) != (*(it + 1) < 0) ? 1 : 0;
    peak = std::max(peak, std::abs(static_cast<int>(*it)));
  }
  EXPECT_NEAR(crossings / 2.0 / seconds, 1000.0, 10.0);
  EXPECT_NEAR(peak, 8000, 100) << "the default volume is one half";
}

TEST_F(SDLAudioPlayerTest, VolumeZeroGivesSilence) {
  SDLAudioPlayer player;
  player.SetVolume(0.0f);
  ASSERT_TRUE(player.Open(16, kChannels, kRate));
  ASSERT_TRUE(player.Resume());
  PlayAndClose(player, Sine(1000, 0.3));
  const std::vector<int16_t> heard = Heard();
  ASSERT_GT(heard.size(), kSecondBytes / 4 / sizeof(int16_t)) << "the device ran";
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SDLAudioPlayerTest, TheOtherPlayerCannotTakeOrStopTheDevice) {
  SDLAudioPlayer first;
  SDLAudioPlayer second;
  ASSERT_TRUE(first.Open(16, kChannels, kRate));
  ASSERT_TRUE(first.Resume());
  const std::vector<uint8_t> sound = Sine(1000, 1.5);
  first.PushPCM(sound.data(), sound.size());

  EXPECT_FALSE(second.Open(16, kChannels, kRate));
  EXPECT_FALSE(second.Resume());
  const std::vector<uint8_t> more = Sine(500, 10.0);
  second.PushPCM(more.data(), more.size());
  EXPECT_LE(second.QueuedBytes(), SDLAudioPlayer::kQueueSeconds * kSecondBytes) << "its queue stays capped";
  second.Close();

  const size_t queued = first.QueuedBytes();
  EXPECT_TRUE(WaitFor([&] { return first.QueuedBytes() < queued; })) << "the first player's sound goes on";
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  first.Close();
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
  EXPECT_TRUE(second.Open(16, kChannels, kRate)) << "free again once its holder closed it";
  second.Close();
}

TEST_F(SDLAudioPlayerTest, OpeningTwiceKeepsTheDeviceAndEmptiesTheQueue) {
  SDLAudioPlayer player;
  ASSERT_TRUE(player.Open(16, kChannels, kRate));
  const std::vector<uint8_t> sound = Sine(1000, 0.5);
  player.PushPCM(sound.data(), sound.size());
  EXPECT_TRUE(player.Open(16, kChannels, kRate));
  EXPECT_EQ(player.QueuedBytes(), 0u);
  player.Close();
}

TEST_F(SDLAudioPlayerTest, ResumeNeedsAnOpenDevice) {
  SDLAudioPlayer player;
  EXPECT_FALSE(player.Resume());
  ASSERT_TRUE(player.Open(16, kChannels, kRate));
  EXPECT_TRUE(player.Resume());
  EXPECT_TRUE(player.Resume()) << "playing stays playing";
  player.Close();
  EXPECT_FALSE(player.Resume());
}

TEST_F(SDLAudioPlayerTest, UnusableFormatsAreRefused) {
  SDLAudioPlayer player;
  EXPECT_FALSE(player.Open(16, 0, kRate));
  EXPECT_FALSE(player.Open(16, kChannels, 0));
  EXPECT_FALSE(player.Open(16, -2, -44100));
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
}

TEST_F(SDLAudioPlayerTest, ANewerSecondOfSoundPushesOutTheOldest) {
  SDLAudioPlayer player;
  ASSERT_TRUE(player.Open(16, kChannels, kRate));  // paused: nothing is pulled
  const std::vector<uint8_t> sound = Sine(1000, 5.0);
  for (size_t at = 0; at < sound.size(); at += 4096) {
    player.PushPCM(sound.data() + at, std::min<size_t>(4096, sound.size() - at));
  }
  EXPECT_EQ(player.QueuedBytes(), SDLAudioPlayer::kQueueSeconds * kSecondBytes);
  player.Close();
  EXPECT_EQ(player.QueuedBytes(), 0u);
}

// The dummy driver pulls as fast as a card would, without a file.
TEST_F(SDLAudioPlayerTest, CloseWhileTheCallbackRunsReturnsFiftyTimesInARow) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDLAudioPlayer player;
  const std::vector<uint8_t> sound = Sine(1000, 0.5);
  for (int round = 0; round < 50; ++round) {
    ASSERT_TRUE(player.Open(16, kChannels, kRate)) << round;
    ASSERT_TRUE(player.Resume());
    player.PushPCM(sound.data(), sound.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto closed = std::async(std::launch::async, [&] { player.Close(); });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "round " << round;
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
  }
}

// SDL takes SIGTERM for itself unless told not to; a program playing sound must still end on it.
TEST_F(SDLAudioPlayerTest, AProgramPlayingSoundStillEndsOnSigterm) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SDLAudioPlayer player;
    const bool playing = player.Open(16, kChannels, kRate) && player.Resume();
    const char state = playing ? '1' : '0';
    (void)!::write(ready[1], &state, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(state, '1');
  ::kill(child, SIGTERM);
  int status = 0;
  const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(10));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ended) << "the program outlived SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

}  // namespace
