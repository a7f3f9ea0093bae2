#pragma once
// Steps the own-input processors of a board over the positions of a block. The reference path steps position
// by position, every processor in order at each. The run path hands the processors that take runs the
// positions up to the nearest event of any of them in one call and steps the others through the same positions;
// at an event every processor takes its per-sample step, in order. Both give the same results.
//
// Stepping is done under the lock that a page's lock-all takes (the module's data lock). Given that lock, the
// stepper lets a waiting page in wherever every processor stands at the same position (so the page never sees
// one processor's result of a position without the others'), and it lets the lock go while the processors do
// the work they can do ahead of an event on their own state alone (DataProcessor::PrepareEvent): the position
// itself, where results are published, is then stepped under the lock again.

#include <vector>

class ChannelStreamManager;
class DataProcessor;

class ProcessorStepper {
 public:
  // The lock held while stepping, as the stepper uses it.
  class HeldLock {
   public:
    // Someone waits for the lock.
    virtual bool IsWanted() const = 0;
    virtual void Release() = 0;
    // Takes the lock again; one who waited for it has had it first.
    virtual void Retake() = 0;

   protected:
    ~HeldLock() = default;
  };

  // The processors in the order they are stepped; not owned.
  void SetProcessors(const std::vector<DataProcessor*>& processors);
  // The run path (the default) or the reference path.
  void SetRuns(bool on) { runs_ = on; }
  // At most positions from the stream manager's present one; false once the block's last position is done.
  // lock: the lock the caller holds while stepping, or none.
  bool Step(ChannelStreamManager& streams, int positions, HeldLock* lock = nullptr);

 private:
  // lock: given only where every processor is stepped, so that between two positions all stand at the same one.
  static bool StepPositions(const std::vector<DataProcessor*>& processors, ChannelStreamManager& streams,
                            int positions, HeldLock* lock);
  bool StepRuns(ChannelStreamManager& streams, int positions, HeldLock* lock);
  // The work ahead of the event at the present position, with the lock let go.
  void PrepareEvent(HeldLock& lock);
  static void LetWaiterIn(HeldLock* lock);

  std::vector<DataProcessor*> all_;
  std::vector<DataProcessor*> runProcessors_;
  std::vector<DataProcessor*> stepProcessors_;
  std::vector<DataProcessor*> preparing_;
  bool runs_ = true;
};
