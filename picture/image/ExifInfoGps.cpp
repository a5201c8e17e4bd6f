#include "picture/image/ExifInfo.h"

#include "picture/image/ExifEntry.h"
#include "picture/image/ExifReaders.h"

namespace {

constexpr uint16_t kGpsFormatRational = 5;
constexpr uint16_t kGpsFormatSignedRational = 10;

bool IsGpsRational(uint16_t format) { return format == kGpsFormatRational || format == kGpsFormatSignedRational; }

// Degrees, minutes and seconds at a GPS coordinate's values, when all three lie in the segment.
bool ReadGpsCoordinate(const uint8_t* data, uint32_t n, const ExifEntry& header, bool littleEndian, double& degrees,
                       double& minutes, double& seconds) {
  const uint64_t at = uint64_t{kExifTiffBase} + header.valueWord;
  if (!IsGpsRational(header.format) || header.count != 3 || !ExifRangeFits(at, 24, n)) {
    return false;
  }
  degrees = RationalAsDouble(ReadExifRational(data + at, littleEndian));
  minutes = RationalAsDouble(ReadExifRational(data + at + 8, littleEndian));
  seconds = RationalAsDouble(ReadExifRational(data + at + 16, littleEndian));
  return true;
}

// The one rational at a GPS entry's values, when it lies in the segment.
bool ReadGpsRational(const uint8_t* data, uint32_t n, const ExifEntry& header, bool littleEndian, double& value) {
  const uint64_t at = uint64_t{kExifTiffBase} + header.valueWord;
  if (!IsGpsRational(header.format) || !ExifRangeFits(at, 8, n)) {
    return false;
  }
  value = RationalAsDouble(ReadExifRational(data + at, littleEndian));
  return true;
}

}  // namespace

int ExifInfo::ParseGpsDirectory(const uint8_t* data, uint32_t n, uint64_t offset) {
  uint16_t count = 0;
  const int opened = OpenSubDirectory(data, n, offset, count);
  if (opened != kParsed) {
    return opened;
  }
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t at = static_cast<uint32_t>(offset + 2 + 12 * k);
    const ExifEntry header = ReadExifEntryHeader(data, at, LittleEndian);
    const uint8_t firstValueByte = data[at + 8];
    switch (header.tag) {
      case 1:
        LatitudeRef = firstValueByte == 0 ? '?' : static_cast<char>(firstValueByte);
        break;
      case 2:
        if (ReadGpsCoordinate(data, n, header, LittleEndian, LatitudeDegrees, LatitudeMinutes, LatitudeSeconds)) {
          Latitude = LatitudeDegrees + LatitudeMinutes / 60 + LatitudeSeconds / 3600;
        }
        break;
      case 3:
        LongitudeRef = firstValueByte == 0 ? '?' : static_cast<char>(firstValueByte);
        break;
      case 4:
        if (ReadGpsCoordinate(data, n, header, LittleEndian, LongitudeDegrees, LongitudeMinutes, LongitudeSeconds)) {
          Longitude = LongitudeDegrees + LongitudeMinutes / 60 + LongitudeSeconds / 3600;
        }
        break;
      case 5:
        AltitudeRef = firstValueByte;
        break;
      case 6:
        ReadGpsRational(data, n, header, LittleEndian, Altitude);
        break;
      case 11:
        ReadGpsRational(data, n, header, LittleEndian, DOP);
        break;
      default:
        break;
    }
  }
  // The references apply once all entries are read, so their order against the values does not matter.
  if (LatitudeRef == 'S') {
    Latitude = -Latitude;
  }
  if (LongitudeRef == 'W') {
    Longitude = -Longitude;
  }
  if (AltitudeRef == 1) {
    Altitude = -Altitude;
  }
  return kParsed;
}
