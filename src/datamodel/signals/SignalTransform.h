#pragma once
// Lazy nodes between signal sets: a transform owns its output sets, reads its input sets
// and computes an output channel only when a reader asks for it (SignalSet::Update) and
// only once until an invalidation says the inputs changed. Where a conversion is the
// identity the output links to the input and nothing is copied.
//
// The protocol a transform keeps as the producer of its outputs: a prepared flag (the
// outputs' links and conversions are set up) and the channels done (computed since the
// last invalidation). The invalidations of SignalSet clear them.

#include <algorithm>
#include <memory>
#include <vector>

#include "datamodel/signals/SignalSet.h"

namespace m7100 {

class TransformUnit;

class SignalTransform {
 public:
  SignalTransform() = default;
  virtual ~SignalTransform() = default;
  SignalTransform(const SignalTransform&) = delete;
  SignalTransform& operator=(const SignalTransform&) = delete;

  // Sets up the outputs' links and conversion, once until the next full invalidation.
  void Prepare();
  // Brings the inputs' channel up to date and computes the output channel, once until
  // the channel is invalidated.
  void Update(int channel);

  // The unit of the (first) output set.
  void SetOutputUnit(std::shared_ptr<const SignalUnit> unit);
  // The first output is the only one of a one-output transform; the second output of
  // such a transform is that one too.
  SignalSet& GetOutput() { return *outputs_.front(); }
  SignalSet& GetFirstOutput() { return *outputs_.front(); }
  SignalSet& GetSecondOutput() { return *outputs_.back(); }
  const std::vector<SignalSet*>& GetOutputs() const { return outputs_; }

  // The producer state, for the invalidations of the output sets.
  bool IsPrepared() const { return prepared_; }
  void SetPrepared(bool prepared) { prepared_ = prepared; }
  bool IsDone(int channel) const { return std::find(done_.begin(), done_.end(), channel) != done_.end(); }
  bool AnyDone() const { return !done_.empty(); }
  void MarkDone(int channel) {
    if (!IsDone(channel)) done_.push_back(channel);
  }
  void ClearDone(int channel) { done_.erase(std::remove(done_.begin(), done_.end(), channel), done_.end()); }
  void ClearAllDone() { done_.clear(); }

 protected:
  virtual void DoPrepare() = 0;
  virtual void DoUpdate(int channel) = 0;
  // Each output set, in order, from the constructor of the transform that owns it.
  void RegisterOutput(SignalSet& output) { outputs_.push_back(&output); }

 private:
  bool prepared_ = false;
  // A few channels at most; a vector keeps its room when cleared, so marking a result allocates nothing.
  std::vector<int> done_;
  std::vector<SignalSet*> outputs_;
};

// Real and imaginary part to amplitude "A" (amplitude characteristics) and phase "P" in
// degrees, -180 to 180 (degree unit, common characteristics).
class TransformAmplPhase : public SignalTransform {
 public:
  TransformAmplPhase(SignalSet& real, SignalSet& imaginary);

 private:
  void DoPrepare() override;
  void DoUpdate(int channel) override;

  SignalSet& real_;
  SignalSet& imaginary_;
  SignalSet amplitude_;
  SignalSet phase_;
};

// Amplitude and phase in degrees to real part "Re" and imaginary part "Im".
class TransformRealImag : public SignalTransform {
 public:
  TransformRealImag(SignalSet& amplitude, SignalSet& phase);

 private:
  void DoPrepare() override;
  void DoUpdate(int channel) override;

  SignalSet& amplitude_;
  SignalSet& phase_;
  SignalSet real_;
  SignalSet imaginary_;
  std::vector<double> radians_;
};

// Two outputs that show the two inputs in order, or exchanged while the selector
// reports a swapped response. A change of the selector invalidates both outputs.
class TransformSwapSignals : public SignalTransform {
 public:
  TransformSwapSignals(SignalSet& first, SignalSet& second, TransformUnit& selector);

 private:
  void DoPrepare() override;
  void DoUpdate(int channel) override;

  SignalSet& first_;
  SignalSet& second_;
  TransformUnit& selector_;
  SignalSet firstOutput_;
  SignalSet secondOutput_;
};

// The phase as shown beside the amplitude of a unit transform: shifted by 90 degrees per
// integration order, negated for a swapped response, wrapped into (-180, 180] or, when
// chosen, into [0, 360). Without any of these the output links to the phase input.
class TransformPhaseViewUnit : public SignalTransform {
 public:
  TransformPhaseViewUnit(SignalSet& phase, TransformUnit& amplitude);

  void SetRange360(bool range360);
  // Which sense a 90-degree step per integration takes.
  void SetPhaseConvention(bool convention);

 private:
  void DoPrepare() override;
  void DoUpdate(int channel) override;
  double ToView(double phase) const;

  SignalSet& phase_;
  TransformUnit& amplitude_;
  SignalSet output_;
  double shift_ = 0.0;
  bool negate_ = false;
  bool range360_ = false;
  bool convention_ = false;
};

}  // namespace m7100
