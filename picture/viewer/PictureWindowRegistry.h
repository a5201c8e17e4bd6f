#pragma once

#include <QSize>

#include <map>
#include <memory>
#include <string>

class QUndoStack;

// The per-file annotation state of picture windows: one undo stack of strokes per photo file and
// the canvas size last reported for it. A window owns one; a window without its own uses the
// process-wide one (Instance), whose strokes outlive the window. GUI thread.
class PictureWindowRegistry {
 public:
  PictureWindowRegistry();
  ~PictureWindowRegistry();

  // Made on first use, never destroyed.
  static PictureWindowRegistry* Instance();

  // The file's stack, made empty on first use.
  QUndoStack* UndoStack(const std::wstring& path);
  // (0, 0) when none was reported.
  QSize CanvasSize(const std::wstring& path) const;
  void SetCanvasSize(const std::wstring& path, QSize size);

 private:
  std::map<std::wstring, std::shared_ptr<QUndoStack>> undoStacks_;
  std::map<std::wstring, QSize> canvasSizes_;
};
