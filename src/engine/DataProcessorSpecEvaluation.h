#pragma once
// Evaluations of one source spectrum into one value: the diagnostic types (ISO machine vibration,
// unbalance, looseness, misalignment, other vibration, bearing condition). The value is undefined when the
// source result has no averages or a status beyond the input faults; an evaluation that needs the speed
// marks a source speed of exactly 0 so. A rule that does not hold gives 0.0.

#include <memory>
#include <set>
#include <vector>

#include "engine/DataProcessorDependent.h"

namespace m7100 {
class DataBufferSpec;
class DataBufferStatic;
}  // namespace m7100
namespace SignalAnalysis {
class CoupledSpecs;
}
struct InstrumentGlobals;

// Status bit of a result whose speed was needed and was 0.
inline constexpr std::uint32_t kStatusNoSpeed = 0x80;

class DataProcessorSpecEvaluation : public DataProcessorDependent {
 public:
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // The definition's source, which must be a spectrum.
  bool ResolveSources(m7100::IDataBufferById* buffers) override;
  // The source spectrum's id when it must compute the extra results (the speed) for this evaluation.
  std::set<std::uint32_t> GetExtraResultSources() const override;
  std::set<std::uint32_t> GetSpeedResultSources() const override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;
  void Evaluate() override;

  virtual double GetSourceValue(m7100::DataBufferSpec& source) = 0;
  virtual bool NeedsExtraResults() const = 0;
  virtual bool NeedsSpeed() const = 0;

  m7100::DataBufferSpec* GetSourceSpectrum() const { return source_; }

 protected:
  // The evaluation settings of the program; the defaults without set-up.
  const InstrumentGlobals& Globals() const;

  m7100::DataBufferStatic* output_ = nullptr;
  m7100::DataBufferSpec* source_ = nullptr;
};

// The evaluations that also compare the spectra of two groups of measuring points.
class DataProcessorSpecEvaluationWithCoupledSpecs : public DataProcessorSpecEvaluation {
 public:
  bool HasCoupledSpecs() const override { return true; }
  void SetCoupledSpecs(std::shared_ptr<SignalAnalysis::CoupledSpecs> specs) override { specs_ = std::move(specs); }
  bool NeedsExtraResults() const override { return true; }
  bool NeedsSpeed() const override { return true; }

  // The harmonics above 1x are small against 1x.
  bool AreHarmonicsLow(const m7100::DataBufferSpec& source) const;
  // 2x or 3x exceeds 1x by the parallel-misalignment coefficient.
  bool IsSecondOrThirdHigh(const m7100::DataBufferSpec& source) const;

 protected:
  // The source's id is in list B (HasId) / list A (HasSecondaryId) of the coupled spectra.
  bool InListB() const;
  bool InListA() const;

  std::shared_ptr<SignalAnalysis::CoupledSpecs> specs_;
};

class DataProcessorIsoMach : public DataProcessorSpecEvaluation {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
  bool NeedsExtraResults() const override { return true; }
  bool NeedsSpeed() const override { return false; }
};

class DataProcessorOther : public DataProcessorSpecEvaluation {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
  bool NeedsExtraResults() const override { return true; }
  bool NeedsSpeed() const override { return true; }
};

class DataProcessorUnbal : public DataProcessorSpecEvaluationWithCoupledSpecs {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
  bool IsSpeedLineDominant(const m7100::DataBufferSpec& source) const;
};

class DataProcessorLoos : public DataProcessorSpecEvaluationWithCoupledSpecs {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
};

class DataProcessorMisal : public DataProcessorSpecEvaluationWithCoupledSpecs {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
  bool AreHarmonicsDominant(const m7100::DataBufferSpec& source) const;
};

// The bearing condition: the RMS of the spectrum's median floor over the band without a half mask at each
// end. A source that is a median spectrum already is not filtered again.
class DataProcessorBear : public DataProcessorSpecEvaluation {
 public:
  double GetSourceValue(m7100::DataBufferSpec& source) override;
  bool NeedsExtraResults() const override { return false; }
  bool NeedsSpeed() const override { return false; }

  // Half the mask in lines: the half width in Hz over the line spacing, halves away from zero; 0 for a
  // spacing that is not positive.
  static int HalfMaskLines(double halfWidthHz, double lineSpacing);

 private:
  std::vector<double> work_;
};
