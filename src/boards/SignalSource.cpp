/*
 * Moves equal blocks from a reading thread to one consumer thread through a ring. The thread has
 * the subclass fill a slot in ReadBlock and hands it on with CommitBlock; TakeBlock gives the
 * consumer the oldest counted slot. The filled count alone tells each side which slots it may
 * touch, and the stop flags with the two events end waits on either side. AllocRing must come
 * before StartReading and only while no reader runs, because it resets both indexes and may
 * replace the blocks.
 */
#include "boards/SignalSource.h"

#include "boards/BlockRingStore.h"
#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/CWinThread.h"
#include "platform/base/ClockWait.h"
#include "platform/base/FaultHooks.h"

namespace {

// Upper bounds for a single wait, not for the whole operation: each waiter checks its condition
// again afterwards and may wait once more.
constexpr DWORD kSpaceWaitMs = 5000;
constexpr DWORD kDataWaitMs = 1000;
constexpr DWORD kStopPollMs = 100;

}  // namespace

SignalSource::SignalSource() = default;

SignalSource::~SignalSource() {
  // The thread writes to the blocks and the dump, so it must have ended before either is given up.
  StopReading();
  CloseDump();
  BlockRingStore::Return(std::move(blocks_));
}

void SignalSource::GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias) {
  GetLocalFileTimeAndBias(time, bias);
  startTime = time;
  startBias = bias;
}

bool SignalSource::IsNativeRate(std::int32_t rate) { return rate == 32768 || rate == 65536 || rate == 196608; }

bool SignalSource::AttachBoard(BoardConfig* board) {
  icpError_ = 0;
  if (board == nullptr) return false;
  board_ = board;
  status_ = &board->status;
  return true;
}

bool SignalSource::AttachAndName(BoardConfig* board) {
  // The qualified call matters: a subclass may route its AttachBoard override here, and a virtual
  // call would then recurse without end.
  if (!SignalSource::AttachBoard(board)) return false;
  name_.Format(L"KT9_%d", board->boardNumber);
  return true;
}

bool SignalSource::IsSetupSupported(const ChannelSetup& channels) {
  if (!IsRateSupported(channels.sampleRate)) return false;
  for (int i = 0; i < kAcChannelSlots; ++i)
    if (channels.acOn[i] != 0 && !HasAcChannel(i)) return false;
  for (int i = 0; i < kDcChannelSlots; ++i)
    if (channels.dcOn[i] != 0 && !HasDcChannel(i)) return false;
  return channels.tachoOn == 0 || HasTacho(0);
}

void SignalSource::TakeChannels(const ChannelSetup& channels) {
  header_.channels = channels;
  pending_ = channels;
}

void SignalSource::SetupSimulatedStream() {
  header_.streamFormat = 2;
  header_.groupsPerBlock = 1024;
  header_.headBytes = 16;
  header_.rateCode = 0;
  // Only the header's rate is raised; pending_ still holds the rate that was asked for.
  RoundUpToStdRate(header_.channels.sampleRate);
  if (board_ != nullptr) {
    for (int i = 0; i < kAcChannelSlots; ++i)
      if (const AcSensor* s = board_->GetAcSensor(i)) header_.acSensors[i] = *s;
    for (int i = 0; i < kDcChannelSlots; ++i)
      if (const DcSensor* s = board_->GetDcSensor(i)) header_.dcSensors[i] = *s;
    if (const TachoSensor* s = board_->GetTachoSensor()) header_.tachoSensor = *s;
  }
  if (header_.channels.AcChannelCount() == 0) header_.channels.acOn[0] = 1;
  for (int i = 0; i < kAcChannelSlots; ++i) {
    header_.channelNumbers[i] = i;
    header_.channelGains[i] = 1.0f;
  }
  header_.factorA = 1.0f;
  header_.factorB = 1.0f;
  header_.startTime = GetLocalFileTime();
}

void SignalSource::RequestStop() {
  // The flags are set before the events so that a woken thread already sees them. This does not
  // wait for the reader to end; StopReading does.
  running_ = 0;
  stopRequested_ = 1;
  spaceFree_.SetEvent();
  dataReady_.SetEvent();
}

