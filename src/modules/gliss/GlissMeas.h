#pragma once
// The greasing page's fixed pair of measurements on one channel: the overall RMS value of
// the high band (500 Hz to 25.6 kHz, g) and a fine spectrum (10 Hz to 25.6 kHz, 25 600
// lines, g). The pair owns their buffers; a poll tells the page when a new overall value
// arrived and keeps the run's first positive value as the reference.
//
// The engine writes the buffers under their locks; the poll reads under the same lock.
// Everything else is used by the user-interface thread only.

#include <cstdint>
#include <vector>

#include "buffers/DataBufferHolder.h"
#include "platform/base/WinTime.h"

class MeasDef;

namespace m7100 {
class DataBuffer;
}

class GlissMeas {
 public:
  GlissMeas() = default;
  ~GlissMeas();
  GlissMeas(const GlissMeas&) = delete;
  GlissMeas& operator=(const GlissMeas&) = delete;

  // The two definitions of a channel.
  static MeasDef MakeOverallDef(std::uint8_t channel);
  static MeasDef MakeSpectrumDef(std::uint8_t channel);

  // Builds both measurements and their buffers for the channel, values cleared.
  void Setup(std::uint8_t channel);
  bool IsChannel(std::uint8_t channel) const { return channel_ == channel; }
  std::uint8_t GetChannel() const { return channel_; }
  // Empties the list, then the overall and the spectrum buffer.
  void GetBuffers(std::vector<m7100::DataBuffer*>& buffers);
  // Called on every refresh of the page's window: takes a newer overall value.
  void PollChange();
  void ResetValues();

  bool IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  bool HasValue() const { return hasValue_; }
  double GetFirstValue() const { return firstValue_; }
  double GetCurrentValue() const { return currentValue_; }
  DataBufferHolder& GetOverall() { return overall_; }
  DataBufferHolder& GetSpectrum() { return spectrum_; }

 private:
  std::uint8_t channel_ = 0;
  DataBufferHolder overall_;
  DataBufferHolder spectrum_;
  FILETIME lastDataTime_{};
  bool changed_ = false;
  bool hasValue_ = false;
  double firstValue_ = 0.0;
  double currentValue_ = 0.0;
};
