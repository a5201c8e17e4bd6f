#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "picture/image/ExifInfo.h"
#include "picture/image/tests/ExifSegmentBuilder.h"

namespace {

using corvane::test::ExifSegmentBuilder;

constexpr uint16_t kAscii = 2;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint16_t kSignedRational = 10;

// Parses a copy of `segment` held in a buffer of exactly its size, so the sanitizer sees any read
// past the end.
int ParseSegmentExactly(ExifInfo& exif, const std::vector<uint8_t>& segment) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[segment.empty() ? 1 : segment.size()]);
  std::copy(segment.begin(), segment.end(), copy.get());
  return exif.ParseExifSegment(copy.get(), static_cast<uint32_t>(segment.size()));
}

// A case of hand-built segments: the builder, the code the parse gives and what the record holds.
struct SegmentCase {
  const char* name;
  std::function<std::vector<uint8_t>(bool littleEndian)> segment;
  int code;
  std::function<void(const ExifInfo&, const std::string& name)> check;
};

void RunSegmentCases(const std::vector<SegmentCase>& cases) {
  for (const SegmentCase& c : cases) {
    for (bool littleEndian : {true, false}) {
      const std::string name = std::string(c.name) + (littleEndian ? " (II)" : " (MM)");
      const std::vector<uint8_t> segment = c.segment(littleEndian);
      ExifInfo exif;
      EXPECT_EQ(ParseSegmentExactly(exif, segment), c.code) << name;
      if (c.code == ExifInfo::kParsed) {
        EXPECT_EQ(exif.LittleEndian, littleEndian) << name;
      }
      if (c.check) {
        c.check(exif, name);
      }
    }
  }
}

// A segment of IFD0 holding `entries`; values may follow.
ExifSegmentBuilder Ifd0(bool littleEndian, const std::vector<ExifSegmentBuilder::Entry>& entries) {
  ExifSegmentBuilder b(littleEndian);
  b.Directory(entries);
  return b;
}

TEST(ExifSegmentTest, Ifd0EntriesAreReadByTagAndFormat) {
  const uint32_t values = ExifSegmentBuilder::Behind(8, 4);
  RunSegmentCases({
      {"inline shorts and texts in the file's order",
       [&](bool le) {
         ExifSegmentBuilder probe(le);
         auto b = Ifd0(le, {{258, kShort, 1, probe.InlineShort(8)},
                            {271, kAscii, 4, probe.InlineBytes(std::string("Abc\0", 4))},
                            {272, kAscii, 9, values},
                            {274, kShort, 1, probe.InlineShort(8)}});
         b.Text(std::string("Model X\0\0", 9));
         return b.Segment();
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_EQ(e.BitsPerSample, 8) << name;
         EXPECT_EQ(e.Make, "Abc") << name;
         EXPECT_EQ(e.Model, std::string("Model X\0", 8)) << name << ": one trailing zero is dropped";
         EXPECT_EQ(e.Orientation, 8) << name;
       }},
      {"an orientation that is no SHORT is not read",
       [](bool le) { return Ifd0(le, {{274, kLong, 1, 6}}).Segment(); },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) { EXPECT_EQ(e.Orientation, 0) << name; }},
      {"an orientation of an unknown format is not read",
       [](bool le) { return Ifd0(le, {{274, 13, 1, 6}}).Segment(); },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) { EXPECT_EQ(e.Orientation, 0) << name; }},
      {"a SHORT without values is skipped and the parse goes on",
       [](bool le) {
         ExifSegmentBuilder probe(le);
         return Ifd0(le, {{274, kShort, 0, 0}, {271, kAscii, 3, probe.InlineBytes("Ab")}}).Segment();
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_EQ(e.Orientation, 0) << name;
         EXPECT_EQ(e.Make, "Ab") << name;
       }},
      {"values past the segment or at an offset near 2^32 are skipped",
       [](bool le) {
         ExifSegmentBuilder probe(le);
         return Ifd0(le, {{270, kAscii, 16, 0xFFFFFFFC},
                          {271, kAscii, 0xFFFFFFFF, 8},
                          {272, kAscii, 64, 8},
                          {274, kShort, 1, probe.InlineShort(3)}})
             .Segment();
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_TRUE(e.ImageDescription.empty()) << name;
         EXPECT_TRUE(e.Make.empty()) << name;
         EXPECT_TRUE(e.Model.empty()) << name;
         EXPECT_EQ(e.Orientation, 3) << name;
       }},
  });
}

