#pragma once
// What the values of a signal set measure: a plain unit (Common), an amplitude with its
// detector and display mode (Ampl), or a frequency response of two units (Frf). Held
// through shared pointers and never changed once made.

#include <memory>

#include "datamodel/units/Unit.h"

namespace m7100 {

class SignalUnit {
 public:
  // Amplitude mode word meaning decibels (the scale is then the reference).
  static constexpr int kModeDecibels = 2;

  virtual ~SignalUnit() = default;

  // The unit of the values (the second unit of a response).
  virtual Unit GetDenominatorUnit() const = 0;
  virtual Unit GetNumeratorUnit() const { return Unit(); }
  virtual Unit GetReferenceUnit() const { return Unit(); }
  // 1 peak, 2 peak-to-peak, 3 RMS; 0 when the unit has no detector.
  virtual int GetDetector() const { return 0; }
  virtual int GetMode() const { return 0; }
  virtual double GetScale() const { return 1.0; }
  virtual int GetOption() const { return 0; }
  // Same class and equal fields.
  virtual bool Equals(const SignalUnit& other) const = 0;
};

class SignalUnitCommon : public SignalUnit {
 public:
  explicit SignalUnitCommon(const Unit& unit) : unit_(unit) {}

  Unit GetDenominatorUnit() const override { return unit_; }
  bool Equals(const SignalUnit& other) const override;

 private:
  Unit unit_;
};

class SignalUnitAmpl : public SignalUnit {
 public:
  static constexpr int kDetectorRms = 3;

  explicit SignalUnitAmpl(const Unit& unit, int detector = kDetectorRms, int mode = 0, double scale = 1.0,
                          int option = 0)
      : unit_(unit), detector_(detector), mode_(mode), scale_(scale), option_(option) {}

  Unit GetDenominatorUnit() const override { return unit_; }
  int GetDetector() const override { return detector_; }
  int GetMode() const override { return mode_; }
  double GetScale() const override { return scale_; }
  int GetOption() const override { return option_; }
  bool Equals(const SignalUnit& other) const override;

 private:
  Unit unit_;
  int detector_;
  int mode_;
  double scale_;
  int option_;
};

// A frequency response between two units (numerator and reference) with a mode word.
class SignalUnitFrf : public SignalUnit {
 public:
  SignalUnitFrf(const Unit& first, const Unit& second, int mode = 0) : first_(first), second_(second), mode_(mode) {}

  Unit GetDenominatorUnit() const override { return second_; }
  Unit GetNumeratorUnit() const override { return first_; }
  Unit GetReferenceUnit() const override { return second_; }
  int GetMode() const override { return mode_; }
  bool Equals(const SignalUnit& other) const override;

 private:
  Unit first_;
  Unit second_;
  int mode_;
};

// The unit of a set that got none: a common unit holding the undefined unit.
const std::shared_ptr<const SignalUnit>& DefaultSignalUnit();
// The unit of phase curves: a common unit holding the degree.
const std::shared_ptr<const SignalUnit>& DegreeSignalUnit();

}  // namespace m7100
