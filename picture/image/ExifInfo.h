#pragma once

#include <cstdint>
#include <string>

struct ExifEntry;

// The EXIF block of a JPEG held in memory (the APP1 segment: IFD0, the EXIF and the GPS directory),
// kept as a plain record. Strings are the bytes as stored; numbers are 0 and strings empty where
// the file has no value. Works on the caller's buffer only: no I/O, no log, no global state; an
// object belongs to the thread that parses into it.
class ExifInfo {
 public:
  // Return codes of the parses.
  static constexpr int kParsed = 0;
  static constexpr int kNotJpeg = 1982;
  static constexpr int kNoExif = 1983;
  static constexpr int kUnknownByteOrder = 1984;
  static constexpr int kCorrupt = 1985;

  ExifInfo() { Clear(); }

  // Every field empty or 0; the GPS references '?'.
  void Clear();
  // A whole JPEG file. A buffer that is not a JPEG leaves the record as it was; after any other
  // failure the record keeps what was parsed before it.
  int ParseFrom(const uint8_t* buffer, uint32_t length);
  // The APP1 data alone, starting at "Exif\0\0".
  int ParseExifSegment(const uint8_t* data, uint32_t n);

  bool LittleEndian;  // "II" rather than "MM"
  std::string ImageDescription;
  std::string Make;
  std::string Model;
  uint16_t Orientation;
  uint16_t BitsPerSample;
  std::string Software;
  std::string DateTime;
  std::string DateTimeOriginal;
  std::string DateTimeDigitized;
  std::string SubSecTimeOriginal;
  std::string RightsNotice;
  double ExposureTime;
  double FNumber;
  uint16_t ISOSpeedRatings;
  double ShutterSpeedValue;
  double ExposureBiasValue;
  double SubjectDistance;
  double FocalLength;
  uint16_t FocalLengthIn35mmFilm;
  bool Flash;
  uint16_t MeteringMode;
  uint32_t ImageWidth;
  uint32_t ImageHeight;
  // GPS: degrees (south and west negative), metres (below sea level negative).
  double Latitude;
  double Longitude;
  double Altitude;
  uint8_t AltitudeRef;
  double DOP;
  double LatitudeDegrees;
  double LatitudeMinutes;
  double LatitudeSeconds;
  char LatitudeRef;
  double LongitudeDegrees;
  double LongitudeMinutes;
  double LongitudeSeconds;
  char LongitudeRef;
  double LensFocalLengthMin;
  double LensFocalLengthMax;
  double LensFNumberMin;
  double LensFNumberMax;
  double FocalPlaneXResolution;
  double FocalPlaneYResolution;
  std::string LensMake;
  std::string LensModel;

 private:
  // The entry count of the EXIF or GPS directory at `offset`: 0 when the directory is absent (its
  // count and first bytes lie past the segment), kCorrupt when its entries do not fit.
  int OpenSubDirectory(const uint8_t* data, uint32_t n, uint64_t offset, uint16_t& count) const;
  // The directories after IFD0.
  int ParseExifDirectory(const uint8_t* data, uint32_t n, uint64_t offset);
  int ParseGpsDirectory(const uint8_t* data, uint32_t n, uint64_t offset);
  void ReadIfd0Entry(const ExifEntry& entry);
  void ReadExifEntryValues(const ExifEntry& entry);
};
