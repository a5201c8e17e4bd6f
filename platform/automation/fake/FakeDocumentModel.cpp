#include "platform/automation/fake/FakeDocumentModel.h"

#include <QColor>
#include <QImage>
#include <QString>

#include "platform/automation/AutomationError.h"
#include "platform/automation/fake/FakeAppState.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/fake/FakeObject.h"
#include "platform/automation/fake/FakeShowModel.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

namespace {

using State = std::shared_ptr<FakeAppState>;
using Args = std::vector<Variant>;

constexpr int kFirstSlideId = 256;

AutomationError NoSuchItem() {
  return AutomationError::DispatchFault(hresult::kFail, u"Integer out of range.");
}

int CheckedIndex(const Args& args, int count) {
  int index = FakeDocumentModel::Arg(args, 0).ToInt();
  if (index < 1 || index > count) throw NoSuchItem();
  return index;
}

DispatchPtr MakeDocumentObject(const State& state, FakeObject::Members members) {
  return std::make_shared<FakeObject>(state, std::move(members));
}

}  // namespace

const Variant& FakeDocumentModel::Arg(const std::vector<Variant>& args, size_t index) {
  if (index >= args.size()) throw AutomationError::Com(hresult::kBadParamCount);
  return args[index];
}

DispatchPtr FakeDocumentModel::Presentation(const State& s, int id) {
  return MakeDocumentObject(s, {
      {ppt::kPresSlides, {[s, id] { return Variant(Slides(s, id)); }}},
      {ppt::kPresPageSetup, {[s, id] { return Variant(PageSetup(s, id)); }}},
      {ppt::kPresSlideShowSettings, {[s, id] { return Variant(Settings(s, id)); }}},
      {ppt::kPresFullName,
       {[s, id] { return Variant(QString::fromStdString(s->Deck(id).deck.fullName).toStdU16String()); }}},
      {ppt::kPresName,
       {[s, id] {
         QString full = QString::fromStdString(s->Deck(id).deck.fullName);
         return Variant(full.mid(full.lastIndexOf('/') + 1).toStdU16String());
       }}},
      {ppt::kPresSaved, {[s, id] { return Variant(s->Deck(id).deck.saved ? -1 : 0); }}},
      {ppt::kPresClose, {nullptr, nullptr, [s, id](const Args&) {
         s->Deck(id);
         if (s->show.running && s->show.deckId == id) s->EndShow();
         for (auto it = s->decks.begin(); it != s->decks.end(); ++it) {
           if (it->id == id) {
             s->decks.erase(it);
             break;
           }
         }
         return Variant();
       }}},
      {ppt::kPresSlideShowWindow, {[s, id] {
         s->Deck(id);
         if (!s->show.running || s->show.deckId != id) {
           throw AutomationError::DispatchFault(hresult::kFail, u"No slide show is running.");
         }
         return Variant(FakeShowModel::SlideShowWindow(s));
       }}},
  });
}

DispatchPtr FakeDocumentModel::Slides(const State& s, int id) {
  return MakeDocumentObject(s, {
      {ppt::kCount, {[s, id] { return Variant(s->Deck(id).deck.slideCount); }}},
      {ppt::kItem, {nullptr, nullptr, [s, id](const Args& args) {
         return Variant(Slide(s, id, CheckedIndex(args, s->Deck(id).deck.slideCount)));
       }}},
  });
}

DispatchPtr FakeDocumentModel::Slide(const State& s, int id, int index) {
  return MakeDocumentObject(s, {
      {ppt::kSlideId, {[index] { return Variant(kFirstSlideId + index - 1); }}},
      {ppt::kSlideNumber, {[s, id, index] { return Variant(index + s->Deck(id).deck.firstSlideNumber - 1); }}},
      {ppt::kSlideExport, {nullptr, nullptr, [s, id, index](const Args& args) {
         Export(*s, id, index, args);
         return Variant();
       }}},
      {ppt::kSlideComments, {[s, id, index] { return Variant(Comments(s, id, index)); }}},
  });
}

DispatchPtr FakeDocumentModel::Comments(const State& s, int id, int index) {
  auto texts = [s, id, index]() { return s->Deck(id).deck.comments[index]; };
  return MakeDocumentObject(s, {
      {ppt::kCount, {[texts] { return Variant(static_cast<int32_t>(texts().size())); }}},
      {ppt::kItem, {nullptr, nullptr, [s, texts](const Args& args) {
         std::u16string text = texts().at(CheckedIndex(args, static_cast<int>(texts().size())) - 1);
         return Variant(MakeDocumentObject(s, {{ppt::kCommentText, {[text] { return Variant(text); }}}}));
       }}},
  });
}

