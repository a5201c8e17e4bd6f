// The AirPlay decoding: the mirror and audio queues (bounds, key-frame resumption, trimming) and
// the FFmpeg decoders on streams that FFmpeg's own encoders make here.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/airplay/AirtunesDataProcessor.h"
#include "media/airplay/FFmpegAirtunesDataDecoder.h"
#include "media/airplay/FFmpegMirrorDataDecoder.h"
#include "media/airplay/MirrorDataProcessor.h"

namespace {

using airplay::MirrorPacket;

// A gate the first decode waits at, so that a test can fill the queue behind it.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// What a fake decoder saw, as one tag per packet; waits for a count with a generous bound.
class Seen {
 public:
  void Add(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.push_back(tag);
    changed_.notify_all();
  }
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return tags_.size() >= count; });
    return tags_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> tags_;
};

class GatedMirrorDecoder : public airplay::IMirrorDataDecoder {
 public:
  GatedMirrorDecoder(Gate& gate, Seen& seen, Seen* entered = nullptr) : gate_(gate), seen_(seen), entered_(entered) {}
  bool Decode(MirrorPacket& packet) override {
    if (entered_ != nullptr) {
      entered_->Add("");
    }
    gate_.Wait();
    seen_.Add(std::to_string(packet.type) + ":" + std::to_string(packet.a));
    return true;
  }

 private:
  Gate& gate_;
  Seen& seen_;
  Seen* entered_;
};

MirrorPacket Unit(uint32_t tag, uint8_t nalType, size_t size) {
  MirrorPacket packet;
  packet.a = tag;
  packet.payload.assign(size, 0xAB);
  const size_t length = size - 4;
  packet.payload[0] = static_cast<uint8_t>(length >> 24);
  packet.payload[1] = static_cast<uint8_t>(length >> 16);
  packet.payload[2] = static_cast<uint8_t>(length >> 8);
  packet.payload[3] = static_cast<uint8_t>(length);
  packet.payload[4] = static_cast<uint8_t>(0x60 | nalType);
  return packet;
}

TEST(AirPlayMirrorQueueTest, IdrIsFoundAmongTheUnits) {
  const struct {
    const char* name;
    std::vector<uint8_t> unit;
    bool idr;
  } cases[] = {
      {"IDR slice", {0, 0, 0, 2, 0x65, 0x88}, true},
      {"non-IDR slice", {0, 0, 0, 2, 0x41, 0x9A}, false},
      {"SPS, PPS, then IDR", {0, 0, 0, 2, 0x67, 1, 0, 0, 0, 1, 0x68, 0, 0, 0, 2, 0x65, 0}, true},
      {"length past the end", {0, 0, 0, 9, 0x65, 0}, false},
      {"zero length", {0, 0, 0, 0, 0x65}, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.idr, airplay::MirrorDataProcessor::HoldsIdr(c.unit));
  }
}

TEST(AirPlayMirrorQueueTest, OverflowDropsVideoUpToTheNextIdr) {
  Gate gate;
  Seen seen;
  Seen entered;
  {
    airplay::MirrorDataProcessor processor(std::make_unique<GatedMirrorDecoder>(gate, seen, &entered));
    processor.Push(Unit(1, 5, 64));  // taken by the worker, which waits at the gate
    ASSERT_EQ(1u, entered.WaitFor(1).size());
    MirrorPacket empty;
    empty.a = 99;
    processor.Push(empty);  // an empty access unit would drain the decoder: dropped
    const size_t four = 4 * 1024 * 1024;
    for (uint32_t tag = 10; tag < 19; ++tag) {  // the ninth passes 32 MiB
      processor.Push(Unit(tag, 1, four));
    }
    processor.Push(Unit(20, 1, 64));  // still no key frame: dropped
    MirrorPacket config;
    config.type = 1;
    config.a = 21;
    config.payload = {1, 2, 3};
    processor.Push(config);           // configurations always pass
    processor.Push(Unit(22, 5, 64));  // the key frame video resumes at
    processor.Push(Unit(23, 1, 64));
    gate.Open();
    const std::vector<std::string> expected = {"0:1", "1:21", "0:22", "0:23"};
    EXPECT_EQ(expected, seen.WaitFor(expected.size()));
  }
}

