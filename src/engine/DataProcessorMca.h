#pragma once
// Motor current signature analysis: a main current spectrum, one spectrum per phase and, with three phases, the
// phase shift of each phase to the next, measured by embedded sub-processors; once all are complete four fault
// indications are rated on a level scale of 1 to 255 (0: not evaluated): A the pole-pass sidebands around the
// supply line, B the unbalance of the phase currents, C the rotor-bar components over the noise floor, D the
// supply harmonics, taken at the supply line each phase current has near the supply frequency; a phase without
// such a line has no harmonic ratio, and with none that has one D stays not evaluated. The characteristic
// frequencies and their markers come from the MCSA buffer's evaluation.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/signal/Proc.h"
#include "analysis/signal/ProcNoiseLevel.h"
#include "engine/DataProcessor.h"
#include "engine/DataProcessorPhaseShift.h"
#include "engine/DataProcessorSpec.h"

namespace m7100 {
class DataBufferMca;
}
class SpeedCheckSpectrum;

// A value on the level scale: above 255.5 255, below 0 (or no number) 1, else x + 0.5 truncated and at least 1.
std::uint8_t McsaLevel(double x);

class DataProcessorMca : public DataProcessor {
 public:
  static constexpr int kPhases = 3;
  // Status bits of the result.
  static constexpr std::uint32_t kStatusNoSpeed = 0x80;
  static constexpr std::uint32_t kStatusNoSlip = 0x100;
  static constexpr std::uint32_t kStatusSpeedDiffers = 0x800;
  static constexpr std::uint32_t kStatusSupplyInvalid = 0x1000;
  static constexpr std::uint32_t kStatusSupplyDiffers = 0x4000;

  DataProcessorMca();
  ~DataProcessorMca() override;

  void ProcessBlock() override;
  void UpdateProgress() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override { return main_.GetProgressPosition(); }
  // The supply frequency and speed from the definition (else the board's), the buffer's evaluation, then the
  // set-up of the sub-processors; false with the first failing one's status and texts.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override { gate_.Rearm(); }
  int GetOnlineValueCount() const override { return 7; }
  void ComputeOverall() override;

  // As AttachOutputBuffer with the sub-processors bound without the board checks, each phase on its channel of
  // the definition with this processor's calibration of that input (a replay, a test).
  bool BindSubProcessors(m7100::DataBuffer* buffer);
  int GetPhaseCount() const { return phaseCount_; }
  const std::array<std::uint8_t, 4>& GetLevels() const { return levels_; }

 private:
  // The noise floor of a phase spectrum's rotor-bar window, over the spectrum the processor has at the time.
  class NoiseLevelProc : public SignalAnalysis::Proc {
   public:
    void Run() override;
    const DataProcessorSpec* spectrum = nullptr;
    double bandLow = 0.0;
    double bandHigh = 0.0;
    double level = 0.0;
    std::vector<SignalAnalysis::NoiseLevelEntry> entries;
  };

  bool TakeBuffer(m7100::DataBuffer* buffer);
  void ConfigureProgress();
  // The sub-processors in use: the main spectrum, the phase spectra and, with three phases, the phase shifts.
  struct SubList {
    DataProcessor* items[1 + 2 * kPhases] = {};
    int count = 0;
    DataProcessor** begin() { return items; }
    DataProcessor** end() { return items + count; }
  };
  SubList SubProcessors();
  void Evaluate();
  std::uint8_t RateSidebands() const;
  std::uint8_t RateRotorBars() const;
  void StoreResult();

  m7100::DataBufferMca* output_ = nullptr;
  DataProcessorSpec main_;
  DataProcessorSpec phases_[kPhases];
  DataProcessorPhaseShift shifts_[kPhases];
  NoiseLevelProc noise_[kPhases];
  bool noiseAttached_ = false;
  int phaseCount_ = kPhases;
  SpeedCheckSpectrum* speedCheck_ = nullptr;
  double detectedSupply_ = 0.0;  // what the phase shifts follow
  std::array<std::uint8_t, 4> levels_{};
  float currents_[kPhases] = {};
  float angles_[kPhases] = {};
  float ratios_[kPhases] = {};
};
