#pragma once
// A motor-current measurement (type 32): the 14 result values of the MCSA processor, a
// main current spectrum, three phase-current spectra and three phase shifts, and the
// evaluation that places the motor's characteristic frequencies on the spectra.

#include <array>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"
#include "datamodel/records/McsaEvaluation.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

class DataBufferMca : public DataBuffer {
 public:
  static constexpr int kResultCount = 14;
  static constexpr std::size_t kBlockSize = 56;
  static constexpr int kPhases = 3;
  // Marker and reference-level channel keys.
  static constexpr int kMainKey = 0;
  static constexpr int kRotorBarKey = 1;
  static constexpr int kHarmonicKey = 2;
  // Status bits of a record whose levels rest on a line frequency or speed that was not
  // measured: invalid line frequency, no speed, no usable slip, measured speed and detected
  // line frequency away from the ones evaluated.
  static constexpr std::uint32_t kEvaluationInDoubt = 0x80 | 0x100 | 0x800 | 0x1000 | 0x4000;

  DataBufferMca();

  // Derives the motor's frequencies from the line frequency and the speed (Hz), sets the
  // main spectrum's range and resolution, the channels of the sub-buffers, the markers,
  // reference levels and shown windows.
  void Evaluate(double lineFrequency, double speed);

  DataBuffer* GetSpectrumBuffer() { return spectrum_.Get(); }
  // i from 0 to 2; null outside.
  DataBuffer* GetPhaseSpectrumBuffer(int i);
  DataBuffer* GetPhaseShiftBuffer(int i);
  // The largest of result values 7, 8 and 9 that hold a value, at least 0; no value
  // (UndefinedValue) when none does (a phase not measured holds none).
  double GetLargestValue7To9() const;

  // The result values as stored (float32 each).
  std::array<float, kResultCount>& GetResults() { return results_; }
  const std::array<float, kResultCount>& GetResults() const { return results_; }
  void ClearResultBlock() { results_.fill(0.0f); }
  const McsaEvaluation& GetEvaluation() const { return evaluation_; }
  // Values 4 to 6 in A, 7 to 9 in degrees, the others without unit.
  static Unit GetResultUnit(int valueIndex);

  // -- records and payloads --
  // The result block (14 float32); reading a record evaluates it again with the
  // record's line frequency and speed.
  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  // The result block cleared and the seven sub-buffers reset.
  void ClearValues() override;
  // The unit of result value channel.
  Unit GetUnit(int channel) const override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;

  // -- values and trends --

  // -- conditions, references and durations --
  // The durations of the spectrum sub-buffer's current definition.
  double GetBlockDuration() const override;
  double GetMeasurementDuration(int processingMode) const override;
  double GetOverlap(int processingMode) const override;

 protected:
  // The result block in its stored little-endian layout.
  void PackResults(BYTE* bytes) const;
  void UnpackResults(const BYTE* bytes);
  void SetSubBufferChannels();
  void ConfigureMainSpectrum();
  void PlacePhaseSpectrumMarkers(DataBuffer& phaseSpectrum);
  void PlaceMainMarkers();

  DataBufferHolder spectrum_;
  std::array<DataBufferHolder, kPhases> phaseSpectra_;
  std::array<DataBufferHolder, kPhases> phaseShifts_;
  std::array<float, kResultCount> results_{};
  McsaEvaluation evaluation_;
};

}  // namespace m7100
