#pragma once
// The producer of one measurement board's data blocks, each laid out as the board's data
// frames. The base owns what every source shares: a ring of equal blocks guarded by one
// lock and two auto-reset events, the reading thread that fills it through the
// subclass's read hooks, the consumer's take with its real-time watch, and the raw dump
// of everything read ("log data"). A subclass says how to connect, set up, start and
// stop, and how to make one block (or replaces the whole reading loop).
//
// Threads: the reading thread writes blocks and raises the filled count; the device
// loop's thread takes them. Only the filled count is shared under the lock; each index
// belongs to one side. A block belongs to the reader until it is counted and to the
// consumer from TakeBlock to its next call.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/io/StreamFile.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

struct BoardConfig;
class BoardStatus;

class SignalSource {
 public:
  SignalSource();
  virtual ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  virtual bool IsHardware() { return false; }
  virtual bool IsSimulated() { return true; }
  virtual bool QueryOption() { return false; }
  // True when each frame carries its head before its groups.
  virtual bool QueryRecordFlag() { return false; }
  // The display name of the source kind.
  virtual CString GetName() { return CString(L"LIVE"); }
  // The local time and bias now, given twice (time, then start time).
  virtual void GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias);
  virtual bool HasAcChannel(int /*channel*/) { return true; }
  virtual bool HasDcChannel(int /*channel*/) { return true; }
  virtual bool HasTacho(int /*index*/) { return true; }
  virtual bool IsRateSupported(std::int32_t /*rate*/) { return true; }
  // The boards' rate table: 32768, 65536 and 196608 Hz.
  virtual bool IsNativeRate(std::int32_t rate);
  virtual std::int32_t GetMaxRate() { return 32768; }
  // Clears the ICP-error flag; false for null, else keeps the board and its status.
  virtual bool AttachBoard(BoardConfig* board);
  virtual bool Connect() = 0;
  virtual bool Disconnect() = 0;
  virtual bool SetChannels(const ChannelSetup& channels) = 0;
  // The channels and rate last asked for.
  const ChannelSetup& GetRequestedChannels() const { return pending_; }
  virtual bool Setup() = 0;
  virtual bool StartTransfer(std::uint32_t initialBlocks) = 0;
  virtual bool StopTransfer() = 0;
  virtual bool GetBlock(BYTE*& block, std::uint32_t& length) = 0;
  // Fault hook a take asks when it finds the ring empty, before it looks at the reader.
  static constexpr std::string_view kEmptyRingHook = "SignalSource::EmptyRing";
  virtual std::uint32_t GetDeviceId() { return 0; }
  // After a bad frame head: a source whose data cannot heal (a stored record) marks them
  // damaged at the block it handed on last, gives that block and ends its data (true);
  // the loop then ends as at the end of the data. False for a source whose next cycle
  // may bring good frames again.
  virtual bool EndAsDamaged(std::int64_t& /*block*/) { return false; }

  // The ring: block count total / length + 3 (the reader never fills the last slot);
  // rtmax 0 becomes length x (total / length + 4). Reallocated only when the geometry
  // changes; otherwise only indexes and counters are reset.
  void AllocRing(std::uint32_t blockLength, std::uint32_t totalBytes, std::uint32_t rtmin, std::uint32_t rtmax);
  // The consumer's side: false at once after a stop request, or when the ring is empty and
  // the reader has ended (waiting up to 1 s at a time while it lives).
  bool TakeBlock(BYTE*& block, std::uint32_t& length);
  bool StartReading();
  void StopReading();
  // The requested rate accepted and every requested channel present.
  bool IsSetupSupported(const ChannelSetup& channels);

  const RecordingSetup& GetHeader() const { return header_; }
  const CString& GetLogName() const { return name_; }
  BoardConfig* GetBoard() const { return board_; }
  bool GetIcpError() const { return icpError_; }
  bool IsReading() const { return alive_ != 0; }
  bool IsBehindRealTime() const { return nonRealTime_; }
  std::uint32_t GetBlockCount() const { return blockCount_; }
  std::uint32_t GetFullThreshold() const { return fullThreshold_; }
  std::uint32_t GetBlockLength() const { return blockLength_; }
  // The ring's fill in bytes as the consumer last saw it.
  std::uint32_t GetFillBytes();
  const BYTE* GetRingMemory() const { return blocks_.empty() ? nullptr : blocks_[0].data(); }
  std::uint32_t GetRtMin() const { return rtmin_; }
  std::uint32_t GetRtMax() const { return rtmax_; }
  // Replays go round instead of ending at the end of their data.
  void SetLoop(bool loop) { loop_ = loop ? 1 : 0; }
  bool IsLooping() const { return loop_ != 0; }

 protected:
  virtual void ReadLoop();
  virtual bool ReadBlock(BYTE* block, std::uint32_t length) = 0;
  virtual bool OnReadingStart() = 0;
  virtual void OnReadingStop() = 0;
  // True: wait for space; false: stop reading.
  virtual bool OnInputBufferFull() = 0;
  // The ring slot the reader fills next, and handing it on: dumped, counted, signalled;
  // a full ring then asks OnInputBufferFull, and false means the reader must stop.
  BYTE* NextWriteBlock();
  bool CommitBlock();
  // Appends to the raw dump when it is open.
  void Dump(const BYTE* block, std::uint32_t length);

  // The simulated boards' stream: the pending channels with the rate raised to the
  // boards' next rate, one AC channel at least, the board's sensors, order 0 to 3, unit
  // scale factors, start time now.
  void SetupSimulatedStream();
  // The pending channel set also into the header.
  void TakeChannels(const ChannelSetup& channels);
  // Clears running and sets stop-requested: the reader ends after its block; a take waiting
  // for data and a reader waiting for space are woken, so the stop ends them at once.
  void RequestStop();
  // The board number for "KT9_%d", after the base attach.
  bool AttachAndName(BoardConfig* board);

  std::atomic<BYTE> icpError_{0};
  BoardConfig* board_ = nullptr;
  BoardStatus* status_ = nullptr;
  CString name_;
  RecordingSetup header_;
  ChannelSetup pending_;
  std::atomic<BYTE> running_{0};
  std::atomic<BYTE> alive_{0};
  std::atomic<BYTE> stopRequested_{1};
  std::atomic<BYTE> endOfData_{0};
  std::atomic<BYTE> readError_{0};
  std::atomic<BYTE> loop_{0};

 private:
  static UINT ReadingThread(void* param);
  void OpenDump();
  void CloseDump();
  // Under the lock.
  std::uint32_t Filled();

  std::uint32_t rtmin_ = 0;
  std::uint32_t rtmax_ = 0;
  bool nonRealTime_ = false;
  std::uint32_t blockCount_ = 0;
  std::uint32_t fullThreshold_ = 0;
  std::uint32_t blockLength_ = 0;
  std::vector<std::vector<BYTE>> blocks_;
  std::uint32_t writeIndex_ = 0;
  std::uint32_t readIndex_ = 0;
  std::uint32_t filled_ = 0;
  std::uint32_t fill_ = 0;
  CEvent dataReady_;
  CEvent spaceFree_;
  // Set by the reading thread just before it lets go of the source, so that a stop waits
  // for it instead of sleeping in steps (which would run a test clock ahead of the thread).
  CEvent readerEnding_{FALSE, TRUE};
  CCriticalSection lock_;
  bool dumpOpen_ = false;
  m7100::StreamFile dump_;
};