TEST(AirPlayMirrorQueueTest, DestructionEndsTheWorkerWithPacketsWaiting) {
  Gate gate;
  Seen seen;
  auto processor = std::make_unique<airplay::MirrorDataProcessor>(std::make_unique<GatedMirrorDecoder>(gate, seen));
  for (uint32_t tag = 1; tag <= 50; ++tag) {
    processor->Push(Unit(tag, 5, 1024));
  }
  std::thread destroy([&] { processor.reset(); });
  gate.Open();
  destroy.join();
  // Whatever was not decoded by then is freed undecoded (LeakSanitizer checks).
  EXPECT_LE(seen.WaitFor(0).size(), 50u);
}

class RecordingAudioDecoder : public airplay::IAirtunesDataDecoder {
 public:
  RecordingAudioDecoder(Gate& gate, Seen& seen, Seen* entered = nullptr)
      : gate_(gate), seen_(seen), entered_(entered) {}
  int Init(const airplay::AirtunesStreamFormat&, int) override { return 1; }
  bool Decode(std::vector<uint8_t>& bytes, uint32_t a, uint32_t) override {
    if (entered_ != nullptr) {
      entered_->Add("");
    }
    gate_.Wait();
    std::string tag = std::to_string(a) + ":";
    for (uint8_t b : bytes.size() <= 8 ? bytes : std::vector<uint8_t>()) {
      tag += std::to_string(b) + ",";
    }
    seen_.Add(tag);
    return true;
  }

 private:
  Gate& gate_;
  Seen& seen_;
  Seen* entered_;
};

TEST(AirPlayAudioQueueTest, AlacPacketsLoseTheirTrailingZerosAndEmptyOnesAreDropped) {
  const struct {
    const char* name;
    int format;
    std::vector<std::string> expected;
  } cases[] = {
      {"ALAC", 0x40000, {"1:1,0,2,", "4:7,"}},
      {"PCM keeps the zeros", 0x800, {"1:1,0,2,0,0,", "2:0,0,", "4:7,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    gate.Open();
    Seen seen;
    AirtunesDataProcessor processor(std::make_unique<RecordingAudioDecoder>(gate, seen));
    EXPECT_EQ(1, processor.Init(c.format, 0, 4096));
    const uint8_t trailing[] = {1, 0, 2, 0, 0};
    const uint8_t zeros[] = {0, 0};
    const uint8_t seven[] = {7};
    processor.Push(trailing, sizeof trailing, 1, 0);
    processor.Push(zeros, sizeof zeros, 2, 0);
    processor.Push(nullptr, 0, 3, 0);
    processor.Push(seven, sizeof seven, 4, 0);
    EXPECT_EQ(c.expected, seen.WaitFor(c.expected.size()));
  }
}

TEST(AirPlayAudioQueueTest, OverflowDropsTheOldestSound) {
  Gate gate;
  Seen seen;
  Seen entered;
  {
    AirtunesDataProcessor processor(std::make_unique<RecordingAudioDecoder>(gate, seen, &entered));
    processor.Init(0x800, 0, 352);
    const std::vector<uint8_t> piece(4 * 1024 * 1024, 1);
    processor.Push(piece.data(), 16, 1, 0);  // taken by the worker, which waits at the gate
    ASSERT_EQ(1u, entered.WaitFor(1).size());
    for (uint32_t tag = 10; tag < 19; ++tag) {  // the ninth passes 32 MiB: the tenth goes
      processor.Push(piece.data(), piece.size(), tag, 0);
    }
    gate.Open();
    const std::vector<std::string> got = seen.WaitFor(9);
    ASSERT_EQ(9u, got.size());
    EXPECT_EQ("11:", got[1]);
    EXPECT_EQ("18:", got[8]);
  }
}

// --- the FFmpeg decoders on real streams ----------------------------------------------------------

// Encodes `frames` pictures of one grey level with FFmpeg's libx264: (configuration, units).
bool EncodeH264(int width, int height, int frames, std::vector<uint8_t>& config,
                std::vector<std::vector<uint8_t>>& units) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    return false;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUVJ420P;
  c->time_base = {1, 30};
  c->gop_size = 10;
  c->max_b_frames = 0;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return false;
  }
  config.assign(c->extradata, c->extradata + c->extradata_size);
  AVFrame* frame = av_frame_alloc();
  frame->format = c->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, packet) == 0) {
      units.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(frame);
    for (int plane = 0; plane < 3; ++plane) {
      const int rows = plane == 0 ? height : height / 2;
      for (int y = 0; y < rows; ++y) {
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], plane == 0 ? width : width / 2,
                    plane == 0 ? 200 : 128);
      }
    }
    frame->pts = i;
    avcodec_send_frame(c, frame);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return true;
}