DispatchPtr FakeDocumentModel::PageSetup(const State& s, int id) {
  return MakeDocumentObject(s, {
      {ppt::kPageFirstSlideNumber, {[s, id] { return Variant(s->Deck(id).deck.firstSlideNumber); }}},
      {ppt::kPageSlideHeight,
       {[s, id] { return Variant(s->Deck(id).deck.slideHeight); },
        [s, id](const Variant& v) { s->Deck(id).deck.slideHeight = v.ToFloat(); }}},
      {ppt::kPageSlideWidth,
       {[s, id] { return Variant(s->Deck(id).deck.slideWidth); },
        [s, id](const Variant& v) { s->Deck(id).deck.slideWidth = v.ToFloat(); }}},
  });
}

DispatchPtr FakeDocumentModel::Settings(const State& s, int id) {
  return MakeDocumentObject(s, {
      {ppt::kSettingsNamedSlideShows, {[s, id] { return Variant(NamedShows(s, id)); }}},
      {ppt::kSettingsStartingSlide, {[s, id] { return Variant(s->Deck(id).deck.startingSlide); }}},
      {ppt::kSettingsEndingSlide, {[s, id] { return Variant(s->Deck(id).deck.endingSlide); }}},
      {ppt::kSettingsRun, {nullptr, nullptr, [s, id](const Args&) {
         std::vector<int> slides = ShowSlides(*s, id);
         s->EndShow();
         s->StartShow(id, slides);
         return Variant(FakeShowModel::SlideShowWindow(s));
       }}},
      {ppt::kSettingsSlideShowName, {[s, id] { return Variant(s->Deck(id).deck.slideShowName); }}},
      {ppt::kSettingsRangeType, {[s, id] { return Variant(s->Deck(id).deck.rangeType); }}},
  });
}

DispatchPtr FakeDocumentModel::NamedShows(const State& s, int id) {
  auto show = [s, id](int i) -> const FakeDeck::NamedShow& { return s->Deck(id).deck.namedShows[i - 1]; };
  auto count = [s, id] { return static_cast<int>(s->Deck(id).deck.namedShows.size()); };
  return MakeDocumentObject(s, {
      {ppt::kCount, {[count] { return Variant(count()); }}},
      {ppt::kItem, {nullptr, nullptr, [s, show, count](const Args& args) {
         int i = CheckedIndex(args, count());
         return Variant(MakeDocumentObject(s, {
             {ppt::kNamedShowName, {[show, i] { return Variant(show(i).name); }}},
             {ppt::kNamedShowCount,
              {[show, i] { return Variant(static_cast<int32_t>(show(i).slideIndexes.size())); }}},
             {ppt::kNamedShowSlideIds, {[show, i] {
                Variant::Array ids;
                for (int index : show(i).slideIndexes) ids.emplace_back(kFirstSlideId + index - 1);
                return Variant(ids);
              }}},
         }));
       }}},
  });
}

std::vector<int> FakeDocumentModel::ShowSlides(FakeAppState& state, int id) {
  const FakeDeck& deck = state.Deck(id).deck;
  std::vector<int> slides;
  if (deck.rangeType == 3) {
    for (const FakeDeck::NamedShow& show : deck.namedShows) {
      if (show.name == deck.slideShowName) return show.slideIndexes;
    }
    throw AutomationError::DispatchFault(hresult::kFail, u"The custom show was not found.");
  }
  int first = deck.rangeType == 2 ? deck.startingSlide : 1;
  int last = deck.rangeType == 2 ? deck.endingSlide : deck.slideCount;
  for (int i = first; i <= last; ++i) slides.push_back(i);
  return slides;
}

void FakeDocumentModel::Export(FakeAppState& state, int id, int index, const std::vector<Variant>& args) {
  FakeAppState::OpenDeck& open = state.Deck(id);
  QString file = QString::fromStdU16String(Arg(args, 0).ToText());
  QString filter = QString::fromStdU16String(Arg(args, 1).ToText());
  int width = Arg(args, 2).ToInt();
  int height = Arg(args, 3).ToInt();
  double ratio = open.deck.slideWidth / open.deck.slideHeight;
  if (width <= 0 && height <= 0) {
    width = static_cast<int>(open.deck.slideWidth * 4 / 3);
    height = static_cast<int>(open.deck.slideHeight * 4 / 3);
  } else if (width <= 0) {
    width = static_cast<int>(height * ratio);
  } else if (height <= 0) {
    height = static_cast<int>(width / ratio);
  }
  if (filter.compare("JPG", Qt::CaseInsensitive) != 0 || width > 10000 || height > 10000) {
    throw AutomationError::DispatchFault(hresult::kFail, u"Slide.Export : Invalid request.");
  }
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv((index * 37 + open.id * 11) % 360, 160, 200));
  if (!picture.save(file, "JPG")) {
    throw AutomationError::DispatchFault(hresult::kFail, u"Slide.Export : The file could not be written.");
  }
}

}  // namespace platform::automation
