#include "picture/viewer/PictureWindowRegistry.h"

#include <QUndoStack>

#include "core/notify/Singleton.h"
#include "presenter/annotation/InkLimits.h"

PictureWindowRegistry::PictureWindowRegistry() = default;

PictureWindowRegistry::~PictureWindowRegistry() = default;

PictureWindowRegistry* PictureWindowRegistry::Instance() { return Singleton<PictureWindowRegistry>::Instance(); }

QUndoStack* PictureWindowRegistry::UndoStack(const std::wstring& path) {
  std::shared_ptr<QUndoStack>& stack = undoStacks_[path];
  if (!stack) {
    stack = std::make_shared<QUndoStack>();
    stack->setUndoLimit(static_cast<int>(InkLimits::kPageStrokes));
  }
  return stack.get();
}

QSize PictureWindowRegistry::CanvasSize(const std::wstring& path) const {
  const auto found = canvasSizes_.find(path);
  return found == canvasSizes_.end() ? QSize(0, 0) : found->second;
}

void PictureWindowRegistry::SetCanvasSize(const std::wstring& path, QSize size) { canvasSizes_[path] = size; }
