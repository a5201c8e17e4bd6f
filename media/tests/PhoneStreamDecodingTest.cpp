#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/FrameScaler.h"
#include "media/PcmResampler.h"
#include "media/StreamDecoder.h"
#include "media/StreamRouter.h"
#include "media/X264Stream.h"

namespace {

TEST(StreamRouterTest, StartCodeUnitsAreVideoOthersAudioEmptyDropped) {
  using Route = StreamRouter::Route;
  const struct {
    const char* name;
    std::vector<uint8_t> unit;
    Route route;
  } cases[] = {
      {"SPS after a 4-byte start code", {0x00, 0x00, 0x00, 0x01, 0x67, 0x42}, Route::kVideo},
      {"bare start code", {0x00, 0x00, 0x00, 0x01}, Route::kVideo},
      {"ADTS header", {0xFF, 0xF1, 0x50, 0x80}, Route::kAudio},
      {"3-byte start code", {0x00, 0x00, 0x01, 0x67}, Route::kAudio},
      {"shorter than a start code", {0x00, 0x00, 0x00}, Route::kAudio},
      {"one byte", {0x42}, Route::kAudio},
      {"empty", {}, Route::kDrop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreamRouter::Of(c.unit), c.route) << c.name;
  }
}

// Access units of a small moving picture, each unit one whole picture with its start codes.
std::vector<std::vector<uint8_t>> EncodedPictures(int count) {
  X264Stream stream;
  EXPECT_TRUE(stream.Open({2000, 2000, 2000}));
  std::vector<std::vector<uint8_t>> units;
  std::vector<uint8_t> picture(FrameScaler::kPictureBytes, 128);
  for (int n = 0; n < count; ++n) {
    std::memset(picture.data(), 16 + 8 * n, FrameScaler::kLumaBytes);
    std::vector<uint8_t> unit;
    stream.Encode(FrameScaler::InputOf(picture.data()), n == 0, [&](const uint8_t* nal, int length) {
      unit.insert(unit.end(), nal, nal + length);
      return true;
    });
    if (!unit.empty()) {
      units.push_back(std::move(unit));
    }
  }
  return units;
}

TEST(StreamDecoderTest, EachPictureLeavesBeforeTheNextUnitIsHandedIn) {
  const auto units = EncodedPictures(12);
  ASSERT_EQ(units.size(), 12u);
  StreamDecoder decoder(AV_CODEC_ID_H264);
  ASSERT_TRUE(decoder.Open());
  for (size_t k = 0; k < units.size(); ++k) {
    int pictures = 0;
    EXPECT_TRUE(decoder.Decode(units[k].data(), units[k].size(), [&](StreamDecoder::Frame frame) {
      EXPECT_EQ(frame->width, X264Stream::kWidth);
      EXPECT_EQ(frame->height, X264Stream::kHeight);
      ++pictures;
    }));
    EXPECT_EQ(pictures, 1) << "unit " << k;
  }
}

TEST(StreamDecoderTest, BadUnitsAreDroppedAndTheNextGoodUnitDecodes) {
  const auto units = EncodedPictures(4);
  ASSERT_EQ(units.size(), 4u);
  std::vector<uint8_t> truncated(units[2].begin(), units[2].begin() + units[2].size() / 3);
  const struct {
    const char* name;
    std::vector<uint8_t> unit;
  } bad[] = {
      {"garbage after a start code", {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x13, 0x37}},
      {"random bytes", {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02}},
      {"truncated picture", truncated},
  };
  StreamDecoder decoder(AV_CODEC_ID_H264);
  ASSERT_TRUE(decoder.Open());
  int pictures = 0;
  const auto count = [&](StreamDecoder::Frame) { ++pictures; };
  ASSERT_TRUE(decoder.Decode(units[0].data(), units[0].size(), count));
  for (const auto& b : bad) {
    decoder.Decode(b.unit.data(), b.unit.size(), count);
  }
  pictures = 0;
  decoder.Decode(units[0].data(), units[0].size(), count);
  EXPECT_EQ(pictures, 1) << "a key frame after the bad units";
}

TEST(StreamDecoderTest, ParameterSetsAloneAreNoRefusalAndEmptyUnitsAreNotDecoded) {
  const auto units = EncodedPictures(1);
  ASSERT_EQ(units.size(), 1u);
  const std::vector<uint8_t>& key = units[0];
  // The key picture's leading NAL units up to the first slice: SPS, PPS and SEI.
  size_t slice = 0;
  for (size_t i = 0; i + 4 < key.size(); ++i) {
    if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && (key[i + 3] & 0x1F) == 5) {
      slice = i > 0 && key[i - 1] == 0 ? i - 1 : i;
      break;
    }
  }
  ASSERT_GT(slice, 0u);
  StreamDecoder decoder(AV_CODEC_ID_H264);
  ASSERT_TRUE(decoder.Open());
  int pictures = 0;
  const auto count = [&](StreamDecoder::Frame) { ++pictures; };
  EXPECT_TRUE(decoder.Decode(key.data(), slice, count));
  EXPECT_FALSE(decoder.Decode(key.data(), 0, count));
  EXPECT_TRUE(decoder.Decode(key.data() + slice, key.size() - slice, count));
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(decoder.Refused(), 0u);
}

struct FreeFrame {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

std::unique_ptr<AVFrame, FreeFrame> FloatFrame(int channels, int rate, const std::vector<float>& samples) {
  std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = rate;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->nb_samples = static_cast<int>(samples.size());
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  for (int c = 0; c < channels; ++c) {
    std::memcpy(frame->extended_data[c], samples.data(), samples.size() * sizeof(float));
  }
  return frame;
}

TEST(PcmResamplerTest, StereoAt44100KeepsItsSamplesAndClipsOutOfRangeValues) {
  const std::vector<float> samples = {0.0f, 0.5f, 1.5f, -2.0f};
  const auto frame = FloatFrame(2, 44100, samples);
  PcmResampler resampler;
  std::vector<uint8_t> pcm;
  ASSERT_TRUE(resampler.Convert(*frame, pcm));
  ASSERT_EQ(pcm.size(), samples.size() * 2 * sizeof(int16_t));
  std::vector<int16_t> out(pcm.size() / 2);
  std::memcpy(out.data(), pcm.data(), pcm.size());
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[2], 16384, 1);
  EXPECT_EQ(out[4], 32767);
  EXPECT_LE(out[6], -32767);
  EXPECT_EQ(out[4], out[5]);
  EXPECT_EQ(out[6], out[7]);
}

TEST(PcmResamplerTest, MonoAndOtherRatesBecomeStereoAt44100OfTheSameLength) {
  const struct {
    int channels;
    int rate;
  } cases[] = {{1, 48000}, {1, 44100}, {2, 48000}, {2, 22050}};
  for (const auto& c : cases) {
    PcmResampler resampler;
    size_t outSamples = 0;
    const int frames = 20;
    const int perFrame = 1024;
    for (int f = 0; f < frames; ++f) {
      std::vector<float> tone(perFrame);
      for (int i = 0; i < perFrame; ++i) {
        tone[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * (f * perFrame + i) / c.rate);
      }
      std::vector<uint8_t> pcm;
      ASSERT_TRUE(resampler.Convert(*FloatFrame(c.channels, c.rate, tone), pcm));
      outSamples += pcm.size() / (2 * sizeof(int16_t));
    }
    const double expected = static_cast<double>(frames) * perFrame * 44100 / c.rate;
    EXPECT_NEAR(static_cast<double>(outSamples), expected, 64) << c.channels << " ch at " << c.rate;
  }
}

}  // namespace
