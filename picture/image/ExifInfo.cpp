#include "picture/image/ExifInfo.h"

#include <cstring>

#include "picture/image/ExifEntry.h"
#include "picture/image/ExifReaders.h"

namespace {

constexpr uint16_t kFormatShort = 3;
constexpr uint16_t kFormatLong = 4;
constexpr uint16_t kFormatRational = 5;

// The first value of an entry in `field`, when it has the format and a value.
void TakeShort(const ExifEntry& entry, uint16_t& field) {
  if (entry.format == kFormatShort && !entry.shorts.empty()) {
    field = entry.shorts[0];
  }
}

void TakeRational(const ExifEntry& entry, double& field) {
  if (entry.format == kFormatRational && !entry.rationals.empty()) {
    field = RationalAsDouble(entry.rationals[0]);
  }
}

void TakeText(const ExifEntry& entry, std::string& field) {
  if (entry.format == 2) {
    field = entry.text;
  }
}

}  // namespace

void ExifInfo::Clear() {
  LittleEndian = false;
  ImageDescription.clear();
  Make.clear();
  Model.clear();
  Orientation = 0;
  BitsPerSample = 0;
  Software.clear();
  DateTime.clear();
  DateTimeOriginal.clear();
  DateTimeDigitized.clear();
  SubSecTimeOriginal.clear();
  RightsNotice.clear();
  ExposureTime = 0;
  FNumber = 0;
  ISOSpeedRatings = 0;
  ShutterSpeedValue = 0;
  ExposureBiasValue = 0;
  SubjectDistance = 0;
  FocalLength = 0;
  FocalLengthIn35mmFilm = 0;
  Flash = false;
  MeteringMode = 0;
  ImageWidth = 0;
  ImageHeight = 0;
  Latitude = 0;
  Longitude = 0;
  Altitude = 0;
  AltitudeRef = 0;
  DOP = 0;
  LatitudeDegrees = 0;
  LatitudeMinutes = 0;
  LatitudeSeconds = 0;
  LatitudeRef = '?';
  LongitudeDegrees = 0;
  LongitudeMinutes = 0;
  LongitudeSeconds = 0;
  LongitudeRef = '?';
  LensFocalLengthMin = 0;
  LensFocalLengthMax = 0;
  LensFNumberMin = 0;
  LensFNumberMax = 0;
  FocalPlaneXResolution = 0;
  FocalPlaneYResolution = 0;
  LensMake.clear();
  LensModel.clear();
}

int ExifInfo::ParseFrom(const uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr || length < 4 || buffer[0] != 0xFF || buffer[1] != 0xD8) {
    return kNotJpeg;
  }
  // Padding after the end marker is allowed.
  while (length > 2 && (buffer[length - 1] == 0x00 || buffer[length - 1] == 0xFF)) {
    --length;
  }
  if (length > 2 && (buffer[length - 2] != 0xFF || buffer[length - 1] != 0xD9)) {
    return kNotJpeg;
  }
  Clear();
  uint32_t i = 0;
  while (i + 2 <= length && !(buffer[i] == 0xFF && buffer[i + 1] == 0xE1)) {
    ++i;
  }
  if (uint64_t{i} + 4 > length) {
    return kNoExif;
  }
  const uint32_t segmentLength = (uint32_t{buffer[i + 2]} << 8) | buffer[i + 3];
  if (uint64_t{i} + 2 + segmentLength > length || segmentLength < 16) {
    return kCorrupt;
  }
  // The segment reaches to the end of the file: its directories may point past its own length.
  return ParseExifSegment(buffer + i + 4, length - i - 4);
}

int ExifInfo::ParseExifSegment(const uint8_t* data, uint32_t n) {
  if (data == nullptr || n < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) {
    return kNoExif;
  }
  if (n < 14) {
    return kCorrupt;
  }
  if (data[6] == 'I' && data[7] == 'I') {
    LittleEndian = true;
  } else if (data[6] == 'M' && data[7] == 'M') {
    LittleEndian = false;
  } else {
    return kUnknownByteOrder;
  }
  if (ReadExifU16(data + 8, LittleEndian) != 42) {
    return kCorrupt;
  }
  const uint64_t ifd0 = uint64_t{ReadExifU32(data + 10, LittleEndian)} + kExifTiffBase;
  uint16_t count = 0;
  if (!ExifRangeFits(ifd0, 2, n) || !ExifDirectoryFits(data, n, ifd0, LittleEndian, count)) {
    return kCorrupt;
  }
  uint64_t exifOffset = n;
  uint64_t gpsOffset = n;
  for (uint32_t k = 0; k < count; ++k) {
    const ExifEntry entry = ReadExifEntry(data, static_cast<uint32_t>(ifd0 + 2 + 12 * k), LittleEndian, kExifTiffBase, n);
    if (entry.tag == 34665) {
      exifOffset = uint64_t{entry.valueWord} + kExifTiffBase;
    } else if (entry.tag == 34853) {
      gpsOffset = uint64_t{entry.valueWord} + kExifTiffBase;
    } else {
      ReadIfd0Entry(entry);
    }
  }
  const int exifResult = ParseExifDirectory(data, n, exifOffset);
  if (exifResult != kParsed) {
    return exifResult;
  }
  return ParseGpsDirectory(data, n, gpsOffset);
}

