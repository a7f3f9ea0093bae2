#pragma once
// Steps the own-input processors of a board over the positions of a block. The reference path steps position
// by position, every processor in order at each. The run path hands the processors that take runs the
// positions up to the nearest event of any of them in one call and steps the others through the same positions;
// at an event every processor takes its per-sample step, in order. Both give the same results.

#include <vector>

class ChannelStreamManager;
class DataProcessor;

class ProcessorStepper {
 public:
  // The processors in the order they are stepped; not owned.
  void SetProcessors(const std::vector<DataProcessor*>& processors);
  // The run path (the default) or the reference path.
  void SetRuns(bool on) { runs_ = on; }
  // At most positions from the stream manager's present one; false once the block's last position is done.
  bool Step(ChannelStreamManager& streams, int positions);

 private:
  static bool StepPositions(const std::vector<DataProcessor*>& processors, ChannelStreamManager& streams,
                            int positions);
  bool StepRuns(ChannelStreamManager& streams, int positions);

  std::vector<DataProcessor*> all_;
  std::vector<DataProcessor*> runProcessors_;
  std::vector<DataProcessor*> stepProcessors_;
  bool runs_ = true;
};
