#pragma once

#include <QObject>

#include <memory>
#include <string>

// The board-eye calibration of one photo, run on a detached worker. Made and asked on the GUI
// thread; the worker shares only the engine's state, so a worker that ends after its engine has
// gone touches nothing freed. `finished` arrives queued on the engine's thread.
class Calibrate : public QObject {
  Q_OBJECT

 public:
  Calibrate();
  ~Calibrate() override;

  // Calibrates for a board of `boardSize` inches from the photo at `photoPath`.
  void Start(int boardSize, const std::wstring& photoPath);
  bool IsFinished() const;
  bool GetResult() const;

 signals:
  void finished();

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};
