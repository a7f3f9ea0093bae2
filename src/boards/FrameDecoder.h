#pragma once
// Turns board data frames into scaled samples per AC channel, four DC values, per-block
// overload and clipping flags and a tacho stream, and hands them to the consumers
// attached to it (FrameSink). A frame is 1024 groups of 8 samples (3 bytes, little-endian
// 24-bit, per enabled channel in the board's slot order, then a tacho byte) and a 16-byte
// head after the groups, or before them for replayed records.
//
// Output blocks are 8192 samples, or three frames (24576) at 196608 Hz when triple blocks
// are asked for. Everything is allocated at Setup; Decode works in place on the block.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/pulses/PulseSpeedMeter.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class FrameSink;

// A DC value measured elsewhere that replaces a channel's head word; a value of at least
// the largest float means no value.
struct ExternalDcValue {
  CCriticalSection lock;
  float value = 0.0f;
};

class FrameDecoder {
 public:
  static constexpr int kChannels = 4;
  static constexpr std::int32_t kGroups = 1024;
  static constexpr std::int32_t kFrameSamples = kGroups * 8;
  // One AC count in mV before calibration and sensitivity: 6900 / 4194304.
  static constexpr double kAcStep = 6900.0 / 4194304.0;
  // One DC count: 24100 / 32768.
  static constexpr float kDcStep = 0.7354736328125f;

  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // False, logged, and the decoder left without channels, for a stream that would read
  // past a frame or give infinite samples: groups other than 1024, a head other than 16
  // bytes, a channel order that is no arrangement of 0 to 3, an enabled channel whose
  // calibration and sensitivity give a scale that is 0 or not finite, a rate code that is
  // not one of the boards' (it sizes the tacho delay line).
  bool Setup(const RecordingSetup& stream, bool headFirst, bool tachoWanted, bool tripleWanted);
  // The boards' rate codes, which are the tacho delay in samples: 12 at 32768 Hz, 9 at
  // 65536 Hz, 5 at 196608 Hz; 0 for a stream that states none (the simulated sources).
  static bool IsKnownRateCode(std::int32_t code) { return code == 0 || code == 5 || code == 9 || code == 12; }
  // Before each start of the transfer: stream time 0, tacho delay and pulse meter restarted.
  void Reset();
  // One frame of GetFrameBytes() bytes.
  void Decode(const BYTE* frame);

  // The head's check result (CheckFrameHead) at the head's place in the frame.
  int CheckHead(const BYTE* frame) const;
  const BYTE* HeadOf(const BYTE* frame) const { return frame + headPosition_; }

  void AddChannelSink(std::shared_ptr<FrameSink> sink);
  void AddBlockSink(std::shared_ptr<FrameSink> sink);
  void SetPrimarySink(std::shared_ptr<FrameSink> sink);
  void SetDcSource(int channel, ExternalDcValue* source);
  bool HasBlockSinkFor(int channel) const;
  // Further blocks for which a set overload, clipping or DC flag stays set.
  void SetHoldCounts(std::int32_t count) { holdCount_ = count; }
  // With nothing of the measurement reading the tacho (its marks, the speeds, the trigger bytes made of it),
  // the tacho bytes are not decoded at all: the tacho arrays stay 0 and no speed is ever valid. Kept across
  // Setup.
  void SetTachoSkipped(bool skipped) { tachoSkipped_ = skipped; }
  bool IsTachoSkipped() const { return tachoSkipped_; }

  // The 24-bit code that decodes to the value on the channel: value / scale truncated,
  // limited to +-0x7FFFFF before the conversion; NaN, and a channel without scale, give 0.
  std::int32_t RawFromValue(int channel, double value) const;
  // The same for count values into codes.
  void RawFromValues(int channel, const double* values, std::int32_t count, std::int32_t* codes) const;
  // The groups of a frame built back from values: per sample the codes (as RawFromValue) of the count
  // channels in the given order, 3 bytes each, then per group the tacho byte, bit j set when the mark of
  // the group's sample j is not 0 (0 without marks). values[k] holds groups * 8 values of channels[k].
  // Returns the groups' end.
  BYTE* EncodeGroups(const int* channels, const double* const* values, int count, const BYTE* marks,
                     std::int32_t groups, BYTE* out) const;

