// The AirPlay receiver's fixed tables: the audio format bitmask, the decoder configurations, the
// library's log levels, the published TXT items and the server configuration.
#include <glog/logging.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/airplay/AirPlayLog.h"
#include "media/airplay/AirPlayServerConfigMaker.h"
#include "media/airplay/AirPlayServiceRecord.h"
#include "media/airplay/AudioFormatBitmask.h"

namespace {

using airplay::AudioFormatBitmask;

TEST(AirPlayTablesTest, FormatBitmaskGivesRateChannelsBitsAndCodec) {
  struct Case {
    int mask;
    int rate;
    int channels;
    int bits;
    AudioFormatBitmask::Kind kind;
  };
  const Case cases[] = {
      {0x40000, 44100, 2, 16, AudioFormatBitmask::kAlac},
      {0x1000000, 44100, 2, 16, AudioFormatBitmask::kAacEld},
      {0x800, 44100, 2, 16, AudioFormatBitmask::kPcm},
      {0x400000, 44100, 2, 16, AudioFormatBitmask::kAac},
      {0x4, 8000, 1, 16, AudioFormatBitmask::kPcm},
      {0x2000000, 48000, 2, 16, AudioFormatBitmask::kAacEld},
      {0x200000, 48000, 2, 24, AudioFormatBitmask::kAlac},
      {0x0, 0, 0, 16, AudioFormatBitmask::kAacEld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(c.rate, AudioFormatBitmask::SampleRate(c.mask));
    EXPECT_EQ(c.channels, AudioFormatBitmask::Channels(c.mask));
    EXPECT_EQ(c.bits, AudioFormatBitmask::BitsPerSample(c.mask));
    EXPECT_EQ(c.kind, AudioFormatBitmask::CodecKind(c.mask));
  }
}

TEST(AirPlayTablesTest, AlacConfigurationCarriesTheStreamBigEndian) {
  std::vector<uint8_t> config = AudioFormatBitmask::AlacConfig(4096, 16, 2, 44100);
  ASSERT_EQ(36u, config.size());
  // Last word: 44100 = 0x0000AC44.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0xAC, 0x44}), std::vector<uint8_t>(config.end() - 4, config.end()));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x10, 0x00}), std::vector<uint8_t>(config.begin() + 12, config.begin() + 16));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 36, 'a', 'l', 'a', 'c'}), std::vector<uint8_t>(config.begin(), config.begin() + 8));
  EXPECT_EQ((std::vector<uint8_t>{0, 16, 40, 10, 14, 2, 0, 255}), std::vector<uint8_t>(config.begin() + 16, config.begin() + 24));
  EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(config.begin() + 24, config.begin() + 32));
}

TEST(AirPlayTablesTest, AacConfigurations) {
  struct Case {
    const char* name;
    std::vector<uint8_t> got;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"ELD 44.1 kHz stereo", AudioFormatBitmask::AacEldConfig(44100, 2), {0xF8, 0xE8, 0x50, 0x00}},
      {"ELD 48 kHz mono", AudioFormatBitmask::AacEldConfig(48000, 1), {0xF8, 0xE6, 0x30, 0x00}},
      {"LC 44.1 kHz stereo", AudioFormatBitmask::AacLcConfig(44100, 2), {0x12, 0x10}},
      {"LC 48 kHz stereo", AudioFormatBitmask::AacLcConfig(48000, 2), {0x11, 0x90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.got);
  }
  EXPECT_EQ(0, AudioFormatBitmask::SampleRateIndex(96000));
  EXPECT_EQ(12, AudioFormatBitmask::SampleRateIndex(7350));
  EXPECT_EQ(0, AudioFormatBitmask::SampleRateIndex(44000));
  EXPECT_EQ(13, AudioFormatBitmask::SampleRateIndex(0));
}

TEST(AirPlayTablesTest, LibraryLevelsMapToSeveritiesThatNeverEndTheProgram) {
  const int expected[] = {-1, google::GLOG_INFO, google::GLOG_INFO, google::GLOG_WARNING, google::GLOG_ERROR,
                          google::GLOG_ERROR, google::GLOG_ERROR, -1, -1};
  for (unsigned level = 0; level < 9; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(expected[level], airplay::AirPlayLogSeverity(level));
  }
  airplay_print_log(5, "level five goes on");
  airplay_print_log(6, "level six goes on");
  airplay_print_log(3, nullptr);
}

TEST(AirPlayTablesTest, TxtItemsBecomeAStyledObjectInKeyOrder) {
  const AirPlayTxtItem reversed[] = {{"srcvers", "220.68"}, {"deviceid", "5C:F6:EE:79:2C:DF"}};
  EXPECT_EQ("{\n   \"deviceid\" : \"5C:F6:EE:79:2C:DF\",\n   \"srcvers\" : \"220.68\"\n}\n",
            AirPlayServiceRecord::TxtText(reversed, 2));
  EXPECT_EQ("null\n", AirPlayServiceRecord::TxtText(nullptr, 0));
  const AirPlayTxtItem quoted[] = {{"pk", "a\"b"}};
  EXPECT_EQ("{\n   \"pk\" : \"a\\\"b\"\n}\n", AirPlayServiceRecord::TxtText(quoted, 1));
}

TEST(AirPlayTablesTest, ServerConfigurationIsTheSameOnEveryStart) {
  const std::array<uint8_t, 6> id = {0x5C, 0xF6, 0xEE, 0x79, 0x2C, 0xDF};
  EXPECT_EQ(id, AirPlayServerConfigMaker::DeviceId());
  const std::array<uint8_t, 256>& edid = AirPlayServerConfigMaker::Edid();
  EXPECT_EQ((std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}),
            std::vector<uint8_t>(edid.begin(), edid.begin() + 8));
  EXPECT_EQ("BENQ E2400HD", std::string(edid.begin() + 95, edid.begin() + 107));
  EXPECT_EQ(0x02, edid[128]);  // CEA-861 extension
  EXPECT_EQ(0x44, edid[255]);
  const AirPlayServerConfig first = AirPlayServerConfigMaker::MakeAirPlayServerConfig();
  const AirPlayServerConfig second = AirPlayServerConfigMaker::MakeAirPlayServerConfig();
  EXPECT_EQ(first.device_name, second.device_name);
  EXPECT_EQ(36u, std::string(first.device_uuid).size());
  EXPECT_EQ(0, std::string(first.device_name).rfind("Corvane_", 0));
  EXPECT_EQ(0, first.reserved[0] | first.reserved[1]);
}

}  // namespace
