#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/image/ExifReaders.h"

namespace {

TEST(ExifReadersTest, NumbersAreReadInTheFilesOrder) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x02};
  EXPECT_EQ(ReadExifU16(bytes, true), 0x0201);
  EXPECT_EQ(ReadExifU16(bytes, false), 0x0102);
  EXPECT_EQ(ReadExifU32(bytes, true), 0x04030201u);
  EXPECT_EQ(ReadExifU32(bytes, false), 0x01020304u);
  EXPECT_EQ(ReadExifRational(bytes, false), std::make_pair(0x01020304u, 2u));
}

TEST(ExifReadersTest, RationalsAreUnsignedAndZeroWithoutADenominator) {
  struct Case {
    uint32_t numerator;
    uint32_t denominator;
    double value;
  } cases[] = {{1, 125, 0.008}, {7, 0, 0}, {0xFFFFFFFF, 1, 4294967295.0}, {0, 5, 0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RationalAsDouble({c.numerator, c.denominator}), c.value) << c.numerator << "/" << c.denominator;
  }
}

TEST(ExifReadersTest, RangesNeverWrap) {
  struct Case {
    uint64_t offset;
    uint64_t size;
    uint32_t n;
    bool fits;
  } cases[] = {
      {0, 12, 12, true},           {1, 12, 12, false},          {12, 0, 12, true},
      {0xFFFFFFFF, 2, 100, false}, {2, 0xFFFFFFFF, 100, false}, {0xFFFFFFFFFFFFFFF0u, 0x20, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExifRangeFits(c.offset, c.size, c.n), c.fits) << c.offset << "+" << c.size << " in " << c.n;
  }
}

TEST(ExifReadersTest, EntriesDecodeInlineOrAtTheirOffset) {
  // "Exif\0\0", then at TIFF offset 0 an entry of each kind and their values behind them.
  auto segment = [](const std::vector<uint8_t>& entry, const std::vector<uint8_t>& values) {
    std::vector<uint8_t> s = {'E', 'x', 'i', 'f', 0, 0};
    s.insert(s.end(), entry.begin(), entry.end());
    s.insert(s.end(), values.begin(), values.end());
    return s;
  };
  // Big-endian entries: tag 0x0110, format, count, value word.
  const auto shorts = segment({0x01, 0x10, 0, 3, 0, 0, 0, 2, 0x00, 0x05, 0x00, 0x07}, {});
  ExifEntry e = ReadExifEntry(shorts.data(), 6, false, 6, static_cast<uint32_t>(shorts.size()));
  ASSERT_TRUE(e.IsValid());
  EXPECT_EQ(e.shorts, (std::vector<uint16_t>{5, 7}));

  const auto text = segment({0x01, 0x10, 0, 2, 0, 0, 0, 6, 0, 0, 0, 12}, {'C', 'a', 'm', 0, 0, 0});
  e = ReadExifEntry(text.data(), 6, false, 6, static_cast<uint32_t>(text.size()));
  EXPECT_EQ(e.text, std::string("Cam\0\0", 5));

  const auto rationals = segment({0x01, 0x10, 0, 5, 0, 0, 0, 1, 0, 0, 0, 12}, {0, 0, 0, 3, 0, 0, 0, 4});
  e = ReadExifEntry(rationals.data(), 6, false, 6, static_cast<uint32_t>(rationals.size()));
  EXPECT_EQ(e.rationals, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 4}}));

  const auto longs = segment({0x01, 0x10, 0, 4, 0, 0, 0, 1, 0, 0, 0x01, 0x00}, {});
  e = ReadExifEntry(longs.data(), 6, false, 6, static_cast<uint32_t>(longs.size()));
  EXPECT_EQ(e.longs, (std::vector<uint32_t>{256}));

  const auto bytes = segment({0x01, 0x10, 0, 1, 0, 0, 0, 3, 9, 8, 7, 0}, {});
  e = ReadExifEntry(bytes.data(), 6, false, 6, static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(e.bytes, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(ExifReadersTest, EntriesThatDoNotFitAreInvalid) {
  auto entry = [](uint8_t format, uint32_t count, uint32_t valueWord) {
    return std::vector<uint8_t>{'E',
                                'x',
                                'i',
                                'f',
                                0,
                                0,
                                0x01,
                                0x10,
                                0,
                                format,
                                static_cast<uint8_t>(count >> 24),
                                static_cast<uint8_t>(count >> 16),
                                static_cast<uint8_t>(count >> 8),
                                static_cast<uint8_t>(count),
                                static_cast<uint8_t>(valueWord >> 24),
                                static_cast<uint8_t>(valueWord >> 16),
                                static_cast<uint8_t>(valueWord >> 8),
                                static_cast<uint8_t>(valueWord)};
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> segment;
    uint32_t offset;
    bool valid;
  } cases[] = {
      {"entry past the end", entry(3, 1, 0), 7, false},
      {"unknown format", entry(13, 1, 0), 6, false},
      {"format 0", entry(0, 1, 0), 6, false},
      {"undefined values are not decoded", entry(7, 1000, 0xFFFFFFF0), 6, true},
      {"signed rationals are not decoded", entry(10, 1, 0xFFFFFFF0), 6, true},
      {"values past the end", entry(2, 8, 5), 6, false},
      {"value offset near 2^32", entry(2, 8, 0xFFFFFFFC), 6, false},
      {"a count near 2^32", entry(3, 0x80000001, 0), 6, false},
      {"rationals without count stay inline", entry(5, 0, 0xFFFFFFFF), 6, true},
  };
  for (const Case& c : cases) {
    const ExifEntry e = ReadExifEntry(c.segment.data(), c.offset, false, 6, static_cast<uint32_t>(c.segment.size()));
    EXPECT_EQ(e.IsValid(), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(e.tag, ExifEntry::kInvalid) << c.name;
      EXPECT_EQ(e.format, ExifEntry::kInvalid) << c.name;
    }
  }
}

}  // namespace
