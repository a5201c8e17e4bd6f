#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companions/AppVersion.h"
#include "picture/blackboard/CoursewareInfo.h"

// Answer 81: whether the open courseware lives on the cloud drive.
struct CoursewareState {
  std::int32_t state = 0;
  bool isRemote = false;
};

// One entry of answer 312.
struct StudentInfo {
  std::int32_t id = 0;
  std::string name;
};

// One entry of answer 332.
struct SolutionInfo {
  std::int32_t id = 0;
  std::string answer;
};

// The messages exchanged with the whiteboard program: the request bodies it is sent and the
// answers it gives, decoded into the records below. Stateless; any thread.
class VNServerProtocolHandler {
 public:
  struct ActiveParam {  // answer 52
    std::string fileId;
    AppVersion version;
  };
  struct SizeParam {  // answer 50
    std::int32_t width = 0;
    std::int32_t height = 0;
  };
  struct ThumbnailParam {  // answer 46
    std::string fileId;
    std::string path;
  };
  struct QuizState {  // answer 302
    std::int32_t state = 0;
    std::int32_t version = 0;
  };
  // A decoded answer: its id and its record (int for 54, 56, 58, 75 and 392, bool for 20 and 68,
  // empty for 43).
  struct Answer {
    int id = 0;
    std::any payload;
  };

  // The answer `text` of message `id`, logged with its cloud token hidden. Nothing for text that
  // is not JSON, a member of the wrong type and an id this program does not read (each logged).
  static std::optional<Answer> HandleProtocol(int id, const std::string& text);

  // Request bodies.
  static std::string HandshakeBody(const std::string& productVersion);  // 1
  static std::string AvailabilityBody();                                // 21
  // 45: width or height 0 leaves that size to the program; first and last both negative ask for
  // every slide.
  static std::string ThumbnailBody(int width, int height, int firstSlide, int lastSlide);
  static std::string InsertFileBody(const std::wstring& path);  // 65
  static std::string FilePathsBody(const std::vector<std::wstring>& paths);  // 66, 67
  static std::string SlideNumberBody(int slide);  // 75
  static std::string ModeBody(int mode);  // 321, 322, 324, 334
  // 323: "Param" is `first` for modes 0 to 2, `second` for mode 4, absent otherwise.
  static std::string ModeParamBody(int mode, int first, int second);
  static std::string SolutionsBody(int mode, int index);  // 331
  static std::string AnswerBody(int mode, int index, const std::string& answer);  // 333
  static std::string SubModeIndexBody(int mode, int subMode, int index);  // 341
  static std::string SubModeBody(int mode, int subMode);  // 342
  static std::string IdBody(int mode, int id);  // 343

  // The signed 32-bit number `text` holds (optional sign, decimal digits, nothing else); 0, logged
  // as "bad lexical cast", for any other text.
  static std::int32_t StrToNumber(const std::string& text);
  // The program says "Nothing" for a courseware without id; this PC's machine code makes it unique.
  static std::string NormalizeFileId(const std::string& fileId);
};
