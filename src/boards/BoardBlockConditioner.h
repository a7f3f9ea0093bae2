#pragma once
// Turns a board's byte stream into sample blocks for the processors: collects the bytes
// of the ring blocks into data frames, checks each frame's head and packet number,
// decodes it, and for each completed output block conditions the samples (rate
// biquads, sensor linearisation), reports overloads and ICP states to the board status,
// makes the block's trigger bytes from the trigger source of the measurement, measures
// the speed from an AC channel when asked, and writes a line of DC values to the DC log
// every configured interval. What the processors read is the block view.
//
// Used only by the device loop's thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/IirFilter.h"
#include "analysis/filters/RateBiquad.h"
#include "analysis/pulses/PulseSpeedMeter.h"
#include "analysis/pulses/ThresholdCrossing.h"
#include "boards/BoardBlockView.h"
#include "boards/FrameDecoder.h"
#include "boards/FrameHeads.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class BoardStatus;
class FirChain;
class FrameSink;
class Logger;
class SignalSource;

// The trigger source of the measurement, filled by the board's module.
struct BoardTriggerSettings {
  bool tachoInput = false;  // trigger kind 1
  bool speedPulse = false;  // trigger kind 4
  bool manual = false;      // trigger kinds 2 and 5
  bool acLevel = false;     // trigger kind 3
  int channel = 0;          // AC channel of the level
  double level = 0.0;
  bool speedFromChannel = false;
  double hysteresis = 0.0;
};

// The DC log settings of section "LOG DC".
struct DcLogSettings {
  CString channels;  // global DC channel numbers separated by ","
  int files = 2;
  int intervalSeconds = 0;
  int historySeconds = 3600;
};

class BoardBlockConditioner {
 public:
  static constexpr int kChannels = 4;

  BoardBlockConditioner();
  ~BoardBlockConditioner();
  BoardBlockConditioner(const BoardBlockConditioner&) = delete;
  BoardBlockConditioner& operator=(const BoardBlockConditioner&) = delete;

  // Before every transfer, after the source's own set-up. Throws utils::UtilsError for
  // a stream the decoder refuses (its reason) and for a sensor linearisation file that
  // exists but cannot be used ("Err starting lin" around "Err initializing iir").
  void Setup(SignalSource& source, const BoardTriggerSettings& trigger, bool tachoWanted, bool tripleWanted);
  void Release();
  // A new measurement cycle: decoder, level detector, speed meter, frame and log counter.
  void BeginRound();
  // Copies what fits into the frame; true, with data and length advanced past the copied
  // bytes, when the frame is complete. A whole frame at the start of data is not copied: it
  // is read where it lies, which stays valid until the frame is processed.
  bool AppendToFrame(const BYTE*& data, std::uint32_t& length);
  // 0 valid, 1 bad signature, 2 bad checksum, 3 packet-number gap (logged; board error 17).
  int CheckPacketHead(const CString& name, BoardStatus* status);
  void ResetPacketCheck() { headCheck_.Reset(); }
  // A replay that goes round restarts its numbering at its first block: its packet
  // numbers are then not checked.
  void SetPacketNumberCheck(bool on) { headCheck_.SetSkipNumber(!on); }
  bool ProcessFrame();
  // 3 when any AC channel has a linearisation filter, else 0.
  int GetSettlingSeconds() const;
  // The value in the channel's 24-bit code, little-endian.
  void ToRawSample(int channel, double value, BYTE out[3]) const;
  // The initial blocks of the cycle; overload and DC flags are never held past their block.
  void SetInitialBlocks(std::uint32_t count);
  void SetDcChannelTarget(int channel, ExternalDcValue* source) { decoder_.SetDcSource(channel, source); }
  void AddBlockSink(std::shared_ptr<FrameSink> sink);
  void AddChannelSink(std::shared_ptr<FrameSink> sink);
  void AddDcSink(std::shared_ptr<FrameSink> sink);
  void SetFirChain(int channel, std::unique_ptr<FirChain> chain);
  void SetRestart(bool on) { view_.restart = on ? 1 : 0; }
  // No reader of the tacho in the measurement, so its bytes are left undecoded (FrameDecoder); kept across
  // set-ups, and taken by the next frame.
  void SetTachoSkipped(bool skipped) { decoder_.SetTachoSkipped(skipped); }

  const BoardBlockView& GetView() const { return view_; }
  BoardBlockView& GetView() { return view_; }
  FrameDecoder& GetDecoder() { return decoder_; }
  const FrameDecoder& GetDecoder() const { return decoder_; }
  // The head of the frame processed last (zeros before the first).
  const BYTE* GetLastHead() const { return frame_.empty() ? nullptr : lastHead_.data(); }
  bool IsBlockComplete() const { return decoder_.IsBlockComplete(); }
  std::int32_t GetBlockLength() const { return decoder_.GetBlockLength(); }
  std::uint32_t GetInitialBlocks() const { return initialBlocks_; }
  const std::vector<int>& GetLoggedChannels() const { return loggedChannels_; }
  std::int64_t GetLogInterval() const { return logInterval_; }
  std::int64_t GetLogLinesPerFile() const { return logLines_; }
  const CString& GetLogPath() const { return logPath_; }
  bool HasLinearisation(int channel) const { return lin_[static_cast<std::size_t>(channel)] != nullptr; }

  // The DC log settings of the program's settings file, overridden key by key by
  // "scriptEx.cfg"; negative numbers give the defaults.
  static DcLogSettings ReadDcLogSettings();
  // Blocks per second in the integer arithmetic of 100-ns units.
  static std::int64_t BlocksPerSecond(std::int32_t blockLength, std::int32_t sampleRate);

 private:
  void SetupLinearisation(SignalSource& source);
  void SetupDcLog(SignalSource& source);
  void ConditionBlock();
  void WriteDcLine();
  void MakeTriggerBytes();
  void SpeedFromChannel(const double* source, int n);

  FrameDecoder decoder_;
  PacketHeadCheck headCheck_;
  std::vector<BYTE> frame_;
  std::uint32_t frameFill_ = 0;
  const BYTE* current_ = nullptr;  // the complete frame: frame_ or the caller's data
  std::array<BYTE, 16> lastHead_{};
  BoardStatus* status_ = nullptr;
  BoardTriggerSettings trigger_;
  bool filtersActive_ = false;
  std::array<BYTE, kChannels> acOn_{};
  ThresholdCrossing level_;
  ThresholdCrossing hysteresis_;
  PulseSpeedMeter meter_;
  std::array<RateBiquad, kChannels> biquads_;
  std::array<std::unique_ptr<IirFilter>, kChannels> lin_;
  std::array<std::unique_ptr<FirChain>, kChannels> fir_;
  std::unique_ptr<Logger> dcLog_;
  std::vector<int> loggedChannels_;
  std::int64_t logInterval_ = 0;
  std::int64_t logLines_ = 0;
  std::int64_t logCounter_ = 0;
  CString logPath_;
  std::vector<BYTE> triggerBytes_;
  std::uint32_t initialBlocks_ = 0;
  BoardBlockView view_;
};
