/*
 * Turns sound-card buffers into board frames with two buffers that circulate between the device
 * and OnData. OnReadingStart opens the device and queues both; ReadLoop waits for notices, and
 * OnData repacks each filled buffer into the ring and queues it again. A stop takes several
 * notices: with running_ at 0, the next data notice resets the device, a buffer that comes back
 * after that closes it, and the close notice ends the loop.
 */
#include "boards/SignalSourceMic.h"

#include <cstring>

#include "boards/BoardStatus.h"
#include "boards/Instrument.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"
#include "datamodel/measdef/SampleRates.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/CWinThread.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kTries = 3;
constexpr DWORD kRetryPauseMs = 100;
// One bit per channel slot, combined in GetCaptureFormat: slots 0 and 2 give 0x11.
constexpr std::uint32_t kChannelMasks[kAcChannelSlots] = {0x1, 0x2, 0x10, 0x20};

}  // namespace

SignalSourceMic::SignalSourceMic() { name_ = L"Mic"; }

SignalSourceMic::~SignalSourceMic() { StopReading(); }

bool SignalSourceMic::IsRateSupported(std::int32_t rate) { return rate > 0 && IsRatioOf2And3(kRate, rate); }

bool SignalSourceMic::SetChannels(const ChannelSetup& channels) {
  TakeChannels(channels);
  // Repack writes this geometry and the capture buffers are sized from it, so it is set here and
  // not left to the request.
  header_.groupsPerBlock = 1024;
  header_.headBytes = 16;
  for (int i = 0; i < kAcChannelSlots; ++i) channelOn_[i] = channels.acOn[i];
  return true;
}

bool SignalSourceMic::Setup() {
  if (board_ == nullptr) return false;
  for (int i = 0; i < kAcChannelSlots; ++i) {
    // A slot without a sensor keeps what the header already holds.
    if (const AcSensor* s = board_->GetAcSensor(i)) header_.acSensors[i] = *s;
    if (const DcSensor* s = board_->GetDcSensor(i)) header_.dcSensors[i] = *s;
  }
  if (const TachoSensor* t = board_->GetTachoSensor()) header_.tachoSensor = *t;
  LONG bias = 0;
  GetLocalFileTimeAndBias(header_.startTime, bias);
  header_.biasMinutes = bias;
  return true;
}

bool SignalSourceMic::StartTransfer(std::uint32_t /*initialBlocks*/) {
  const auto bytes = static_cast<std::uint32_t>(header_.BlockBytes());
  // Bytes of slightly more than one second: 65536 / 8192 samples per block is 8, plus 1 makes 9
  // blocks. The added block also covers the remainder that the integer division drops.
  const auto rtmin = static_cast<std::uint32_t>(bytes * (kRate / header_.SamplesPerBlock() + 1));
  AllocRing(bytes, 100000000, rtmin, 2 * rtmin);
  return StartReading();
}

bool SignalSourceMic::StopTransfer() {
  // Only the flag changes here; ReadLoop acts on it at its next data notice, so the device is
  // closed on the reading thread.
  running_ = 0;
  Log(L"stop transfer");
  return true;
}

bool SignalSourceMic::OnInputBufferFull() {
  Log(L"input buffer full");
  return false;
}

pm::CaptureFormat SignalSourceMic::GetCaptureFormat() const {
  pm::CaptureFormat format;
  // Count and mask must describe the same channels: with 0 and 2 on, the count is 2 and the mask
  // 0x11.
  format.channels = static_cast<std::uint16_t>(header_.channels.AcChannelCount());
  format.rate = kRate;
  format.bitsPerSample = 24;
  format.channelMask = 0;
  for (int i = 0; i < kAcChannelSlots; ++i)
    if (channelOn_[i] != 0) format.channelMask |= kChannelMasks[i];
  return format;
}

void SignalSourceMic::Repack(const BYTE* captured, BYTE* frame, BYTE packetNumber) const {
  // Eight rows of 3-byte samples, copied unchanged: two channels make 48 bytes, and the tacho byte
  // brings the group to 49 in the frame.
  const std::size_t groupSamples = 8u * 3u * static_cast<std::size_t>(header_.AcChannelCount());
  for (std::int32_t g = 0; g < header_.groupsPerBlock; ++g) {
    std::memcpy(frame, captured, groupSamples);
    captured += groupSamples;
    frame += groupSamples;
    *frame++ = 0;  // no tacho
  }
  std::memset(frame, 0, kKt9HeaderSize);
  frame[0] = 'K';
  frame[1] = 'T';
  frame[2] = '9';
  frame[3] = packetNumber;
  // The checksum covers the bytes before it, so it is formed after the packet number and all other
  // head bytes are in place.
  frame[kKt9HeaderSize - 1] = XorChecksum(frame, kKt9HeaderSize - 1);
}

