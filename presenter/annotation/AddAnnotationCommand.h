#pragma once

#include <QUndoCommand>

#include <cstddef>
#include <memory>

class AnnotationPluginMapper;
class CurvePen;

// One finished stroke on an undo stack. The command owns the stroke; engines only hold weak
// references to it, so a stroke whose command is gone is no longer drawn. Doing it draws the
// stroke on top, undoing it draws again only where it lay. GUI thread.
class AddAnnotationCommand : public QUndoCommand {
 public:
  AddAnnotationCommand(std::shared_ptr<CurvePen> pen, std::shared_ptr<AnnotationPluginMapper> mapper,
                       QUndoCommand* parent = nullptr);

  void undo() override;
  void redo() override;

  // The stroke's points, which count against its page's.
  std::size_t Points() const;

 private:
  std::shared_ptr<CurvePen> pen_;
  std::shared_ptr<AnnotationPluginMapper> mapper_;
};
