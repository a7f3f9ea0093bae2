/*
 * Replays a WAV file as board data frames. Open checks the header, describes the file as a
 * recording setup and sizes a buffer for one block; ReadBoardFrame regroups one such block per
 * call and appends the numbered head. Rewind and Restart seek to the data start that Open saved,
 * and reading or seeking fails until an Open has succeeded.
 */
#include "boards/Wav24Reader.h"

#include <algorithm>

#include "boards/WavHeader.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"

namespace {

constexpr int kMaxChannels = 4;
constexpr int kSampleBytes = 3;

}  // namespace

bool Wav24Reader::Open(const std::wstring& path) {
  path_ = path;
  open_ = false;
  file_.ResetError();
  if (!file_.OpenRead(path.c_str())) {
    LogLastError(CString(L"Error while opening file"));
    return false;
  }
  WavHeader header;
  const int result = header.Read(file_);
  // The stream error is tested before the result, since Read also answers kOk when the stream
  // fails.
  if (file_.GetError() != 0) {
    LogLastError(CString(L"Error while reading header"));
    return false;
  }
  if (result != WavHeader::kOk) {
    MainLog.WriteLog(0, L"Wav header format error %d", result);
    return false;
  }
  if (header.bitsPerSample != 24) {
    MainLog.WriteLog(0, L"Wav header format error (not 24bit wav)");
    return false;
  }
  if (header.channels == 0 || header.channels > kMaxChannels) {
    MainLog.WriteLog(0, L"Wav header format error (%d channels)", header.channels);
    return false;
  }
  // The upper bound keeps the rate positive when it is cast to a signed 32-bit value below.
  if (header.samplesPerSec == 0 || header.samplesPerSec > 0x7FFFFFFFu) {
    MainLog.WriteLog(0, L"Wav header format error (%u Hz)", header.samplesPerSec);
    return false;
  }
  dataStart_ = file_.Tell();

  setup_ = DefaultRecordingSetup();
  for (int i = 0; i < kAcChannelSlots; ++i) {
    AcSensor& sensor = setup_.acSensors[i];
    sensor = AcSensor{};
    sensor.icp = 0;
    sensor.sensitivity = 1.0f;
    sensor.unit = m7100::Unit{12, 5};  // mV
    setup_.channels.acOn[i] = i < header.channels ? 1 : 0;
  }
  setup_.startTime = GetFileModifiedFileTime(path.c_str());
  setup_.channels.sampleRate = static_cast<std::int32_t>(header.samplesPerSec);
  RoundUpToStdRate(setup_.channels.sampleRate);

  // Two channels at 8192 samples per block need 2 * 8192 * 3 = 49152 bytes.
  buffer_.assign(static_cast<std::size_t>(header.channels) * setup_.SamplesPerBlock() * kSampleBytes, 0);
  InitKt9Header(head_);
  open_ = true;
  return true;
}

std::wstring Wav24Reader::GetFileName() const { return GetNamePart(path_); }

bool Wav24Reader::ReadBoardFrame(BYTE* out, std::int64_t length) {
  if (!open_ || length != setup_.BlockBytes()) return false;
  if (!file_.Read(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()))) return false;
  const std::size_t sampleBytes = static_cast<std::size_t>(setup_.AcChannelCount()) * kSampleBytes;
  const BYTE* in = buffer_.data();
  BYTE* p = out;
  // A group is 8 sample frames and one tacho byte: two channels give 48 + 1 = 49 bytes.
  for (std::int32_t g = 0; g < setup_.groupsPerBlock; ++g) {
    const std::size_t groupBytes = sampleBytes * 8;
    std::copy(in, in + groupBytes, p);
    in += groupBytes;
    p += groupBytes;
    *p++ = 0;  // no tacho
  }
  // The checksum covers the packet number in byte 3, so the number rises only after the copy; as a
  // byte it wraps from 255 to 0.
  head_[15] = XorChecksum(head_, 15);
  std::copy(head_, head_ + 16, p);
  ++head_[3];
  return true;
}

bool Wav24Reader::Rewind() {
  if (!open_) return false;
  file_.ResetError();
  return file_.SeekBegin(dataStart_);
}

bool Wav24Reader::Restart() {
  InitKt9Header(head_);
  return Rewind();
}