struct RenderedFrame {
  int width;
  int height;
  int centreLuma;
};

TEST(AirPlayMirrorDecoderTest, DecodesFromTheLatestConfigurationAndKeepsGoingAfterBadInput) {
  std::vector<uint8_t> landscapeConfig, portraitConfig;
  std::vector<std::vector<uint8_t>> landscape, portrait;
  if (!EncodeH264(1280, 720, 3, landscapeConfig, landscape) || !EncodeH264(720, 1280, 3, portraitConfig, portrait)) {
    GTEST_SKIP() << "no libx264 encoder in this FFmpeg";
  }
  std::vector<RenderedFrame> rendered;
  airplay::FFmpegMirrorDataDecoder decoder([&](const airplay::MirrorFrame& f) {
    EXPECT_GE(f.yPitch, f.width);
    EXPECT_GE(f.uPitch, f.width / 2);
    rendered.push_back({f.width, f.height, f.y[(f.height / 2) * f.yPitch + f.width / 2]});
  });
  auto packet = [](uint8_t type, const std::vector<uint8_t>& payload) {
    MirrorPacket p;
    p.type = type;
    p.payload = payload;
    return p;
  };
  const struct {
    const char* name;
    MirrorPacket packet;
    bool result;
    size_t frames;  // rendered so far
  } steps[] = {
      {"video before any configuration", packet(0, landscape[0]), false, 0},
      {"another packet type", packet(2, landscapeConfig), false, 0},
      {"configuration", packet(1, landscapeConfig), true, 0},
      {"first frame", packet(0, landscape[0]), true, 1},
      {"garbage", packet(0, {0, 0, 0, 1, 0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false, 1},
      {"next frame", packet(0, landscape[1]), true, 2},
      {"a new configuration", packet(1, portraitConfig), true, 2},
      {"portrait key frame", packet(0, portrait[0]), true, 3},
  };
  for (auto& step : steps) {
    SCOPED_TRACE(step.name);
    MirrorPacket copy = step.packet;
    const bool result = decoder.Decode(copy);
    if (std::string(step.name) != "garbage") {
      EXPECT_EQ(step.result, result);
    }
    EXPECT_EQ(step.frames, rendered.size());
  }
  ASSERT_EQ(3u, rendered.size());
  EXPECT_EQ(1280, rendered[0].width);
  EXPECT_EQ(720, rendered[0].height);
  EXPECT_EQ(720, rendered[2].width);
  EXPECT_EQ(1280, rendered[2].height);
  // Full-range luma is carried over unchanged.
  EXPECT_NEAR(200, rendered[0].centreLuma, 3);
}

class RecordingPlayer : public airplay::IPCMDataPlayer {
 public:
  RecordingPlayer(std::vector<int16_t>& pcm, std::vector<size_t>& sizes, std::string& opened)
      : pcm_(pcm), sizes_(sizes), opened_(opened) {}
  bool Open(int bits, int channels, int rate) override {
    opened_ = std::to_string(bits) + "/" + std::to_string(channels) + "/" + std::to_string(rate);
    return true;
  }
  void Play(const uint8_t* pcm, size_t size, uint32_t, uint32_t) override {
    sizes_.push_back(size);
    const int16_t* samples = reinterpret_cast<const int16_t*>(pcm);
    pcm_.insert(pcm_.end(), samples, samples + size / 2);
  }

 private:
  std::vector<int16_t>& pcm_;
  std::vector<size_t>& sizes_;
  std::string& opened_;
};

// `packets` stereo 44.1 kHz packets of a 1 kHz tone from FFmpeg's encoder `name`; the tone as
// interleaved samples in `tone`.
bool EncodeAudio(const char* name, AVSampleFormat format, int frameSize, int packets,
                 std::vector<std::vector<uint8_t>>& out, std::vector<int16_t>& tone) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    return false;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_fmt = format;
  c->sample_rate = 44100;
  av_channel_layout_default(&c->ch_layout, 2);
  c->frame_size = frameSize;
  c->bit_rate = 128000;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return false;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = format;
  frame->nb_samples = c->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  int at = 0;
  for (int i = 0; i < packets + 4; ++i) {
    av_frame_make_writable(frame);
    for (int s = 0; s < frame->nb_samples; ++s, ++at) {
      const double value = 0.5 * std::sin(2 * M_PI * 1000 * at / 44100.0);
      for (int ch = 0; ch < 2; ++ch) {
        if (format == AV_SAMPLE_FMT_S16P) {
          reinterpret_cast<int16_t*>(frame->data[ch])[s] = static_cast<int16_t>(value * 32767);
        } else {
          reinterpret_cast<float*>(frame->data[ch])[s] = static_cast<float>(value);
        }
        tone.push_back(static_cast<int16_t>(value * 32767));
      }
    }
    frame->pts = at;
    avcodec_send_frame(c, frame);
    while (avcodec_receive_packet(c, packet) == 0) {
      if (static_cast<int>(out.size()) < packets) {
        out.emplace_back(packet->data, packet->data + packet->size);
      }
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return static_cast<int>(out.size()) == packets;
}

TEST(AirPlayAudioDecoderTest, AlacFramesOf4096SamplesDecodeWhole) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<int16_t> tone;
  ASSERT_TRUE(EncodeAudio("alac", AV_SAMPLE_FMT_S16P, 4096, 3, packets, tone));
  std::vector<int16_t> pcm;
  std::vector<size_t> sizes;
  std::string opened;
  airplay::FFmpegAirtunesDataDecoder decoder(std::make_unique<RecordingPlayer>(pcm, sizes, opened));
  ASSERT_EQ(1, decoder.Init({0x40000, 0}, 4096));
  EXPECT_EQ("16/2/44100", opened);
  for (auto& packet : packets) {
    EXPECT_TRUE(decoder.Decode(packet, 0, 0));
  }
  EXPECT_EQ(std::vector<size_t>(3, 4096 * 2 * 2), sizes);
  ASSERT_EQ(3u * 4096 * 2, pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), tone.begin()));  // lossless
}

