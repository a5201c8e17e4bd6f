#pragma once

#include <QWidget>

#include <string>
#include <vector>

// The blackboard picture window. Made without parent on the GUI thread; the factory gives it the
// delete-on-close attribute, so it deletes itself when closed.
class BlackboardPictureWindow : public QWidget {
 public:
  explicit BlackboardPictureWindow(const std::vector<std::wstring>& fileNames);
};
