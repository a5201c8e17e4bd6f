#include "presenter/annotation/AddAnnotationCommand.h"

#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/AnnotationPluginMapper.h"
#include "presenter/annotation/CurvePen.h"

AddAnnotationCommand::AddAnnotationCommand(std::shared_ptr<CurvePen> pen,
                                           std::shared_ptr<AnnotationPluginMapper> mapper, QUndoCommand* parent)
    : QUndoCommand(parent), pen_(std::move(pen)), mapper_(std::move(mapper)) {}

void AddAnnotationCommand::redo() {
  if (!mapper_) {
    return;
  }
  for (AnnotationPlugin* plugin : mapper_->Plugins()) {
    if (plugin != nullptr) {
      plugin->AddStroke(pen_);
    }
  }
}

void AddAnnotationCommand::undo() {
  if (!mapper_) {
    return;
  }
  for (AnnotationPlugin* plugin : mapper_->Plugins()) {
    if (plugin != nullptr) {
      plugin->PopStroke();
      plugin->Redraw(*pen_);
    }
  }
}

std::size_t AddAnnotationCommand::Points() const { return pen_->Points(); }