// A segment whose IFD0 points at an EXIF directory holding `entries` and then `values`.
std::vector<uint8_t> WithExifDirectory(bool le, const std::vector<ExifSegmentBuilder::Entry>& entries,
                                       const std::function<void(ExifSegmentBuilder&)>& values) {
  const uint32_t exif = ExifSegmentBuilder::Behind(8, 1);
  ExifSegmentBuilder b(le);
  b.Directory({{34665, kLong, 1, exif}});
  b.Directory(entries);
  values(b);
  return b.Segment();
}

TEST(ExifSegmentTest, ExifDirectoryValuesNeedTheirFormat) {
  const uint32_t values = ExifSegmentBuilder::Behind(ExifSegmentBuilder::Behind(8, 1), 6);
  RunSegmentCases({
      {"rationals, a SHORT widened to the width, a LONG height and the flash word",
       [&](bool le) {
         ExifSegmentBuilder probe(le);
         return WithExifDirectory(le,
                                  {{33434, kRational, 1, values},
                                   {33437, kRational, 1, values + 8},
                                   {37385, kShort, 1, probe.InlineShort(1)},
                                   {40962, kShort, 1, probe.InlineShort(4000)},
                                   {40963, kLong, 1, 3000},
                                   {42034, kRational, 4, values + 16}},
                                  [](ExifSegmentBuilder& b) {
                                    b.Rational(1, 125);
                                    b.Rational(28, 10);
                                    b.Rational(24, 1);
                                    b.Rational(70, 1);
                                    b.Rational(28, 10);
                                    b.Rational(4, 1);
                                  });
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_DOUBLE_EQ(e.ExposureTime, 0.008) << name;
         EXPECT_DOUBLE_EQ(e.FNumber, 2.8) << name;
         EXPECT_TRUE(e.Flash) << name;
         EXPECT_EQ(e.ImageWidth, 4000u) << name;
         EXPECT_EQ(e.ImageHeight, 3000u) << name;
         EXPECT_DOUBLE_EQ(e.LensFocalLengthMin, 24) << name;
         EXPECT_DOUBLE_EQ(e.LensFocalLengthMax, 70) << name;
         EXPECT_DOUBLE_EQ(e.LensFNumberMin, 2.8) << name;
         EXPECT_DOUBLE_EQ(e.LensFNumberMax, 4) << name;
       }},
      {"a LensSpecification of fewer than four rationals is skipped",
       [&](bool le) {
         return WithExifDirectory(le, {{42034, kRational, 3, ExifSegmentBuilder::Behind(ExifSegmentBuilder::Behind(8, 1), 1)}},
                                  [](ExifSegmentBuilder& b) {
                                    b.Rational(24, 1);
                                    b.Rational(70, 1);
                                    b.Rational(28, 10);
                                  });
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_EQ(e.LensFocalLengthMin, 0) << name;
         EXPECT_EQ(e.LensFNumberMax, 0) << name;
       }},
      {"shutter speed and exposure bias are read as RATIONAL only",
       [&](bool le) {
         const uint32_t at = ExifSegmentBuilder::Behind(ExifSegmentBuilder::Behind(8, 1), 2);
         return WithExifDirectory(le, {{37377, kSignedRational, 1, at}, {37380, kSignedRational, 1, at}},
                                  [](ExifSegmentBuilder& b) { b.Rational(7, 1); });
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_EQ(e.ShutterSpeedValue, 0) << name;
         EXPECT_EQ(e.ExposureBiasValue, 0) << name;
       }},
  });
}

// A segment whose IFD0 points at a GPS directory holding `entries` and then the rationals of
// latitude, longitude (33 30 0 and 151 15 0), altitude 12.5 and DOP 2.5.
std::vector<uint8_t> WithGpsDirectory(bool le, const std::function<std::vector<ExifSegmentBuilder::Entry>(
                                                   const ExifSegmentBuilder& probe, uint32_t values)>& entries) {
  ExifSegmentBuilder b(le);
  const uint32_t gps = ExifSegmentBuilder::Behind(8, 1);
  b.Directory({{34853, kLong, 1, gps}});
  const auto list = entries(b, 0);
  const uint32_t values = ExifSegmentBuilder::Behind(gps, list.size());
  b.Directory(entries(b, values));
  for (uint32_t n : {33u, 30u, 0u, 151u, 15u, 0u}) {
    b.Rational(n, 1);
  }
  b.Rational(125, 10);
  b.Rational(25, 10);
  return b.Segment();
}