  std::int64_t GetFrameBytes() const { return dataBytes_ + 16; }
  std::int32_t GetBlockLength() const { return blockLength_; }
  std::int32_t GetMultiple() const { return multiple_; }
  // True right after the frame that completed an output block.
  bool IsBlockComplete() const { return counter_ == blockLength_ && blockLength_ > 0; }
  double GetStreamTime() const { return streamTime_; }
  double GetScale(int channel) const { return Valid(channel) ? scale_[channel] : 0.0; }
  const double* GetSamples(int channel) const;
  const BYTE* GetTachoFlags() const { return tachoOut_.data(); }
  const BYTE* GetDelayedTacho() const { return tachoDelayed_.data(); }
  const double* GetPulseSpeeds() const { return pulseSpeeds_.data(); }
  bool IsTachoMode() const { return tachoMode_; }
  bool GetOutFlag() const { return outFlag_; }
  bool IsAcOverload(int channel) const { return Valid(channel) && acOverload_[channel].flag; }
  bool IsClipped(int channel) const { return Valid(channel) && clipped_[channel].flag; }
  bool IsDcOverload(int channel) const { return Valid(channel) && dcOverload_[channel].flag; }
  double GetDcValue(int channel) const { return Valid(channel) ? dcValue_[channel] : 0.0; }
  bool IsDcNoValue(int channel) const { return Valid(channel) && dcNoValue_[channel]; }
  const RecordingSetup& GetStream() const { return stream_; }
  // Why the last Setup refused the stream; empty after one that took it.
  const CString& GetSetupError() const { return setupError_; }

  // The arrays of the current block for the owner's in-place work (filters, trigger).
  double* MutableSamples(int channel) { return const_cast<double*>(GetSamples(channel)); }
  BYTE* MutableTachoFlags() { return TachoWritten(tachoOut_.data()); }
  BYTE* MutableDelayedTacho() { return TachoWritten(tachoDelayed_.data()); }
  double* MutablePulseSpeeds() { return TachoWritten(pulseSpeeds_.data()); }

 private:
  // A published flag that stays set for the hold count of further blocks.
  struct HeldFlag {
    bool flag = false;
    std::int32_t hold = 0;
    void Publish(bool value, std::int32_t holdCount);
  };

  static bool Valid(int channel) { return channel >= 0 && channel < kChannels; }
  void Clear();
  void DecodeDc(const BYTE* head);
  void DecodeGroups(const BYTE* data);
  void DecodeTacho(const BYTE* data);
  // samples positions without a tacho flag, neither new nor in the delay line.
  void QuietTacho(std::int32_t samples);
  void FillQuietSpeed(double* to, std::size_t count, double speed);
  void StartQuietBlock();
  // The owner may change the tacho arrays through the pointer: they no longer hold a quiet block's values.
  template <class T>
  T* TachoWritten(T* array) {
    arraysQuiet_ = false;
    blockQuiet_ = false;
    return array;
  }
  BYTE Delay(BYTE flag);
  void CompleteBlock();

  RecordingSetup stream_;
  bool tachoMode_ = false;
  std::int32_t blockLength_ = 0;
  std::int32_t multiple_ = 1;
  std::int32_t counter_ = 0;
  std::int64_t headPosition_ = 0;
  std::int64_t dataPosition_ = 0;
  std::int64_t dataBytes_ = 0;
  std::int32_t groupBytes_ = 0;
  int slotCount_ = 0;
  std::array<int, kChannels> slotChannel_{};  // the channel of each place in a sample

  std::array<double, kChannels> scale_{};
  std::array<std::vector<double>, kChannels> samples_;
  std::array<bool, kChannels> collectedOverload_{};
  std::array<bool, kChannels> collectedClipping_{};
  std::array<HeldFlag, kChannels> acOverload_{};
  std::array<HeldFlag, kChannels> clipped_{};
  std::array<HeldFlag, kChannels> dcOverload_{};
  std::array<double, kChannels> dcValue_{};
  std::array<bool, kChannels> dcNoValue_{};
  std::array<ExternalDcValue*, kChannels> dcSources_{};
  std::int32_t holdCount_ = 0;

  std::vector<BYTE> tachoDelayed_;
  std::vector<BYTE> tachoOut_;
  std::vector<double> pulseSpeeds_;
  std::vector<BYTE> delayLine_;
  std::size_t delayPosition_ = 0;
  std::int32_t delayFlags_ = 0;  // flags set in the delay line
  bool tachoSkipped_ = false;
  // Writing a quiet block's tacho arrays again costs more than decoding it: the arrays of a block that was
  // quiet throughout at one speed are left as they are for the next block as quiet at the same speed.
  bool arraysQuiet_ = false;  // the arrays' positions not yet decoded in this block hold 0, 0, quietSpeed_
  double quietSpeed_ = 0.0;
  bool blockQuiet_ = false;  // every position of this block so far quiet at blockSpeed_ (if any)
  bool blockSpeedSet_ = false;
  double blockSpeed_ = 0.0;
  PulseSpeedMeter meter_;
  bool outFlag_ = false;

  double streamTime_ = 0.0;
  double frameTime_ = 0.0;
  CString setupError_;

  std::vector<std::shared_ptr<FrameSink>> channelSinks_;
  std::vector<std::shared_ptr<FrameSink>> blockSinks_;
  std::shared_ptr<FrameSink> primarySink_;
};