void SignalSourceMic::Log(const wchar_t* text) {
  MainLog.WriteLog(0, L"Mic (%d): %s", GetCurrentThreadId(), text);
}

void SignalSourceMic::LogWaveError(int code, const wchar_t* operation) {
  // The error text comes from the capture object, so a fixed text stands in when there is none.
  const std::string text = capture_ ? capture_->ErrorText(code) : std::string("error decode error (UNKNOWN)");
  MainLog.WriteLog(0, L"Mic error: %hs (%s)", text.c_str(), operation);
}

bool SignalSourceMic::OnReadingStart() {
  Log(L"starting...");
  // A flag left from an earlier run would make the next stop close the device without a reset.
  resetDone_ = false;
  packetNumber_ = 0;
  capture_ = pm::CurrentAudioBackend().CreateCapture();
  const pm::CaptureFormat format = GetCaptureFormat();
  const int device = board_ != nullptr ? board_->sourceParam : -1;
  if (const int code = capture_->Open(pm::CaptureDeviceName(device), format)) {
    LogWaveError(code, L"open");
    // open_ is still false here, so dropping the object is all the clean-up needed.
    capture_.reset();
    return false;
  }
  open_ = true;
  // Exactly one frame's samples without tacho bytes and head, so one data notice yields one block:
  // two channels need 2 * 8192 * 3 = 49152 bytes.
  const auto bytes = static_cast<std::size_t>(format.channels * header_.SamplesPerBlock() * 3);
  // The device is given pointers to these buffers, so both get their final size before the first
  // is queued.
  for (pm::CaptureBuffer& b : buffers_) b.data.assign(bytes, 0);
  for (pm::CaptureBuffer& b : buffers_)
    if (const int code = capture_->AddBuffer(&b)) {
      LogWaveError(code, L"add buffer");
      // open_ is already set, so this closes the device again, including when only the first
      // buffer was queued.
      UnprepareHeaders();
      return false;
    }
  if (const int code = capture_->Start()) {
    LogWaveError(code, L"start");
    UnprepareHeaders();
    return false;
  }
  Log(L"started...");
  return true;
}

void SignalSourceMic::ReadLoop() {
  pm::CaptureNotice notice;
  while (capture_ && capture_->WaitNotice(notice)) {
    switch (notice.kind) {
      case pm::CaptureNotice::kOpen: Log(L"msg open"); break;
      case pm::CaptureNotice::kClose: Log(L"msg close"); return;
      case pm::CaptureNotice::kData:
        if (running_ != 0) {
          OnData(notice.buffer);
        } else {
          // Samples that arrive after the stop are dropped; the notice only drives the shutdown.
          StopCapture();
        }
        break;
    }
  }
}

void SignalSourceMic::OnData(pm::CaptureBuffer* buffer) {
  BYTE* block = NextWriteBlock();
  // The samples must be copied out before AddBuffer hands the memory back to the device. The
  // packet number is one byte and goes from 255 to 0.
  Repack(buffer->data.data(), block, packetNumber_++);
  if (const int code = capture_->AddBuffer(buffer)) {
    // The block just repacked is still committed below; the cleared flag takes effect at the next
    // notice.
    running_ = 0;
    readError_ = 1;
    LogWaveError(code, L"reading data add buffer");
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrReading, 0, CString());
  }
  if (!CommitBlock()) running_ = 0;
}

void SignalSourceMic::StopCapture() {
  if (!open_) return;  // closed already: the close notice follows
  // With no buffer queued (a requeue failed) a reset has nothing to give back and no
  // notice would follow: close at once.
  if (resetDone_ || capture_->Queued() == 0) {
    UnprepareHeaders();
  } else {
    Reset();
  }
}

void SignalSourceMic::Reset() {
  // Set before the first try, so that the next returned buffer leads to the close even if every
  // reset fails.
  resetDone_ = true;
  for (int i = 0; i < kTries; ++i) {
    const int code = capture_->Reset();
    if (code == 0) return;
    LogWaveError(code, L"reset");
    pm::CurrentClock().SleepMs(kRetryPauseMs);
  }
}

void SignalSourceMic::UnprepareHeaders() {
  if (!open_) return;
  // Cleared before closing, so that data notices still waiting do not close the device a second
  // time.
  open_ = false;
  for (int i = 0; i < kTries; ++i) {
    const int code = capture_->Close();
    if (code == 0) return;
    LogWaveError(code, L"close");
    pm::CurrentClock().SleepMs(kRetryPauseMs);
  }
}
