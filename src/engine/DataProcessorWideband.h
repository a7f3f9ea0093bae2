#pragma once
// One overall value of an AC channel per result: a detector statistic (RMS, peak, peak-to-peak, crest factor,
// kurtosis, mean absolute value, or the RMS scaled to a peak) over a block of samples of the band-limited or
// demodulated stream, calibrated, averaged by the scalar averager and classified into an ISO 10816 zone. The
// speed-controlled kind takes a whole number of revolutions counted on the tacho pulses instead of a block.

#include <memory>
#include <optional>

#include "analysis/averaging/WidebandStats.h"
#include "analysis/limits/IsoZoneLimits.h"
#include "datamodel/sensors/IsoRecords.h"
#include "engine/AvgStat.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferStatic;
}
class StreamPair;

// Detection codes of an overall value.
enum WidebandDetection : int {
  kDetectRms = 0,
  kDetectTruePeak = 1,
  kDetectTruePeakToPeak = 2,
  kDetectCrest = 3,
  kDetectKurtosis = 4,
  kDetectMeanAbs = 5,
  kDetectScaledPeak = 6,
  kDetectScaledPeakToPeak = 7,
};

// The detector's value of the statistics; cal (its magnitude) scales all but crest factor and kurtosis. No value
// where the statistics give none (no samples, a crest factor or kurtosis of a block whose RMS is 0); 0 for an
// unknown code.
double DetectorValue(int detection, const WidebandStats& stats, double cal);

class DataProcessorWideband : public DataProcessor {
 public:
  bool ReadsTachoItself() const override { return false; }
  DataProcessorWideband() = default;
  ~DataProcessorWideband() override;

  void ProcessBlock() override;
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t count) override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return stats_.GetCount(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had or the pre-trigger ring cannot be allocated.
  bool Prepare(int argument) override;
  void Restart() override;
  // Crest factor and kurtosis have no on-line value.
  int GetOnlineValueCount() const override;
  void ComputeOverall() override;
  bool CanExportTxt() const { return true; }

  // The ISO machine class of the channel when there is no board to read it from.
  void SetMachineClass(const IsoMachineClass& machineClass) { machineClass_ = machineClass; }
  std::uint32_t GetBlockLength() const { return stats_.GetBlockLength(); }
  int GetDetection() const { return detection_; }
  unsigned GetZone() const { return zone_; }
  float GetExceededThreshold() const { return exceeded_; }
  int GetChannelCode() const { return channelCode_; }
  const SignalAnalysis::AvgStat* GetAverager() const { return averager_.get(); }

 protected:
  // The stream, the detection, the averager and the zone limits, common to both kinds.
  bool PrepareCommon(std::uint32_t blockLength);
  // The detector's value averaged, classified and published; restarts when done.
  void CompleteResult();

  m7100::DataBufferStatic* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  WidebandStats stats_;
  std::unique_ptr<SignalAnalysis::AvgStat> averager_;

 private:
  SampleRing pretrigger_;
  IsoZoneLimits zoneLimits_;
  std::optional<IsoMachineClass> machineClass_;
  int detection_ = kDetectRms;
  unsigned zone_ = 0;
  float exceeded_ = 0.0f;
  int channelCode_ = 0;
};

class DataProcessorWidebandSpeedControled : public DataProcessorWideband {
 public:
  // Counts tacho pulses.
  bool ReadsTachoItself() const override { return true; }
  void ProcessBlock() override;
  // Counts tacho pulses at every position.
  bool HasRunPath() const override { return false; }
  void FreeBuffers() override {}
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override { return 0; }
  bool Prepare(int argument) override;
  void Restart() override;

  int GetRevolutions() const { return revolutions_; }

 private:
  int counted_ = 0;
  int revolutions_ = 1;
};
