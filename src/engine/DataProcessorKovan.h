#pragma once
// The KOVAN fault-source display: two overall values (velocity and, optionally, acceleration) against
// speed-dependent limits, and the energy of a velocity spectrum split into four fault shares around the
// harmonics of the running speed. Four sub-processors measure into the four sub-buffers of the KOVAN buffer;
// once both overall values (those present) and the spectrum are complete the record is evaluated. The
// optional amplitude-phase sub-processor measures on and on beside them and never holds the evaluation back.

#include <array>
#include <memory>

#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferKovan;
}

class DataProcessorKovan : public DataProcessor {
 public:
  // The sub-processors by their sub-buffer.
  enum Sub { kOverall1 = 0, kOverall2 = 1, kSpectrum = 2, kAmplitudePhase = 3 };
  static constexpr std::size_t kRecordSize = 79;

  DataProcessorKovan();
  ~DataProcessorKovan() override;

  void ProcessBlock() override;
  void FreeBuffers() override {}
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override;
  // The sub-processors set up on the sub-buffers; false when the first overall value or the spectrum cannot be,
  // with their status and texts. The second overall value and the amplitude-phase trend are dropped silently.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 6; }
  void ComputeOverall() override;

  // The sub-processors bound to the sub-buffers without the board checks, with this processor's channel and
  // calibration (a replay, a test); the optional ones only when asked.
  bool BindSubProcessors(m7100::DataBuffer* buffer, bool withOverall2, bool withAmplitudePhase);
  DataProcessor* GetSub(Sub which) const { return subs_[which].get(); }
  const std::array<BYTE, kRecordSize>& GetRecord() const { return record_; }

 private:
  bool TakeBuffer(m7100::DataBuffer* buffer);
  // The spectrum's description, the count-down and the children.
  void Configure();
  void Evaluate();

  m7100::DataBufferKovan* output_ = nullptr;
  std::unique_ptr<DataProcessor> subs_[4];
  double bandwidthFactor_ = 1.0;
  double startFrequency_ = 0.0;
  double lineSpacing_ = 0.0;
  std::array<BYTE, kRecordSize> record_{};
};
