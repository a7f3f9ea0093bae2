#pragma once
// Writes the measured time signal of a data buffer as a two-channel WAV file: the signal,
// its full scale chosen by the user, and a marker channel at the largest sample wherever
// the tacho marked a sample. An orbit gives two files, "_A" and "_B" inserted before the
// extension of the file name (appended without one). A background job; a failed write is told
// through Ask. The file is written whole under ".tmp" and renamed in.

#include <cstdint>
#include <optional>
#include <string>

#include "boards/WavSampleFormat.h"
#include "platform/base/WinTypes.h"
#include "projects/Processor.h"

class MeasDef;

namespace m7100 {
class DataBuffer;
}

class WavConvertor : public Processor {
 public:
  WavConvertor() = default;
  ~WavConvertor() override;

  // False, logged, for a full scale that is not a finite number above 0.
  bool SetJob(m7100::DataBuffer* buffer, const std::wstring& path, double fullScale, std::int32_t encoding);
  // A buffer holding a measured time waveform (also of the envelope) or an orbit.
  static bool CanConvert(const m7100::DataBuffer* buffer);

  void Run() override;

  // The samples and the marker flags (bit 0 of each byte) of count frames, at the
  // definition's sample rate; false, told through Ask, when the file cannot be written.
  bool WriteWav(const std::wstring& path, const double* samples, const BYTE* flags, std::uint32_t count,
                const MeasDef& def);
  bool WriteOneChannel();
  bool WriteTwoChannels();
  // Whether a signal sample was beyond the full scale and written at the limit. This export
  // does not warn of it; the flag is there for who asks.
  bool WasClipped() const { return clipped_; }

 private:
  bool TellWriteError();

  m7100::DataBuffer* buffer_ = nullptr;  // not owned
  std::wstring path_;
  std::optional<WavSampleFormat> format_;
  bool clipped_ = false;
};

// The larger of the absolute minimum and maximum of the buffer's values; 0 for none.
double DataBufferAbsPeak(const m7100::DataBuffer* buffer);