void SignalSource::AllocRing(std::uint32_t blockLength, std::uint32_t totalBytes, std::uint32_t rtmin,
                             std::uint32_t rtmax) {
  if (blockLength == 0) {
    MainLog.WriteLog(0, L"%s: alloc error (blocklen = 0)", name_);
    BlockRingStore::Return(std::move(blocks_));
    blocks_.clear();
    blockCount_ = 0;
    blockLength_ = 0;
    fullThreshold_ = 0;
    return;
  }
  // With 15 blocks' worth of bytes the ring gets 18 slots and counts as full at 17. An rtmax of 0
  // becomes 19 blocks, more than the ring holds, so the fill can never exceed it and no lag is
  // reported.
  const std::uint32_t perTotal = totalBytes / blockLength;
  if (rtmax == 0) rtmax = blockLength * (perTotal + 4);
  const std::uint32_t count = perTotal + 3;
  if (blockLength != blockLength_ || count != blockCount_) {
    BlockRingStore::Return(std::move(blocks_));
    blocks_.clear();
    blocks_ = BlockRingStore::Take(blockLength, count);
    blockLength_ = blockLength;
    blockCount_ = count;
  }
  rtmin_ = rtmin;
  rtmax_ = rtmax;
  nonRealTime_ = false;
  writeIndex_ = 0;
  readIndex_ = 0;
  {
    CSingleLock guard(&lock_, TRUE);
    filled_ = 0;
  }
  fill_ = 0;
  fullThreshold_ = count - 1;
  MainLog.WriteLog(0, L"%s: alloc (blocklen = %d, blockcnt = %d, rtmin = %d, rtmax = %d)", name_, blockLength, count,
                   rtmin, rtmax);
}

std::uint32_t SignalSource::Filled() {
  CSingleLock guard(&lock_, TRUE);
  return filled_;
}

bool SignalSource::StartReading() {
  StopReading();
  MainLog.WriteLog(0, L"%s: start reading...", name_);
  stopRequested_ = 0;
  endOfData_ = 0;
  readError_ = 0;
  // Set before the thread exists, so that a StopReading right after this call waits for the
  // thread, and so that the thread finds running_ already set when it enters its loop.
  alive_ = 1;
  running_ = 1;
  readerEnding_.ResetEvent();
  if (blocks_.empty() || AfxBeginThread(&SignalSource::ReadingThread, this, THREAD_PRIORITY_NORMAL) == nullptr) {
    MainLog.WriteLog(0, L"%s: start reading ERROR (begin thread", name_);
    alive_ = 0;
    running_ = 0;
    stopRequested_ = 1;
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrThread, 0, CString());
    return false;
  }
  return true;
}

void SignalSource::StopReading() {
  if (alive_ != 0) {
    MainLog.WriteLog(0, L"%s: stop reading...", name_);
    stopRequested_ = 1;
    // The event is manual-reset and set just before alive_ is cleared, so alive_ decides when the
    // wait is over. The wake-up is repeated each round for a reader that is waiting for space in a
    // full ring.
    while (alive_ != 0) {
      running_ = 0;
      spaceFree_.SetEvent();
      pm::WaitOnClock(readerEnding_, kStopPollMs);
    }
    dataReady_.SetEvent();
    MainLog.WriteLog(0, L"%s: stop reading OK", name_);
  }
  stopRequested_ = 1;
  running_ = 0;
  spaceFree_.SetEvent();
  dataReady_.SetEvent();
}

UINT SignalSource::ReadingThread(void* param) {
  auto* self = static_cast<SignalSource*>(param);
  try {
    self->OpenDump();
    if (self->OnReadingStart()) {
      self->ReadLoop();
      self->OnReadingStop();
    }
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"%s: reading exception %hs", self->name_, e.what());
    // A reader that failed must not look like one that reached the end of its data: TakeBlock
    // reports finished data only while this flag is clear.
    self->readError_ = 1;
  } catch (...) {
    MainLog.WriteLog(0, L"%s: reading exception", self->name_);
    self->readError_ = 1;
  }
  self->CloseDump();
  self->running_ = 0;
  self->readerEnding_.SetEvent();
  self->alive_ = 0;  // the last touch of the source: it may be destroyed from here on
  return 0;
}

