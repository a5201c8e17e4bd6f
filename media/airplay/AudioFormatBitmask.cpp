#include "media/airplay/AudioFormatBitmask.h"

namespace airplay {

int AudioFormatBitmask::SampleRate(int mask) {
  if (mask & 0xC) return 8000;
  if (mask & 0x30) return 16000;
  if (mask & 0xC0) return 24000;
  if (mask & 0x300) return 32000;
  if (mask & 0x14C3C00) return 44100;
  if (mask & 0x2B3C000) return 48000;
  return 0;
}

int AudioFormatBitmask::Channels(int mask) {
  if (mask & 0x15554) return 1;
  if (mask & 0x3FEAAA8) return 2;
  return 0;
}

int AudioFormatBitmask::BitsPerSample(int mask) { return ((mask & 0x14CFFC) || !(mask & 0x3FFFFC)) ? 16 : 24; }

AudioFormatBitmask::Kind AudioFormatBitmask::CodecKind(int mask) {
  if (mask & 0x3FFFC) return kPcm;
  if (mask & 0x3C0000) return kAlac;
  if (mask & 0xC00000) return kAac;
  return kAacEld;
}

std::vector<uint8_t> AudioFormatBitmask::AlacConfig(int framesPerPacket, int bits, int channels, int sampleRate) {
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  };
  std::vector<uint8_t> config;
  put32(config, 36);
  config.insert(config.end(), {'a', 'l', 'a', 'c'});
  put32(config, 0);
  put32(config, static_cast<uint32_t>(framesPerPacket));
  config.insert(config.end(), {0, static_cast<uint8_t>(bits), 40, 10, 14, static_cast<uint8_t>(channels), 0, 255});
  put32(config, 0);
  put32(config, 0);
  put32(config, static_cast<uint32_t>(sampleRate));
  return config;
}

int AudioFormatBitmask::SampleRateIndex(int sampleRate) {
  static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
  if (sampleRate == 0) {
    return 13;
  }
  for (int i = 0; i < 13; ++i) {
    if (rates[i] == sampleRate) {
      return i;
    }
  }
  return 0;
}

std::vector<uint8_t> AudioFormatBitmask::AacEldConfig(int sampleRate, int channels) {
  const int index = SampleRateIndex(sampleRate);
  return {0xF8, static_cast<uint8_t>(0xE0 | (index << 1) | ((channels >> 3) & 1)),
          static_cast<uint8_t>(((channels & 7) << 5) | 0x10), 0};
}

std::vector<uint8_t> AudioFormatBitmask::AacLcConfig(int sampleRate, int channels) {
  // object type 2 (5 bits), frequency index (4 bits), channel configuration (4 bits), 3 zero bits
  const int index = SampleRateIndex(sampleRate) & 0xF;
  return {static_cast<uint8_t>((2 << 3) | (index >> 1)), static_cast<uint8_t>(((index & 1) << 7) | ((channels & 0xF) << 3))};
}

}  // namespace airplay
