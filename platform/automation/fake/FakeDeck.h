#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::automation {

// What a test opens in the fake presentation application: one presentation file.
struct FakeDeck {
  struct NamedShow {
    std::u16string name;
    std::vector<int> slideIndexes;  // 1-based positions in the deck, in show order
  };

  std::string fullName = "/decks/lesson.pptx";  // path of the file; Name is its last component
  int slideCount = 1;
  float slideWidth = 720.0f;  // points
  float slideHeight = 540.0f;
  int firstSlideNumber = 1;
  bool saved = true;
  int rangeType = 1;  // 1 all slides, 2 a range, 3 a named show
  int startingSlide = 1;
  int endingSlide = 1;
  std::u16string slideShowName;
  std::vector<NamedShow> namedShows;
  std::map<int, std::vector<std::u16string>> comments;  // by slide index
};

}  // namespace platform::automation
