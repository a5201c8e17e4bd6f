#include "presenter/AnnotationPageStacks.h"

QUndoStack* AnnotationPageStacks::GetStack(int page) {
  std::unique_ptr<QUndoStack>& stack = stacks_[page];
  if (!stack) {
    stack = std::make_unique<QUndoStack>();
  }
  return stack.get();
}
