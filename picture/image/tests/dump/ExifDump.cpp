// Prints the EXIF reader's record of each file named on the command line as one JSON array, with
// the file and the parse code, for the comparison with exiftool's own reading.
#include <json/json.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "picture/image/ExifInfo.h"

namespace {

Json::Value Record(const ExifInfo& exif) {
  Json::Value r;
  r["ByteOrder"] = exif.LittleEndian ? "II" : "MM";
  r["ImageDescription"] = exif.ImageDescription;
  r["Make"] = exif.Make;
  r["Model"] = exif.Model;
  r["Orientation"] = exif.Orientation;
  r["BitsPerSample"] = exif.BitsPerSample;
  r["Software"] = exif.Software;
  r["DateTime"] = exif.DateTime;
  r["DateTimeOriginal"] = exif.DateTimeOriginal;
  r["DateTimeDigitized"] = exif.DateTimeDigitized;
  r["SubSecTimeOriginal"] = exif.SubSecTimeOriginal;
  r["RightsNotice"] = exif.RightsNotice;
  r["ExposureTime"] = exif.ExposureTime;
  r["FNumber"] = exif.FNumber;
  r["ISOSpeedRatings"] = exif.ISOSpeedRatings;
  r["ShutterSpeedValue"] = exif.ShutterSpeedValue;
  r["ExposureBiasValue"] = exif.ExposureBiasValue;
  r["SubjectDistance"] = exif.SubjectDistance;
  r["FocalLength"] = exif.FocalLength;
  r["FocalLengthIn35mmFilm"] = exif.FocalLengthIn35mmFilm;
  r["Flash"] = exif.Flash;
  r["MeteringMode"] = exif.MeteringMode;
  r["ImageWidth"] = exif.ImageWidth;
  r["ImageHeight"] = exif.ImageHeight;
  r["Latitude"] = exif.Latitude;
  r["Longitude"] = exif.Longitude;
  r["Altitude"] = exif.Altitude;
  r["AltitudeRef"] = exif.AltitudeRef;
  r["DOP"] = exif.DOP;
  r["LatitudeDegrees"] = exif.LatitudeDegrees;
  r["LatitudeMinutes"] = exif.LatitudeMinutes;
  r["LatitudeSeconds"] = exif.LatitudeSeconds;
  r["LatitudeRef"] = std::string(1, exif.LatitudeRef);
  r["LongitudeDegrees"] = exif.LongitudeDegrees;
  r["LongitudeMinutes"] = exif.LongitudeMinutes;
  r["LongitudeSeconds"] = exif.LongitudeSeconds;
  r["LongitudeRef"] = std::string(1, exif.LongitudeRef);
  r["LensFocalLengthMin"] = exif.LensFocalLengthMin;
  r["LensFocalLengthMax"] = exif.LensFocalLengthMax;
  r["LensFNumberMin"] = exif.LensFNumberMin;
  r["LensFNumberMax"] = exif.LensFNumberMax;
  r["FocalPlaneXResolution"] = exif.FocalPlaneXResolution;
  r["FocalPlaneYResolution"] = exif.FocalPlaneYResolution;
  r["LensMake"] = exif.LensMake;
  r["LensModel"] = exif.LensModel;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Json::Value records(Json::arrayValue);
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "cannot read " << argv[i] << "\n";
      return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExifInfo exif;
    const int code = exif.ParseFrom(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Json::Value record = Record(exif);
    record["File"] = argv[i];
    record["Code"] = code;
    records.append(record);
  }
  Json::StreamWriterBuilder writer;
  std::cout << Json::writeString(writer, records) << "\n";
  return 0;
}