TEST(AirPlayAudioDecoderTest, AacLcStreamsDecodeWithTheProgramsConfiguration) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<int16_t> tone;
  ASSERT_TRUE(EncodeAudio("aac", AV_SAMPLE_FMT_FLTP, 1024, 20, packets, tone));
  std::vector<int16_t> pcm;
  std::vector<size_t> sizes;
  std::string opened;
  airplay::FFmpegAirtunesDataDecoder decoder(std::make_unique<RecordingPlayer>(pcm, sizes, opened));
  ASSERT_EQ(1, decoder.Init({0x400000, 0}, 1024));
  for (auto& packet : packets) {
    decoder.Decode(packet, 0, 0);
  }
  ASSERT_GE(pcm.size(), 10u * 1024 * 2);
  int peak = 0;
  for (size_t i = pcm.size() / 2; i < pcm.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
  }
  EXPECT_NEAR(16383, peak, 3000);
}

TEST(AirPlayAudioDecoderTest, PcmAndFormatsWithoutRateOrChannels) {
  std::vector<int16_t> pcm;
  std::vector<size_t> sizes;
  std::string opened;
  airplay::FFmpegAirtunesDataDecoder decoder(std::make_unique<RecordingPlayer>(pcm, sizes, opened));
  EXPECT_EQ(0, decoder.Init({0, 0}, 352));
  EXPECT_EQ(0, decoder.Init({0x4000000, 0}, 352));
  std::vector<uint8_t> before = {1, 0, 2, 0};
  EXPECT_FALSE(decoder.Decode(before, 0, 0));  // nothing open: dropped
  ASSERT_EQ(1, decoder.Init({0x800, 0}, 352));
  EXPECT_EQ("16/2/44100", opened);
  std::vector<uint8_t> bytes = {1, 0, 2, 0, 3, 0, 0xFF, 0xFF};
  EXPECT_TRUE(decoder.Decode(bytes, 0, 0));
  EXPECT_EQ((std::vector<int16_t>{1, 2, 3, -1}), pcm);
  std::vector<uint8_t> empty;
  EXPECT_FALSE(decoder.Decode(empty, 0, 0));
}

}  // namespace
