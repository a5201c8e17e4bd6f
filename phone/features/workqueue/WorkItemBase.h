#pragma once

// One piece of work for a CWorkQueue thread. The queue owns it from insertion and deletes it
// after DoWork returns (or, unrun, when the queue is destroyed).
class WorkItemBase {
 public:
  virtual void DoWork(void* threadParameter) = 0;
  virtual ~WorkItemBase() = default;
};
