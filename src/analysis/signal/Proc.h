#pragma once
// A procedure run over a signal by the evaluations of the processors.

namespace SignalAnalysis {

class Proc {
 public:
  virtual ~Proc() = default;
  virtual void Run() = 0;
};

}  // namespace SignalAnalysis
