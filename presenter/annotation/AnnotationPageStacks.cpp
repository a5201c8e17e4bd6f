#include "presenter/annotation/AnnotationPageStacks.h"

#include "presenter/annotation/InkLimits.h"

QUndoStack* AnnotationPageStacks::GetStack(int page) {
  std::unique_ptr<QUndoStack>& stack = stacks_[page];
  if (!stack) {
    stack = std::make_unique<QUndoStack>();
    stack->setUndoLimit(static_cast<int>(InkLimits::kPageStrokes));
  }
  return stack.get();
}
