#pragma once

#include <cstdint>

// The screen annotation of the presenter tools. Not built yet: every operation logs "not
// available" and fails. Reached through Singleton<AnnotationController>::Instance; any thread.
class AnnotationController {
 public:
  bool StartAnnotation(bool retain);
  // `color` is 0x00BBGGRR.
  bool StartAnnotationWithPen(uint32_t color, int penWidth, bool retain);
  void StopAnnotation();
  void CloseAnnotation();
  void SetPenColor(uint32_t color);
  void SetPenWidth(int width);
  void ClearWriting();
  void EnableWriting(bool enable);
  void HideCloseButton();
  void ShowCloseButton();
  void SetPage(int page);
  // x and y on a scale of 0 to 65535; kind 0 the primary screen, 1 the slide show's area.
  void PenDown(int x, int y, int kind);
  void PenMove(int x, int y, int kind);
  void PenUp(int x, int y, int kind);
  // Undoes -step strokes.
  void undoredo(int step);
};