void ExifInfo::ReadIfd0Entry(const ExifEntry& entry) {
  switch (entry.tag) {
    case 258:
      TakeShort(entry, BitsPerSample);
      break;
    case 274:
      TakeShort(entry, Orientation);
      break;
    case 270:
      TakeText(entry, ImageDescription);
      break;
    case 271:
      TakeText(entry, Make);
      break;
    case 272:
      TakeText(entry, Model);
      break;
    case 305:
      TakeText(entry, Software);
      break;
    case 306:
      TakeText(entry, DateTime);
      break;
    case 33432:
      TakeText(entry, RightsNotice);
      break;
    default:
      break;
  }
}

int ExifInfo::OpenSubDirectory(const uint8_t* data, uint32_t n, uint64_t offset, uint16_t& count) const {
  count = 0;
  if (!ExifRangeFits(offset, 4, n)) {
    return kParsed;
  }
  return ExifDirectoryFits(data, n, offset, LittleEndian, count) ? kParsed : kCorrupt;
}

int ExifInfo::ParseExifDirectory(const uint8_t* data, uint32_t n, uint64_t offset) {
  uint16_t count = 0;
  const int opened = OpenSubDirectory(data, n, offset, count);
  if (opened != kParsed) {
    return opened;
  }
  for (uint32_t k = 0; k < count; ++k) {
    ReadExifEntryValues(ReadExifEntry(data, static_cast<uint32_t>(offset + 2 + 12 * k), LittleEndian, kExifTiffBase, n));
  }
  return kParsed;
}

void ExifInfo::ReadExifEntryValues(const ExifEntry& entry) {
  switch (entry.tag) {
    case 36867:
      TakeText(entry, DateTimeOriginal);
      break;
    case 36868:
      TakeText(entry, DateTimeDigitized);
      break;
    case 37521:
      TakeText(entry, SubSecTimeOriginal);
      break;
    case 33434:
      TakeRational(entry, ExposureTime);
      break;
    case 33437:
      TakeRational(entry, FNumber);
      break;
    case 34855:
      TakeShort(entry, ISOSpeedRatings);
      break;
    case 37377:
      TakeRational(entry, ShutterSpeedValue);
      break;
    case 37380:
      TakeRational(entry, ExposureBiasValue);
      break;
    case 37382:
      TakeRational(entry, SubjectDistance);
      break;
    case 37386:
      TakeRational(entry, FocalLength);
      break;
    case 41989:
      TakeShort(entry, FocalLengthIn35mmFilm);
      break;
    case 37385:
      if (entry.format == kFormatShort) {
        Flash = entry.valueWord != 0;
      }
      break;
    case 37383:
      TakeShort(entry, MeteringMode);
      break;
    case 40962:
    case 40963: {
      uint32_t& field = entry.tag == 40962 ? ImageWidth : ImageHeight;
      if (entry.format == kFormatLong && !entry.longs.empty()) {
        field = entry.longs[0];
      } else if (entry.format == kFormatShort && !entry.shorts.empty()) {
        field = entry.shorts[0];
      }
      break;
    }
    case 42034:
      if (entry.format == kFormatRational && entry.rationals.size() >= 4) {
        LensFocalLengthMin = RationalAsDouble(entry.rationals[0]);
        LensFocalLengthMax = RationalAsDouble(entry.rationals[1]);
        LensFNumberMin = RationalAsDouble(entry.rationals[2]);
        LensFNumberMax = RationalAsDouble(entry.rationals[3]);
      }
      break;
    case 41486:
      TakeRational(entry, FocalPlaneXResolution);
      break;
    case 41487:
      TakeRational(entry, FocalPlaneYResolution);
      break;
    case 42035:
      TakeText(entry, LensMake);
      break;
    case 42036:
      TakeText(entry, LensModel);
      break;
    default:
      break;
  }
}
