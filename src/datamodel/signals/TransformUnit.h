#pragma once
// Transforms that show one set in another unit: a linear unit conversion of amplitudes
// (view unit), the conversion of a frequency response with integration and reciprocal
// (response view), and amplitudes in another detector or in decibels (display unit).
// While the input's and the output's unit agree, or the conversion between them is the
// identity, the output links to the input and nothing is computed.

#include <memory>

#include "datamodel/signals/SignalCharacteristics.h"
#include "datamodel/signals/SignalTransform.h"

namespace m7100 {

class TransformUnit : public SignalTransform {
 public:
  explicit TransformUnit(SignalSet& input);

  virtual int GetIntegrationOrder() const { return 0; }
  virtual bool IsSwapped() const { return false; }
  virtual bool IsIdentity() const = 0;
  virtual void ResetFactor() = 0;
  // Works out the conversion from the source unit to the target unit.
  virtual void SetTargetUnit(const SignalUnit& source, const SignalUnit& target) = 0;
  // Computes the output channel from the input channel.
  virtual void ApplyToChannel(int channel) = 0;
  // Characteristics for the output's values when it holds its own; null: the kind of
  // the input's.
  virtual std::shared_ptr<SignalCharacteristics> CreateCharacteristics() { return nullptr; }

 protected:
  void DoPrepare() override;
  void DoUpdate(int channel) override;

  SignalSet& input_;
  SignalSet output_;
};

// output = factor * input + offset between two units of one quantity, integrated over
// the abscissa when an integration order is set.
class TransformAmplViewUnit : public TransformUnit {
 public:
  explicit TransformAmplViewUnit(SignalSet& input) : TransformUnit(input) {}

  int GetIntegrationOrder() const override { return order_; }
  bool IsIdentity() const override;
  void ResetFactor() override;
  void SetTargetUnit(const SignalUnit& source, const SignalUnit& target) override;
  void ApplyToChannel(int channel) override;

 private:
  double factor_ = 1.0;
  double offset_ = 0.0;
  int order_ = 0;
};

// A frequency response in other numerator and reference units. When the force unit sits
// on the other side in the target, the response is shown as its reciprocal (swapped).
class TransformFrfViewUnit : public TransformUnit {
 public:
  explicit TransformFrfViewUnit(SignalSet& input) : TransformUnit(input) {}

  int GetIntegrationOrder() const override { return order_; }
  bool IsSwapped() const override { return swapped_; }
  bool IsIdentity() const override;
  void ResetFactor() override;
  void SetTargetUnit(const SignalUnit& source, const SignalUnit& target) override;
  void ApplyToChannel(int channel) override;

 private:
  double factor_ = 1.0;
  int order_ = 0;
  bool swapped_ = false;
};

// Stored RMS amplitudes in the target's detector, and in decibels against the target's
// scale when its mode says so.
class TransformAmplDisplayUnit : public TransformUnit {
 public:
  // The figures of a display channel, taken from the amplitude characteristics of the
  // same channel of the input (never by scanning the output) and converted like a value.
  class SignalCharacteristicsAmplInDisplayUnit : public SignalCharacteristicsAmpl {
   public:
    explicit SignalCharacteristicsAmplInDisplayUnit(const TransformAmplDisplayUnit& transform)
        : transform_(transform) {}

    // The peak too is a converted figure of the input, so it is taken again.
    void Invalidate() override;
    double GetMaxAbs() override;
    double GetPeak() override;
    const TransformAmplDisplayUnit& GetTransform() const { return transform_; }

   private:
    SignalCharacteristicsAmpl* Source(std::shared_ptr<SignalCharacteristics>& holder) const;

    const TransformAmplDisplayUnit& transform_;
  };

  explicit TransformAmplDisplayUnit(SignalSet& input) : TransformUnit(input) {}

  bool IsIdentity() const override;
  void ResetFactor() override;
  // The source is not used: the stored amplitudes are RMS values.
  void SetTargetUnit(const SignalUnit& source, const SignalUnit& target) override;
  void ApplyToChannel(int channel) override;
  std::shared_ptr<SignalCharacteristics> CreateCharacteristics() override;

  // One value in display terms; values below 1e-18 have no decibel level (no value).
  double Apply(double value) const;

 private:
  double factor_ = 1.0;
  bool decibels_ = false;
};

}  // namespace m7100
