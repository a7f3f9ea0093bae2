#pragma once
// A KOVAN measurement: the 79-byte result block of its processor and four sub-buffers
// (velocity and acceleration overall values, a velocity spectrum, amplitude and phase).

#include <array>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"

namespace m7100 {

class DataBufferKovan : public DataBuffer {
 public:
  static constexpr std::size_t kBlockSize = 79;
  static constexpr std::size_t kNoValueOffset = 70;
  static constexpr int kSubBuffers = 4;

  DataBufferKovan();

  // The values are complex numbers as (real, imaginary) pairs: the first number's real
  // part, then its imaginary part repeated up to the on-line value count; a list
  // without one whole number gives its first value alone.
  std::vector<double> FitToOnlineValueCount(const std::vector<double>& values) const override;

  // Bytes 0 to 69 zero, the no-value double at 70 to 77, byte 78 zero.
  void ClearResultBlock();
  // Copies the flag byte and the owner project to the four sub-buffers and re-creates
  // the fourth one's live trend (32, 64, trending on).
  void SyncSubBuffers();

  std::array<BYTE, kBlockSize>& GetResultBlock() { return block_; }
  const std::array<BYTE, kBlockSize>& GetResultBlock() const { return block_; }
  DataBufferHolder& GetSubBuffer(int i) { return subBuffers_[static_cast<std::size_t>(i)]; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;
  // g for channel 0, mm/s for the others.
  Unit GetUnit(int channel) const override;

  // -- values and trends --

  // -- conditions, references and durations --
  // The durations of the spectrum sub-buffer's definition.
  double GetBlockDuration() const override;
  double GetMeasurementDuration(int processingMode) const override;
  double GetOverlap(int processingMode) const override;

 protected:
  std::array<BYTE, kBlockSize> block_{};
  std::array<DataBufferHolder, kSubBuffers> subBuffers_;
};

}  // namespace m7100
