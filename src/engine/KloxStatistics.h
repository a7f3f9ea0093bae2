#pragma once
// One group of N samples of the KLOX method: the energy of its positive samples and of the others, its extremes
// with their first positions, and the OR of its pulse and trigger marks. A complete group gives two curve values,
// the RMS of the negative and of the positive part, in the order in which its minimum and maximum came.

#include <cstdint>

class KloxStatistics {
 public:
  void Init(std::uint32_t groupSize);
  // True when x completed the group; the next call starts a new one.
  bool Add(double x, std::uint8_t pulse, std::uint8_t trigger);
  // Everything of the group cleared; the next sample starts a new group.
  void Reset();

  std::uint32_t GetGroupSize() const { return groupSize_; }
  std::uint32_t GetTaken() const { return taken_; }
  double GetFirst() const { return first_; }
  double GetSecond() const { return second_; }
  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  double GetPositiveSum() const { return positiveSum_; }
  double GetOtherSum() const { return otherSum_; }
  std::uint8_t GetPulses() const { return pulses_; }
  std::uint8_t GetTriggers() const { return triggers_; }

 private:
  void ClearGroup();
  void Complete();

  std::uint32_t groupSize_ = 0;
  std::uint32_t taken_ = 0;
  std::uint32_t minimumAt_ = 0;
  std::uint32_t maximumAt_ = 0;
  std::uint32_t positiveCount_ = 0;
  std::uint32_t otherCount_ = 0;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double positiveSum_ = 0.0;
  double otherSum_ = 0.0;
  double first_ = 0.0;
  double second_ = 0.0;
  std::uint8_t pulses_ = 0;
  std::uint8_t triggers_ = 0;
};
