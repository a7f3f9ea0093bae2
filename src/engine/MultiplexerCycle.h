#pragma once
// Which multiplexer position the measurement thread visits next and which modules it starts there. The rules
// read only three facts of a module: its board's multiplexer address, its run-time trigger mode (0 measures
// until the processors are done; any other mode keeps measuring) and whether all its processors are done.

#include <cstddef>
#include <vector>

struct CycleModul {
  int address = 0;
  int triggerMode = 0;
  bool done = false;
};

class MultiplexerCycle {
 public:
  MultiplexerCycle(const std::vector<int>& positions, const std::vector<CycleModul>& modules, bool hasLowBinary)
      : positions_(positions), modules_(modules), hasLowBinary_(hasLowBinary) {}

  // Continuous measuring: some module keeps measuring, or only binary on-line input is measured.
  bool IsRoundRobin() const;
  // The next position after index: round robin, or the next one with an unfinished module. False when the
  // search comes back to index: nothing is left to measure. cycleCompleted tells a wrap to the first position.
  bool NextPosition(int& index, bool& cycleCompleted) const;
  // The address of the position at index; 0 without positions.
  int AddressAt(int index) const;
  // Whether the modules of this position stop on their board's position time-out.
  bool SpeedCheckAtPosition() const;
  // The modules started at the address, in list order: a finished module is not started again while every
  // module measures until done.
  std::vector<std::size_t> ModulesToStart(int address) const;
  // A board loop restarts by itself only when it never has to give way to another position.
  bool AutoRestart() const { return positions_.size() <= 1; }

 private:
  bool AllPlain() const;
  bool PositionHasWork(int address) const;

  const std::vector<int>& positions_;
  const std::vector<CycleModul>& modules_;
  bool hasLowBinary_;
};
