#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Where a file that the phone names by "deviceUUID", "filename" and "userinfo" lies: a slide
// thumbnail ("zorevoviva"), a whiteboard page thumbnail ("rizadadeda") or a file in the phone's
// receive folder. Every name is checked; a path is given only when it stays inside its root.
// Holds only the whiteboard folder's source; any thread.
class PhoneFilePath {
 public:
  static constexpr const char* kSlideThumbnailDevice = "zorevoviva";
  static constexpr const char* kWhiteboardThumbnailDevice = "rizadadeda";

  struct SlideThumbnail {
    int slideNumber = 0;
    int width = 0;
    int height = 0;
  };

  // Names the whiteboard program's thumbnail folder (empty while it names none). Start-up hands
  // it in; without it no whiteboard thumbnail is found.
  static void UseWhiteboardFolder(std::function<std::wstring()> source);
  // False (and `path` empty) when the names would leave their root.
  static bool Resolve(const std::string& deviceUUID, const std::string& fileName, const std::string& userInfo,
                      std::filesystem::path& path);
  // The receive folder followed by the phone's folder and the file.
  static bool ReceivedFile(const std::string& deviceUUID, const std::string& fileName, std::filesystem::path& path);
  // The phone's folder under the receive folder.
  static bool PhoneFolder(const std::string& deviceUUID, std::filesystem::path& path);
  // Slide number (from the four characters after the name's last separator), width and height.
  static SlideThumbnail ParseSlideThumbnail(const std::string& fileName, const std::string& userInfo);
  // The integer after `key` (as "width="), up to the next ";"; 0 when absent or not a number.
  static int UserInfoValue(const std::string& userInfo, const std::string& key);
  static std::filesystem::path ReceiveRoot();
};
