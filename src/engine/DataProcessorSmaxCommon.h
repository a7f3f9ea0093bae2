#pragma once
// The largest shaft displacement of an orbit: simultaneous blocks of two displacement probes, converted into
// orthogonal x and y, and the sample of largest radius; the subclasses keep the radius or the point. Free running
// or behind the trigger a block has a fixed length; trigger controlled it spans N revolutions.

#include <vector>

#include "engine/DataProcessor.h"
#include "engine/OrbitConverter.h"
#include "engine/SampleRing.h"

class StreamPair;

class DataProcessorSmaxCommon : public DataProcessor {
 public:
  DataProcessorSmaxCommon();
  ~DataProcessorSmaxCommon() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return collector_.Position(); }
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }

  virtual void InitAverager() = 0;
  // Takes the sample of largest radius at index i and publishes.
  virtual void AddLine(std::uint32_t i) = 0;
  virtual void RestartAverager() = 0;

  std::uint32_t GetBlockLength() const { return collector_.Capacity(); }
  int GetRevolutions() const { return revolutions_; }
  const OrbitConverter& GetConverter() const { return converter_; }

 protected:
  void Evaluate(std::uint32_t n);
  // After the subclass published: Restart when done, else the next block.
  void FinishBlock(bool done);

  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> radius2_;

 private:
  StreamPair* stream_ = nullptr;
  bool triggerControlled_ = false;
  int revolutions_ = 1;
  int counted_ = 0;
  DualSampleRing collector_;
  DualSampleRing pretrigger_;
  OrbitConverter converter_;
  std::vector<double> first_;
  std::vector<double> second_;
};
