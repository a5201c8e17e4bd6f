#include "platform/automation/fake/FakeShowModel.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/EventConnectionPoint.h"
#include "platform/automation/fake/FakeAppState.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/fake/FakeDocumentModel.h"
#include "platform/automation/fake/FakeObject.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

namespace {

using State = std::shared_ptr<FakeAppState>;
using Args = std::vector<Variant>;

DispatchPtr MakeShowObject(const State& state, FakeObject::Members members) {
  return std::make_shared<FakeObject>(state, std::move(members));
}

void RequireShow(const FakeAppState& state) {
  if (!state.show.running) {
    throw AutomationError::DispatchFault(hresult::kFail, u"No slide show is running.");
  }
}

// A view member that needs the running show.
FakeObject::Member ShowCall(const State& s, std::function<void(FakeAppState&, const Args&)> action) {
  return {nullptr, nullptr, [s, action](const Args& args) {
            RequireShow(*s);
            action(*s, args);
            return Variant();
          }};
}

}  // namespace

DispatchPtr FakeShowModel::Application(const State& s) {
  FakeObject::Members members{
      {ppt::kAppPresentations,
       {[s] {
         return Variant(MakeShowObject(s, {{ppt::kCount, {[s] { return Variant(static_cast<int32_t>(s->decks.size())); }}}}));
       }}},
      {ppt::kAppActiveWindow, {[s] {
         if (!s->Active()) throw AutomationError::DispatchFault(hresult::kFail, u"No window is open.");
         return Variant(DocumentWindow(s));
       }}},
      {ppt::kAppActivePresentation, {[s] {
         if (!s->Active()) throw AutomationError::DispatchFault(hresult::kFail, u"No presentation is open.");
         return Variant(FakeDocumentModel::Presentation(s, s->Active()->id));
       }}},
      {ppt::kAppSlideShowWindows,
       {[s] { return Variant(MakeShowObject(s, {{ppt::kCount, {[s] { return Variant(s->show.running ? 1 : 0); }}}})); }}},
  };
  return std::make_shared<FakeObject>(s, std::move(members), s->events);
}

DispatchPtr FakeShowModel::SlideShowWindow(const State& s) {
  return MakeShowObject(s, {
      {ppt::kWindowView, {[s] {
         RequireShow(*s);
         return Variant(View(s));
       }}},
      {ppt::kWindowActivate, ShowCall(s, [](FakeAppState&, const Args&) {})},
  });
}

DispatchPtr FakeShowModel::View(const State& s) {
  auto size = [](FakeAppState& st) { return static_cast<int>(st.show.slideIndexes.size()); };
  return MakeShowObject(s, {
      {ppt::kViewPointerType,
       {[s] {
          RequireShow(*s);
          return Variant(s->show.pointerType);
        },
        [s](const Variant& v) {
          RequireShow(*s);
          s->show.pointerType = v.ToInt();
        }}},
      {ppt::kViewState,
       {[s] {
          RequireShow(*s);
          return Variant(s->show.viewState);
        },
        [s](const Variant& v) {
          RequireShow(*s);
          s->show.viewState = v.ToInt();
        }}},
      {ppt::kViewDrawLine, ShowCall(s, [](FakeAppState&, const Args& args) {
         for (size_t i = 0; i < 4; ++i) FakeDocumentModel::Arg(args, i).ToFloat();
       })},
      {ppt::kViewFirst, ShowCall(s, [](FakeAppState& st, const Args&) { st.MoveShowTo(1); })},
      {ppt::kViewLast, ShowCall(s, [size](FakeAppState& st, const Args&) { st.MoveShowTo(size(st)); })},
      {ppt::kViewNext, ShowCall(s, [size](FakeAppState& st, const Args&) {
         if (st.show.position >= size(st)) {
           st.EndShow();
         } else {
           st.MoveShowTo(st.show.position + 1);
         }
       })},
      {ppt::kViewPrevious, ShowCall(s, [](FakeAppState& st, const Args&) {
         if (st.show.position > 1) st.MoveShowTo(st.show.position - 1);
       })},
      {ppt::kViewGotoSlide, ShowCall(s, [](FakeAppState& st, const Args& args) {
         int index = FakeDocumentModel::Arg(args, 0).ToInt();
         const std::vector<int>& slides = st.show.slideIndexes;
         for (size_t i = 0; i < slides.size(); ++i) {
           if (slides[i] != index) continue;
           const int position = static_cast<int>(i) + 1;
           if (st.jumpDelayMs > 0 && st.landLater) {
             st.landLater(st.jumpDelayMs, position);
             st.jumpDelayMs = 0;
             return;
           }
           return st.MoveShowTo(position);
         }
         throw AutomationError::DispatchFault(hresult::kFail, u"SlideShowView.GotoSlide : Integer out of range.");
       })},
      {ppt::kViewExit, ShowCall(s, [](FakeAppState& st, const Args&) { st.EndShow(); })},
      {ppt::kViewCurrentShowPosition, {[s] {
         RequireShow(*s);
         return Variant(s->show.position);
       }}},
  });
}

DispatchPtr FakeShowModel::DocumentWindow(const State& s) {
  DispatchPtr selection = MakeShowObject(s, {
      {ppt::kSelectionType, {[s] { return Variant(s->selectionType); }}},
      {ppt::kSelectionSlideRange, {[s] {
         if (s->selectionType == 0 || s->selectedSlides.empty()) {
           throw AutomationError::DispatchFault(hresult::kFail, u"Selection.SlideRange : Nothing appropriate is currently selected.");
         }
         return Variant(SlideRange(s));
       }}},
  });
  return MakeShowObject(s, {{ppt::kDocWindowSelection, {[selection] { return Variant(selection); }}}});
}

DispatchPtr FakeShowModel::SlideRange(const State& s) {
  std::vector<int> slides = s->selectedSlides;
  return MakeShowObject(s, {
      {ppt::kCount, {[slides] { return Variant(static_cast<int32_t>(slides.size())); }}},
      {ppt::kSlideRangeSlideIndex, {[slides] { return Variant(slides.front()); }}},
  });
}


}  // namespace platform::automation