void SignalSource::ReadLoop() {
  while (running_ != 0) {
    // A block whose ReadBlock fails is never counted, so the consumer does not see it.
    if (!ReadBlock(NextWriteBlock(), blockLength_) || !CommitBlock()) {
      running_ = 0;
      break;
    }
  }
}

std::uint32_t SignalSource::GetFillBytes() {
  CSingleLock guard(&lock_, TRUE);
  return fill_;
}

BYTE* SignalSource::NextWriteBlock() { return blocks_[writeIndex_].data(); }

bool SignalSource::CommitBlock() {
  // The dump comes before the count, while the block still belongs to the reader; once counted, it
  // may be taken at any moment.
  Dump(blocks_[writeIndex_].data(), blockLength_);
  {
    CSingleLock guard(&lock_, TRUE);
    ++filled_;
  }
  dataReady_.SetEvent();
  if (++writeIndex_ == blockCount_) writeIndex_ = 0;
  // One slot stays uncounted because the consumer may still be using the block it took last. With
  // 18 slots and 17 counted, the next write index is exactly that block, so the reader waits here
  // until another take releases it. Equality is enough, since the count rises by one and is
  // checked after each rise.
  while (Filled() == fullThreshold_) {
    if (running_ == 0) break;
    if (!OnInputBufferFull()) return false;
    spaceFree_.Lock(kSpaceWaitMs);
  }
  return true;
}

bool SignalSource::TakeBlock(BYTE*& block, std::uint32_t& length) {
  if (stopRequested_ != 0) return false;
  std::uint32_t filled = Filled();
  if (filled == 0) {
    pm::FaultInjected(kEmptyRingHook);
    // An empty ring means the consumer has caught up, so any lag is over whatever rtmin is.
    nonRealTime_ = false;
    if (status_ != nullptr) status_->SetRealTime(false);
    while (filled == 0 && alive_ != 0 && stopRequested_ == 0) {
      // The signal can be left over from a block already taken, so the count decides, not the
      // wait's result.
      dataReady_.Lock(kDataWaitMs);
      filled = Filled();
    }
    // The reader counts its last block before it ends: when it ended after the count was
    // read, one more look finds that block, which would otherwise be lost.
    if (filled == 0 && stopRequested_ == 0) filled = Filled();
    if (filled == 0) {
      // Finished data is reported only when the reader ended by itself, without an error and with
      // the end marked; a stop or a failed read just returns false.
      if (alive_ == 0 && readError_ == 0 && endOfData_ != 0 && status_ != nullptr) status_->SetDataFinished();
      return false;
    }
  }
  {
    CSingleLock guard(&lock_, TRUE);
    --filled_;
    fill_ = filled_ * blockLength_;
  }
  spaceFree_.SetEvent();
  // Two limits keep the state from flickering: it turns on above rtmax and off below rtmin, and a
  // fill between them changes nothing. The fill is measured after this take, so the block being
  // handed out is not included.
  if (nonRealTime_ && fill_ < rtmin_) {
    nonRealTime_ = false;
    if (status_ != nullptr) status_->SetRealTime(false);
  } else if (!nonRealTime_ && fill_ > rtmax_) {
    nonRealTime_ = true;
    if (status_ != nullptr) status_->SetRealTime(true);
  }
  block = blocks_[readIndex_].data();
  length = blockLength_;
  if (++readIndex_ == blockCount_) readIndex_ = 0;
  return true;
}

void SignalSource::OpenDump() {
  CloseDump();
  if (!GetLogSwitches().logData) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  CString name;
  name.Format(L"Data_%04d_%02d_%02d_%02d_%02d_%02d_%s.bin", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, name_);
  const std::wstring path = JoinPath(AppPaths::Get().LogDir, name.str());
  // Two boards started in the same second have their own names; an existing dump stays.
  if (FileExists(path)) return;
  dumpOpen_ = dump_.Create(path.c_str());
}

void SignalSource::Dump(const BYTE* block, std::uint32_t length) {
  if (dumpOpen_) dump_.Write(block, length);
}

void SignalSource::CloseDump() {
  if (!dumpOpen_) return;
  dump_.Close();
  dumpOpen_ = false;
}
