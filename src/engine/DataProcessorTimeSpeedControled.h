#pragma once
// The time waveform of a whole number of shaft revolutions, counted on the tacho pulses: one record per
// result, from the triggering pulse to the pulse that completes the revolutions.

#include "engine/DataProcessorTime.h"

class DataProcessorTimeSpeedControled : public DataProcessorTime {
 public:
  void ProcessBlock() override;
  bool HasRunPath() const override { return false; }
  void FreeBuffers() override { record_.Free(); }
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override { return 0; }
  bool Prepare(int argument) override;
  void Restart() override;

  int GetRevolutions() const { return revolutions_; }

 private:
  void CompleteRecord();

  int revolutions_ = 1;
  int counted_ = 0;
};
