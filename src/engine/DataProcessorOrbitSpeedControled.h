#pragma once
// The orbit over whole revolutions: from the triggering tacho pulse to the configured number of further pulses;
// a record that fills before them is an empty low-speed result.

#include "engine/DataProcessorOrbit.h"

class DataProcessorOrbitSpeedControled : public DataProcessorOrbit {
 public:
  void ProcessBlock() override;
  bool IsDone() const override { return done_ != 0; }
  bool Prepare(int argument) override;
  void Restart() override;

  int GetRevolutions() const { return revolutions_; }

 private:
  void CompleteRecord();

  int revolutions_ = 1;
  int counted_ = 0;
};
