#pragma once

#include <cstdint>
#include <vector>

namespace airplay {

// The audio format bitmask the AirPlay library passes when it opens an audio stream, read by bit
// groups (the first group that matches wins), and the decoder configurations made from it.
struct AudioFormatBitmask {
  enum Kind { kPcm = 0, kAlac = 1, kAac = 2, kAacEld = 3 };

  static int SampleRate(int mask);
  static int Channels(int mask);
  static int BitsPerSample(int mask);
  static Kind CodecKind(int mask);

  // The 36-byte ALAC "magic cookie" of a stream.
  static std::vector<uint8_t> AlacConfig(int framesPerPacket, int bits, int channels, int sampleRate);
  // MPEG-4 audio specific configurations: AAC-ELD (object type 39) and AAC-LC (object type 2).
  static std::vector<uint8_t> AacEldConfig(int sampleRate, int channels);
  static std::vector<uint8_t> AacLcConfig(int sampleRate, int channels);
  // Index of a rate in the MPEG-4 sampling-frequency table: 0 for a rate not in it, 13 for 0.
  static int SampleRateIndex(int sampleRate);
};

}  // namespace airplay
