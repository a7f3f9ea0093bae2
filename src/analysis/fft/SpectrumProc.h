#pragma once
// Conversions of spectra between acceleration, velocity and displacement: amplitudes
// divided or multiplied by the angular frequency of each line once or twice, phases
// shifted by a right angle per step. Integration types: 1 and 2 integrate, -1 and -2
// derive, 0 leaves the data unchanged.

#include <cstdint>

// The amplitude conversion record the graphs pass in.
struct AmplConversion {
  std::int32_t type = 0;
  std::uint32_t unused = 0;
  double f0 = 0.0;  // Hz of line 0
  double df = 0.0;  // line spacing, Hz
};

// The phase conversion record; the option byte tells the graph whether it converts at all.
struct PhaseConversion {
  std::int32_t type = 0;
  std::uint8_t option = 0;
  std::uint8_t leadSign = 0;
};

class Proc {
 public:
  virtual ~Proc() = default;
  // src and dst may be the same array.
  virtual void Apply(const double* src, double* dst, int count) = 0;
};

class NullProc : public Proc {
 public:
  void Apply(const double* src, double* dst, int count) override;
};

class AmplIntegral : public Proc {
 public:
  explicit AmplIntegral(const AmplConversion& record) : record_(record) {}

 protected:
  // dst = src converted with the given integration order by the data model's spectrum
  // kernel; an integrated 0 Hz line is 0.
  void Convert(const double* src, double* dst, int count, int order) const;

 private:
  AmplConversion record_;
};

class AmplIntegral1 : public AmplIntegral {
 public:
  using AmplIntegral::AmplIntegral;
  void Apply(const double* src, double* dst, int count) override { Convert(src, dst, count, 1); }
};

class AmplIntegral2 : public AmplIntegral {
 public:
  using AmplIntegral::AmplIntegral;
  void Apply(const double* src, double* dst, int count) override { Convert(src, dst, count, 2); }
};

class AmplDeriv1 : public AmplIntegral {
 public:
  using AmplIntegral::AmplIntegral;
  void Apply(const double* src, double* dst, int count) override { Convert(src, dst, count, -1); }
};

class AmplDeriv2 : public AmplIntegral {
 public:
  using AmplIntegral::AmplIntegral;
  void Apply(const double* src, double* dst, int count) override { Convert(src, dst, count, -2); }
};

class PhaseIntegral : public Proc {
 public:
  explicit PhaseIntegral(const PhaseConversion& record);
  // dst = src + shift, not wrapped.
  void Apply(const double* src, double* dst, int count) override;
  double GetShift() const { return shift_; }

 private:
  std::int32_t type_ = 0;
  std::uint32_t options_ = 0;
  double shift_ = 0.0;
};

// Owned by the caller; null when allocation fails.
Proc* CreateAmplProc(const AmplConversion& record);
Proc* CreatePhaseProc(const PhaseConversion& record);
