#pragma once
// The mapping between spectrum line indices and abscissa values (frequencies) that the
// peak searches use. The measurement engine may supply other mappings; the linear one of
// a start and a step serves the spectra of the program.

namespace SignalAnalysis {

class AbscissaForPeak {
 public:
  virtual ~AbscissaForPeak() = default;
  virtual double GetStep() const = 0;
  // Fractional line index of an abscissa value.
  virtual double IndexOf(double abscissa) const = 0;
  virtual double ValueOfIndex(double index) const = 0;
  virtual double ValueAt(int line) const = 0;
};

class AbscissaForPeakByParams : public AbscissaForPeak {
 public:
  AbscissaForPeakByParams(double start, double step) : start_(start), step_(step) {}
  double GetStep() const override { return step_; }
  double IndexOf(double abscissa) const override { return (abscissa - start_) / step_; }
  double ValueOfIndex(double index) const override { return start_ + index * step_; }
  double ValueAt(int line) const override { return start_ + line * step_; }

 private:
  double start_;
  double step_;
};

}  // namespace SignalAnalysis
