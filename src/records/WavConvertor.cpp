/*
 * Encodes a time signal, or the two signals of an orbit, into WAV files whose second channel
 * carries the tacho marks. SetJob must have accepted a full scale before anything is written,
 * since it creates the sample format that WriteWav uses. Run chooses the one-signal or two-signal
 * path by measurement type, and both hand samples, status bytes and a limited count to WriteWav.
 * The clipped flag gathers over all files of a job and is reset by the next accepted SetJob.
 */
#include "records/WavConvertor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "boards/WavHeader.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/ErrorTexts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"
#include "records/ExportFile.h"

namespace {

constexpr DWORD kEndPauseMs = 500;

bool IsSingleSignal(MeasType type) { return type == kMeasTime || type == kMeasEnvTime; }

}  // namespace

// The job is ended here and not left to the base class, because Run uses the path and the format,
// which are destroyed earlier.
WavConvertor::~WavConvertor() { EndJob(); }

bool WavConvertor::SetJob(m7100::DataBuffer* buffer, const std::wstring& path, double fullScale,
                          std::int32_t encoding) {
  // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass. A
  // refusal returns before any member changes and leaves the previous job as it was.
  if (!std::isfinite(fullScale) || fullScale <= 0.0) {
    MainLog.WriteLog(0, L"Wav export: full scale %g refused", fullScale);
    return false;
  }
  buffer_ = buffer;
  clipped_ = false;
  path_ = path;
  format_.emplace(fullScale, encoding);
  return true;
}

bool WavConvertor::CanConvert(const m7100::DataBuffer* buffer) {
  if (buffer == nullptr || !buffer->HasData()) return false;
  const MeasType type = buffer->GetCurrentMeasDef().type;
  return IsSingleSignal(type) || type == kMeasOrbit;
}

void WavConvertor::Run() {
  // SetJob does not look at the buffer or the path, so both are tested here, along with a format
  // that was never set.
  if (CanConvert(buffer_) && !path_.empty() && format_) {
    if (IsSingleSignal(buffer_->GetCurrentMeasDef().type))
      WriteOneChannel();
    else
      WriteTwoChannels();
  }
  Sleep(kEndPauseMs);
  ClearRunning();
}

bool WavConvertor::WriteOneChannel() {
  auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer_);
  if (time == nullptr) return false;
  SetTotal(1);
  SetDone(0);
  // The header's count is limited by the capacity of the sample storage, so the encoding loop
  // stays inside it.
  const std::uint32_t count = std::min(buffer_->GetHeader().valueCount, time->GetCapacity());
  if (!WriteWav(path_, time->GetSamples(), time->GetStatusBytes(), count, buffer_->GetCurrentMeasDef())) return false;
  SetDone(1);
  return true;
}

bool WavConvertor::WriteTwoChannels() {
  auto* orbit = dynamic_cast<m7100::DataBufferOrbit*>(buffer_);
  if (orbit == nullptr) return false;
  SetTotal(2);
  SetDone(0);
  const std::uint32_t count = std::min(buffer_->GetHeader().valueCount, orbit->GetCapacity());
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  // Both files get the same status bytes, so their marker channels agree frame by frame. If the
  // first file fails, the second is not begun.
  if (!WriteWav(InsertBeforeExtension(path_, L"_A"), orbit->GetChannelA(), orbit->GetStatusBytes(), count, def)) return false;
  SetDone(1);
  if (!WriteWav(InsertBeforeExtension(path_, L"_B"), orbit->GetChannelB(), orbit->GetStatusBytes(), count, def)) return false;
  SetDone(2);
  return true;
}

bool WavConvertor::WriteWav(const std::wstring& path, const double* samples, const BYTE* flags, std::uint32_t count,
                            const MeasDef& def) {
  const WavSampleFormat& format = *format_;
  m7100::Unit unit = m7100::kUnitMillivolt;
  def.CopyUnitTo(unit);
  // The order of the entries is the order of the samples in a frame: signal first, marker second,
  // with 1 V as the marker's full scale.
  const std::vector<WavChannelInfo> channels = {WavChannelInfo(format.GetFullScale(), 1.0, unit),
                                                WavChannelInfo(1.0, 1.0, m7100::kUnitVolt)};
  const int bytes = format.GetBytesPerSample();
  // Calculated in 64 bits, as WAV sizes are 32-bit fields. 1,000,000 frames of two 3-byte samples
  // give 6,000,000 bytes; 536,870,912 frames of 4-byte samples would need 2^32 and are refused
  // before memory is taken.
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(count) * 2 * bytes;
  if (dataBytes + WavHeader::HeaderBytes(2) > 0xFFFFFFFFULL) return TellWriteError();
  WavHeader header;
  header.Init(static_cast<std::uint32_t>(def.GetSampleRate()), static_cast<std::uint32_t>(dataBytes), channels,
              format);

  // All frames are encoded in memory before the file is created, and then go out in one write.
  std::vector<unsigned char> frames(static_cast<std::size_t>(dataBytes));
  bool markClipped = false;  // the marker sits at the limit by design
  unsigned char* out = frames.data();
  for (std::uint32_t i = 0; i < count; ++i) {
    // A sample without a value is silence, as a NaN is, never a full-scale peak; an infinity
    // is a value beyond every full scale and clips as any such value does.
    const double value = samples[i];
    format.Encode(std::isinf(value) || !m7100::IsUndefined(value) ? value : 0.0, out, clipped_);
    out += bytes;
    // Bit 0 of the status byte is the tacho mark; other bits are ignored, and without status bytes
    // the marker channel stays at 0. Encode takes a value rather than an integer code, hence the
    // multiplication by the step.
    const std::int32_t mark = (flags != nullptr && (flags[i] & 1) != 0) ? format.GetMaxValue() : 0;
    format.Encode(mark * format.GetStep(), out, markClipped);
    out += bytes;
  }

  ExportFile file(path);
  if (!file.Create()) return TellWriteError();
  header.Write(file.Stream());
  if (!frames.empty()) file.Stream().Write(frames.data(), static_cast<std::uint32_t>(frames.size()));
  // The stream's error is tested first: after a failed write Finish is not called, so the
  // incomplete file does not get the target's name.
  if (file.Stream().GetError() != 0 || file.Finish() != m7100::NoError) return TellWriteError();
  return true;
}

// The result is false in each case, so a caller can report and leave in one statement.
bool WavConvertor::TellWriteError() {
  Ask(GetRetText(m7100::Write), kOk | kCancel, GetLastErrorText());
  return false;
}

// A minimum of -3.2 and a maximum of 2.5 give 3.2. The 0 for a missing buffer or missing extremes
// is no usable full scale: SetJob refuses it.
double DataBufferAbsPeak(const m7100::DataBuffer* buffer) {
  if (buffer == nullptr || !buffer->HasMinMax()) return 0.0;
  const double minimum = buffer->GetMinimum();
  const double maximum = buffer->GetMaximum();
  // A buffer that never received a value keeps the no-value mark in both extremes.
  if (m7100::IsUndefined(minimum) || m7100::IsUndefined(maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return 0.0;
  return std::max(std::fabs(minimum), std::fabs(maximum));
}
