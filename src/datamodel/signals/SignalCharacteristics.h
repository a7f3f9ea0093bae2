#pragma once
// Cached figures of one channel's values, for scaling graphs: the largest absolute value
// (recomputed after every invalidation) and a running peak of it (kept until reset).
// The kind of the object tells graphs what the curve is (generic, time, amplitude).

#include <memory>

namespace m7100 {

class SignalPacket;

// The placeholder kind: every figure is 0 and nothing is cached.
class SignalCharacteristics {
 public:
  virtual ~SignalCharacteristics() = default;

  // A new object of the same kind with nothing computed and no owner.
  virtual std::shared_ptr<SignalCharacteristics> CreateEmpty() const;
  // Forgets the largest absolute value (the peak stays).
  virtual void Invalidate() {}
  virtual void ResetPeak() {}
  virtual double GetMaxAbs() { return 0.0; }
  virtual double GetPeak() { return 0.0; }

  // The packet whose values these figures describe; set by SignalPacket::SetCharacteristics.
  SignalPacket* GetOwner() const { return owner_; }
  void SetOwner(SignalPacket* owner) { owner_ = owner; }

 private:
  SignalPacket* owner_ = nullptr;
};

class SignalCharacteristicsCommon : public SignalCharacteristics {
 public:
  // The value of a figure that is not computed.
  static constexpr double kNotComputed = -1.7976931348623157e308;

  std::shared_ptr<SignalCharacteristics> CreateEmpty() const override;
  void Invalidate() override { maxAbs_ = kNotComputed; }
  void ResetPeak() override { peak_ = kNotComputed; }
  // Computed from the owner's values on demand. Without values (no owner, or an empty
  // packet) there is no largest value: the no-value marker, nothing cached.
  double GetMaxAbs() override;
  // The peak after bringing the largest absolute value up to date (a reset peak starts
  // again from it); no value while nothing has been computed.
  double GetPeak() override;

 protected:
  double maxAbs_ = kNotComputed;
  double peak_ = kNotComputed;
};

class SignalCharacteristicsTime : public SignalCharacteristicsCommon {
 public:
  std::shared_ptr<SignalCharacteristics> CreateEmpty() const override;
};

class SignalCharacteristicsAmpl : public SignalCharacteristicsCommon {
 public:
  std::shared_ptr<SignalCharacteristics> CreateEmpty() const override;
};

// The object as amplitude characteristics, or null for another kind.
SignalCharacteristicsAmpl* AsCharacteristicsAmpl(SignalCharacteristics* characteristics);

}  // namespace m7100
