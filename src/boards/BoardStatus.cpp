/*
 * Keeps the state of one board consistent between the threads that write it and the display that
 * reads it. Nearly every setter compares the new value with the stored one first and returns early
 * when they agree, so a repeated call neither raises the changed flag nor writes a log line.
 * State, error and counters that belong together are written and read under the one lock. The
 * per-channel bytes rely on atomic exchange instead. Init and ResetDefaults share one clearing
 * routine, which expects the lock to be held already.
 */
#include "boards/BoardStatus.h"

#include <algorithm>

#include "core/log/Logger.h"

namespace {

void ClearBytes(std::atomic<BYTE>* bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = 0;
}

}  // namespace

BoardStatus::BoardStatus(const BoardStatus& other) { CopyFrom(other); }

BoardStatus& BoardStatus::operator=(const BoardStatus& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// Both locks are held for the whole copy, so no setter of either object that takes the lock can
// run between two fields.
void BoardStatus::CopyFrom(const BoardStatus& other) {
  CSingleLock theirs(&other.lock_, TRUE);
  CSingleLock mine(&lock_, TRUE);
  text_ = other.text_;
  name_ = other.name_;
  errorText_ = other.errorText_;
  errorFlagArgument_ = other.errorFlagArgument_;
  changed_ = other.changed_.load();
  tableIndex_ = other.tableIndex_;
  initialised_ = other.initialised_.load();
  cycleStarted_ = other.cycleStarted_.load();
  // The record is copied field by field because its atomic members make it non-copyable as a
  // whole.
  record_.length = other.record_.length;
  record_.time = other.record_.time;
  record_.error = other.record_.error;
  record_.flags = other.record_.flags;
  for (int i = 0; i < kChannels; ++i) {
    record_.icpError[i] = other.record_.icpError[i].load();
    record_.acOverload[i] = other.record_.acOverload[i].load();
    record_.dcOverload[i] = other.record_.dcOverload[i].load();
  }
  record_.nonRealTime = other.record_.nonRealTime.load();
  speedWait_ = other.speedWait_.load();
  retriggerWait_ = other.retriggerWait_.load();
  dataFinished_ = other.dataFinished_.load();
  writeError_ = other.writeError_.load();
  pretrigger_ = other.pretrigger_.load();
  savedCount_ = other.savedCount_.load();
  state_ = other.state_;
  current_ = other.current_;
  initial_ = other.initial_;
  remaining_ = other.remaining_;
  retriggerValue_ = other.retriggerValue_;
  std::copy(std::begin(other.spare_), std::end(other.spare_), std::begin(spare_));
}

// The caller holds the lock. Name, table index and the cycle-started flag are left alone, so a
// cycle begun earlier still counts as started afterwards. The state goes back to kMeasuring, not
// to kConnecting, which only BeginCycle enters.
void BoardStatus::ClearAll() {
  errorFlagArgument_ = 0;
  record_.length = kRecordLength;
  record_.time = 0;
  record_.error = 0;
  record_.flags = 0;
  ClearBytes(record_.icpError, kChannels);
  ClearBytes(record_.acOverload, kChannels);
  ClearBytes(record_.dcOverload, kChannels);
  record_.nonRealTime = 0;
  errorText_.Empty();
  speedWait_ = 0;
  retriggerWait_ = 0;
  retriggerValue_ = 0;
  dataFinished_ = 0;
  writeError_ = 0;
  pretrigger_ = 0;
  savedCount_ = 0;
  state_ = kMeasuring;
  current_ = 0;
  initial_ = 0;
  remaining_ = 0;
}

void BoardStatus::Init(std::int32_t tableIndex) {
  CSingleLock guard(&lock_, TRUE);
  tableIndex_ = tableIndex;
  name_.Format(L"Board_%d", tableIndex);
  ClearAll();
  std::fill(std::begin(spare_), std::end(spare_), 0);
  initialised_ = 1;
  MarkChanged();
}

// The name and table index given by Init survive, so later log lines still carry the board's name.
void BoardStatus::ResetDefaults() {
  CSingleLock guard(&lock_, TRUE);
  initialised_ = 0;
  ClearAll();
  MarkChanged();
}

void BoardStatus::SetError(std::int32_t code, int flagArgument, const CString& text) {
  CSingleLock guard(&lock_, TRUE);
  // Code 0 means no error and cannot be set here. With 17 recorded, a following 14 is dropped
  // together with its text and argument, so the three always describe the same error.
  if (record_.error != 0 || code == 0) return;
  record_.error = code;
  errorFlagArgument_ = flagArgument;
  errorText_ = text;
  MarkChanged();
  MainLog.WriteLog(0, L"%s: error (%d)", name_, code);
}

void BoardStatus::SetOk() {
  CSingleLock guard(&lock_, TRUE);
  if (record_.error == 0) return;
  record_.error = 0;
  errorText_.Empty();
  errorFlagArgument_ = 0;
  MarkChanged();
  MainLog.WriteLog(0, L"%s: ok", name_);
}

void BoardStatus::SetRealTime(bool behind) {
  CSingleLock guard(&lock_, TRUE);
  const BYTE value = behind ? 1 : 0;
  if (record_.nonRealTime == value) return;
  record_.nonRealTime = value;
  MarkChanged();
  MainLog.WriteLog(0, behind ? L"%s: error nonRT" : L"%s: RT", name_);
}

void BoardStatus::SetChannelByte(std::atomic<BYTE> (&bytes)[kChannels], int channel, bool on,
                                 const wchar_t* setLine, const wchar_t* clearLine) {
  if (channel < 0 || channel >= kChannels) return;
  const BYTE value = on ? 1 : 0;
  // The exchange compares and writes in one step, so of two threads setting the same state only
  // one logs it. The byte is stored before the changed flag is raised: in the opposite order a
  // reader could take the flag and still see the old byte.
  if (bytes[channel].exchange(value) == value) return;
  MarkChanged();
  MainLog.WriteLog(0, on ? setLine : clearLine, name_, channel);
}

void BoardStatus::SetIcpError(int channel, bool on) {
  SetChannelByte(record_.icpError, channel, on, L"%s: icp err %d", L"%s: icp ok %d");
}

void BoardStatus::SetAcOverload(int channel, bool on) {
  SetChannelByte(record_.acOverload, channel, on, L"%s: overload ac %d", L"%s: overload ac ok %d");
}

void BoardStatus::SetDcOverload(int channel, bool on) {
  SetChannelByte(record_.dcOverload, channel, on, L"%s: overload dc %d", L"%s: overload dc ok %d");
}

// The bytes are atomic although the setters lock, because the header's getters read them without
// the lock.
void BoardStatus::SetLockedByte(std::atomic<BYTE>& byte, bool on) {
  CSingleLock guard(&lock_, TRUE);
  const BYTE value = on ? 1 : 0;
  if (byte.exchange(value) != value) MarkChanged();
}

void BoardStatus::SetSpeedWait(bool on) { SetLockedByte(speedWait_, on); }
void BoardStatus::SetPretrigger(bool on) { SetLockedByte(pretrigger_, on); }
void BoardStatus::SetWriteError(bool on) { SetLockedByte(writeError_, on); }
void BoardStatus::SetDataFinished() { SetLockedByte(dataFinished_, true); }

void BoardStatus::SetRetriggerWait(bool on, std::int64_t value) {
  CSingleLock guard(&lock_, TRUE);
  const BYTE flag = on ? 1 : 0;
  bool changed = retriggerWait_.exchange(flag) != flag;
  // The value counts only while switching on; switching off keeps the last one readable. A new
  // value raises the changed flag even when the wait was already on.
  if (on && retriggerValue_ != value) {
    retriggerValue_ = value;
    changed = true;
  }
  if (changed) MarkChanged();
}

void BoardStatus::SetFlagBit(bool on) {
  CSingleLock guard(&lock_, TRUE);
  const std::uint32_t flags = on ? (record_.flags | 1u) : (record_.flags & ~1u);
  if (flags == record_.flags) return;
  record_.flags = flags;
  MarkChanged();
}

void BoardStatus::SetSavedCount(std::int32_t count) { savedCount_ = count; }

void BoardStatus::BeginCycle() {
  CSingleLock guard(&lock_, TRUE);
  if (state_ == kConnecting) return;
  state_ = kConnecting;
  cycleStarted_ = 1;
  MarkChanged();
}

void BoardStatus::StartWaiting(std::int64_t remaining) {
  CSingleLock guard(&lock_, TRUE);
  // A second call while waiting is ignored, so it cannot restart a countdown already under way.
  if (state_ == kWaiting) return;
  state_ = kWaiting;
  remaining_ = remaining;
  MarkChanged();
}

// Takes the elapsed span off the waiting time, in 100-ns units: 50,000,000 (5 s) less a span of
// 10,000,000 leaves 40,000,000. The result is not held at zero. Any state but kTerminated is
// turned into kWaiting.
void BoardStatus::CountDown(std::int64_t span) {
  CSingleLock guard(&lock_, TRUE);
  if (state_ == kTerminated) return;
  state_ = kWaiting;
  remaining_ -= span;
  MarkChanged();
}

void BoardStatus::SetMeasuring() {
  CSingleLock guard(&lock_, TRUE);
  // A terminated cycle stays terminated even if a late call reports measuring.
  if (state_ == kMeasuring || state_ == kTerminated) return;
  state_ = kMeasuring;
  MarkChanged();
}

void BoardStatus::SetFinishing(std::int32_t amount) {
  CSingleLock guard(&lock_, TRUE);
  // The first call fixes the amount that later ones are measured against. With 10, then 7, then
  // 12, initial_ stays 10 while current_ goes 10, 7, 10, since min(12, 10) caps it.
  if (state_ != kFinishing) {
    state_ = kFinishing;
    initial_ = amount;
    current_ = amount;
  } else {
    const std::int32_t current = std::min(amount, initial_);
    if (current == current_) return;
    current_ = current;
  }
  MarkChanged();
}

void BoardStatus::SetTerminated() {
  CSingleLock guard(&lock_, TRUE);
  if (state_ == kTerminated) return;
  state_ = kTerminated;
  MarkChanged();
}

void BoardStatus::SetComplete() {
  CSingleLock guard(&lock_, TRUE);
  if (state_ == kComplete) return;
  state_ = kComplete;
  MarkChanged();
}

BoardStatus::Progress BoardStatus::GetProgress() const {
  CSingleLock guard(&lock_, TRUE);
  // All four values are taken under one lock, so the state always matches its counters.
  return Progress{state_, current_, initial_, remaining_};
}

std::int32_t BoardStatus::GetError() const {
  CSingleLock guard(&lock_, TRUE);
  return record_.error;
}

CString BoardStatus::GetErrorText() const {
  CSingleLock guard(&lock_, TRUE);
  return errorText_;
}

int BoardStatus::GetErrorFlagArgument() const {
  CSingleLock guard(&lock_, TRUE);
  return errorFlagArgument_;
}

std::int64_t BoardStatus::GetRetriggerValue() const {
  CSingleLock guard(&lock_, TRUE);
  return retriggerValue_;
}

std::uint32_t BoardStatus::GetFlags() const {
  CSingleLock guard(&lock_, TRUE);
  return record_.flags;
}

bool BoardStatus::AnyOf(const std::atomic<BYTE> (&bytes)[kChannels]) {
  for (const auto& b : bytes)
    if (b != 0) return true;
  return false;
}

bool BoardStatus::ByteOf(const std::atomic<BYTE> (&bytes)[kChannels], int channel) {
  // A channel outside 0 to 3 reads as not set, and the range test must come first to keep the
  // index within the array.
  return channel >= 0 && channel < kChannels && bytes[channel] != 0;
}
