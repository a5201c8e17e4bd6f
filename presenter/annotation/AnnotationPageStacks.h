#pragma once

#include <QUndoStack>

#include <map>
#include <memory>

// The undo stack of each annotation page, made on first use. Owned by the screen annotation
// window, so the pages and their histories die with it. GUI thread.
class AnnotationPageStacks {
 public:
  QUndoStack* GetStack(int page);

 private:
  std::map<int, std::unique_ptr<QUndoStack>> stacks_;
};