TEST(ExifSegmentTest, GpsReferencesApplyInEitherOrder) {
  auto position = [](const ExifSegmentBuilder& p, uint32_t v, bool referencesFirst) {
    std::vector<ExifSegmentBuilder::Entry> coordinates = {
        {2, kRational, 3, v}, {4, kRational, 3, v + 24}, {6, kRational, 1, v + 48}, {11, kRational, 1, v + 56}};
    std::vector<ExifSegmentBuilder::Entry> references = {
        {1, kAscii, 2, p.InlineBytes("S")}, {3, kAscii, 2, p.InlineBytes("W")}, {5, 1, 1, p.InlineBytes("\1")}};
    auto& first = referencesFirst ? references : coordinates;
    auto& second = referencesFirst ? coordinates : references;
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  auto southWestBelow = [](const ExifInfo& e, const std::string& name) {
    EXPECT_DOUBLE_EQ(e.Latitude, -33.5) << name;
    EXPECT_DOUBLE_EQ(e.Longitude, -151.25) << name;
    EXPECT_DOUBLE_EQ(e.Altitude, -12.5) << name;
    EXPECT_DOUBLE_EQ(e.DOP, 2.5) << name;
    EXPECT_EQ(e.LatitudeRef, 'S') << name;
    EXPECT_EQ(e.LongitudeRef, 'W') << name;
    EXPECT_EQ(e.AltitudeRef, 1) << name;
    EXPECT_DOUBLE_EQ(e.LatitudeDegrees, 33) << name;
    EXPECT_DOUBLE_EQ(e.LatitudeMinutes, 30) << name;
    EXPECT_DOUBLE_EQ(e.LongitudeMinutes, 15) << name;
  };
  RunSegmentCases({
      {"references before their coordinates",
       [&](bool le) { return WithGpsDirectory(le, [&](auto& p, uint32_t v) { return position(p, v, true); }); },
       ExifInfo::kParsed, southWestBelow},
      {"references after their coordinates",
       [&](bool le) { return WithGpsDirectory(le, [&](auto& p, uint32_t v) { return position(p, v, false); }); },
       ExifInfo::kParsed, southWestBelow},
      {"signed rationals are read as well",
       [&](bool le) {
         return WithGpsDirectory(le, [](auto&, uint32_t v) {
           return std::vector<ExifSegmentBuilder::Entry>{{2, kSignedRational, 3, v}, {6, kSignedRational, 1, v + 48}};
         });
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_DOUBLE_EQ(e.Latitude, 33.5) << name;
         EXPECT_DOUBLE_EQ(e.Altitude, 12.5) << name;
         EXPECT_EQ(e.LatitudeRef, '?') << name;
       }},
      {"rationals outside the segment or at offsets near 2^32 are skipped",
       [&](bool le) {
         return WithGpsDirectory(le, [](auto&, uint32_t v) {
           return std::vector<ExifSegmentBuilder::Entry>{
               {2, kRational, 3, v + 56}, {4, kRational, 3, 0xFFFFFFFC}, {6, kRational, 1, v + 60}, {11, kRational, 1, 0xFFFFFFFE}};
         });
       },
       ExifInfo::kParsed,
       [](const ExifInfo& e, const std::string& name) {
         EXPECT_EQ(e.Latitude, 0) << name;
         EXPECT_EQ(e.Longitude, 0) << name;
         EXPECT_EQ(e.Altitude, 0) << name;
         EXPECT_EQ(e.DOP, 0) << name;
       }},
  });
}

TEST(ExifSegmentTest, DirectoriesThatDoNotFitAreCorrupt) {
  auto orientationThen = [](bool le, uint32_t exifOffset, uint16_t exifCount) {
    ExifSegmentBuilder b(le);
    b.Directory({{274, kShort, 1, b.InlineShort(6)}, {34665, kLong, 1, exifOffset}});
    b.U16(exifCount);
    b.Bytes(std::vector<uint8_t>(8, 0));
    return b.Segment();
  };
  auto ifd0At = [](bool le, uint32_t offset) {
    ExifSegmentBuilder b(le);
    b.Directory({{274, kShort, 1, b.InlineShort(6)}});
    b.PatchU32(10, offset);
    return b.Segment();
  };
  auto orientationKept = [](const ExifInfo& e, const std::string& name) { EXPECT_EQ(e.Orientation, 6) << name; };
  RunSegmentCases({
      {"IFD0 offset near 2^32, wrapping to the start", [&](bool le) { return ifd0At(le, 0xFFFFFFFA); },
       ExifInfo::kCorrupt, nullptr},
      {"IFD0 offset near 2^32, wrapping onto the zero bytes of the mark",
       [&](bool le) { return ifd0At(le, 0xFFFFFFFE); }, ExifInfo::kCorrupt, nullptr},
      {"IFD0 offset near 2^32, without wrapping", [&](bool le) { return ifd0At(le, 0xFFFFFFF9); },
       ExifInfo::kCorrupt, nullptr},
      {"IFD0 offset 2^32 - 1", [&](bool le) { return ifd0At(le, 0xFFFFFFFF); }, ExifInfo::kCorrupt, nullptr},
      {"IFD0 offset at the end", [&](bool le) { return ifd0At(le, static_cast<uint32_t>(ifd0At(le, 8).size() - 6)); },
       ExifInfo::kCorrupt, nullptr},
      {"IFD0 entries past the buffer",
       [](bool le) {
         auto segment = Ifd0(le, {{274, kShort, 1, 6}}).Segment();
         segment[14] = le ? 3 : 0;
         segment[15] = le ? 0 : 3;
         return segment;
       },
       ExifInfo::kCorrupt, nullptr},
      {"IFD0 count 0xFFFF",
       [](bool le) {
         auto segment = Ifd0(le, {{274, kShort, 1, 6}}).Segment();
         segment[14] = segment[15] = 0xFF;
         return segment;
       },
       ExifInfo::kCorrupt, nullptr},
      {"IFD0's next-IFD offset cut",
       [](bool le) {
         auto segment = Ifd0(le, {{274, kShort, 1, 6}}).Segment();
         segment.resize(segment.size() - 2);
         return segment;
       },
       ExifInfo::kCorrupt, nullptr},
      {"EXIF entries past the buffer, after IFD0 was read",
       [&](bool le) { return orientationThen(le, ExifSegmentBuilder::Behind(8, 2), 40); }, ExifInfo::kCorrupt,
       orientationKept},
      {"EXIF directory offset near 2^32 is not followed",
       [&](bool le) { return orientationThen(le, 0xFFFFFFFC, 0); }, ExifInfo::kParsed, orientationKept},
      {"GPS directory offset near 2^32 is not followed",
       [](bool le) {
         ExifSegmentBuilder b(le);
         b.Directory({{274, kShort, 1, b.InlineShort(6)}, {34853, kLong, 1, 0xFFFFFFFB}});
         return b.Segment();
       },
       ExifInfo::kParsed, orientationKept},
      {"TIFF mark other than 42",
       [](bool le) {
         auto segment = Ifd0(le, {}).Segment();
         segment[le ? 8 : 9] = 43;
         return segment;
       },
       ExifInfo::kCorrupt, nullptr},
      {"shorter than a TIFF header", [](bool le) { auto s = Ifd0(le, {}).Segment(); s.resize(13); return s; },
       ExifInfo::kCorrupt, nullptr},
  });
}

TEST(ExifSegmentTest, SegmentsThatAreNoExifOrOfUnknownOrder) {
  const std::vector<uint8_t> unknownOrder = {'E', 'x', 'i', 'f', 0, 0, 'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> segment;
    int code;
  } cases[] = {
      {"no Exif mark", {'E', 'x', 'i', 'g', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, ExifInfo::kNoExif},
      {"five bytes", {'E', 'x', 'i', 'f', 0}, ExifInfo::kNoExif},
      {"empty", {}, ExifInfo::kNoExif},
      {"byte order IM", unknownOrder, ExifInfo::kUnknownByteOrder},
  };
  for (const Case& c : cases) {
    ExifInfo exif;
    EXPECT_EQ(ParseSegmentExactly(exif, c.segment), c.code) << c.name;
  }
  ExifInfo exif;
  EXPECT_EQ(exif.ParseExifSegment(nullptr, 16), ExifInfo::kNoExif);
}

}  // namespace
