/*
 * Drives a measurement board through the FTDI driver. Connect opens and configures the device,
 * Setup exchanges the set-up frame and fills the header from the answer, and StartTransfer sizes
 * the ring and starts the reading. On the reading side OnReadingStart sends the start command,
 * ReadLoop fills ring blocks and OnReadingStop ends the stream. The driver handle, its last status
 * and the running flag are shared by these paths, and every command goes out sealed with its code,
 * count and checksum.
 */
#include "boards/SignalSourceHw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "boards/BoardProcessValues.h"
#include "boards/BoardStatus.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/MultiplexerControl.h"
#include "core/fs/AppPaths.h"
#include "core/io/Config.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/Clock.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr BYTE kSetupCode = 0x05;
constexpr BYTE kStartCode = 0xDE;
constexpr BYTE kStopCode = 0xDD;
constexpr BYTE kResetCode = 0xB4;
constexpr BYTE kOutputCode = 0x09;
constexpr BYTE kUnlockCode = 0xAE;
constexpr BYTE kFlashReadCode = 0xFD;
constexpr BYTE kFlashWriteCode = 0xFE;
constexpr BYTE kResetRequest = 0xEF;
constexpr int kTries = 3;
constexpr DWORD kWakeQuietMs = 5000;
constexpr DWORD kDrainMs = 5000;
constexpr DWORD kTimeoutMs = 1000;
constexpr int kAnswerFloats = 6;
// Six floats of four bytes from byte 13 end at byte 36.
constexpr int kFloatsAt = 13;
constexpr int kStartAnswerBytes = 16;

// Every open and close of a board.
CCriticalSection& BoardLock() {
  static CCriticalSection lock;
  return lock;
}

// The code goes into the stream header, the bits into byte 3 of the set-up frame. The bits leave
// the two lowest positions clear, because BuildSetupFrame uses 0x03 there for the flag byte.
struct RateEntry {
  std::int32_t rate;
  std::int32_t code;
  BYTE bits;
};
constexpr RateEntry kRates[] = {{32768, 12, 0x00}, {65536, 9, 0x48}, {196608, 5, 0x90}};

// Each byte is widened to 32 bits before the shift, so a first byte of 0x80 or more does not run
// into a sign bit. Bytes 3F 80 00 00 give 0x3F800000, which FloatOfWord turns into 1.0.
std::uint32_t BigEndian32(const BYTE* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const BYTE* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

float FloatOfWord(std::uint32_t word) {
  float f = 0.0f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}

// Returns -1 for anything but a hex digit, which lets ReadServiceWord reject the whole text.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

SignalSourceHw::SignalSourceHw() = default;

SignalSourceHw::~SignalSourceHw() { Close(); }

bool SignalSourceHw::AttachBoard(BoardConfig* board) {
  if (!SignalSource::AttachBoard(board)) return false;
  boardIndex_ = board->boardNumber;
  // The log name of board 0 is KT9_0, while the descriptor Connect opens for it is plain KT9.
  name_.Format(L"KT9_%d", boardIndex_);
  return true;
}

bool SignalSourceHw::IsChannelSetSendEnabled() {
  // The leading :: picks the free function; without it the private static member of the same name
  // would be called.
  return ::HasMultiplexer() ? GetInstrumentGlobals().multiplexerSetIcp : true;
}

bool SignalSourceHw::IcpSupplyOn(const AcSensor& sensor) { return sensor.icp != 0 && IsChannelSetSendEnabled(); }

bool SignalSourceHw::Connect() {
  if (boardIndex_ > 7) {
    MainLog.WriteLog(0, L"%s: index error", name_);
    return false;
  }
  // The index is -1 until a board is attached, and such a source opens board 0.
  const std::int32_t index = std::max(boardIndex_, 0);
  CStringA descriptor;
  if (index == 0)
    descriptor = "KT9";
  else
    descriptor.Format("KT9_%d", index);
  if (!IsFtdiDriverLoaded()) return false;
  // An open handle is given up first, since FT_OpenEx overwrites handle_ and the old device could
  // then no longer be closed.
  Close();
  if (name_.IsEmpty()) name_.Format(L"%hs", descriptor);
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: connecting by descriptor %hs...", name_, descriptor);
  {
    CSingleLock guard(&BoardLock(), TRUE);
    ftStatus_ = GetFtdiDriver().FT_OpenEx(const_cast<char*>(descriptor.GetString()), FT_OPEN_BY_DESCRIPTION, &handle_);
  }
  return ConfigureDevice();
}

// Judges the result Connect left in ftStatus_ and handle_, then applies three driver settings in
// turn. The first that fails skips the rest and closes the device, so a false return leaves no
// open handle.
bool SignalSourceHw::ConfigureDevice() {
  if (ftStatus_ != FT_OK) {
    MainLog.WriteLog(0, L"%s: connect ERROR Cannot Open (Status = %d)", name_, ftStatus_);
    // A null handle is how the other methods recognise a closed board.
    handle_ = nullptr;
    return false;
  }
  if (handle_ == nullptr) {
    MainLog.WriteLog(0, L"%s: connect ERROR (Handle)", name_);
    return false;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: connect OK (handle = %p)", name_, handle_);
  const FtdiDriver& d = GetFtdiDriver();
  bool ok = true;
  // One second for reads and for writes. A silent board makes FT_Read return fewer bytes than
  // asked instead of blocking, and Receive and ReadLoop rely on that to notice it.
  if ((ftStatus_ = d.FT_SetTimeouts(handle_, kTimeoutMs, kTimeoutMs)) != FT_OK) {
    MainLog.WriteLog(0, L"%s: connect ERROR FT_SetTimeouts = %d", name_, ftStatus_);
    ok = false;
  } else if ((ftStatus_ = d.FT_SetUSBParameters(handle_, 32768, 4096)) != FT_OK) {
    MainLog.WriteLog(0, L"%s: connect ERROR FT_SetUSBParameters = %d", name_, ftStatus_);
    ok = false;
  } else if ((ftStatus_ = d.FT_SetLatencyTimer(handle_, 2)) != FT_OK) {
    MainLog.WriteLog(0, L"%s: connect ERROR FT_SetLatencyTimer = %d", name_, ftStatus_);
    ok = false;
  }
  if (!ok) Close();
  return ok;
}

// Does nothing on a closed board, so the destructor, Disconnect and a failed configuration can all
// call it.
void SignalSourceHw::Close() {
  if (handle_ == nullptr) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: disconnect - FT_CLOSE (handle = %p)...", name_, handle_);
  // Reading has to end while the handle is still valid: the loop reads through it, and
  // OnReadingStop sends its last commands over it. This happens before the lock is taken, so other
  // boards do not wait for it.
  StopReading();
  {
    CSingleLock guard(&BoardLock(), TRUE);
    GetFtdiDriver().FT_Close(handle_);
  }
  handle_ = nullptr;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: disconnect - FT_CLOSE OK", name_);
}

bool SignalSourceHw::Disconnect() {
  Close();
  return true;
}

bool SignalSourceHw::SetChannels(const ChannelSetup& channels) {
  TakeChannels(channels);
  return true;
}

// The count serves both as byte 2 and as the position of the checksum, so the payload must be in
// place before the call. The stop command has no payload: code 0xDD, 0xFF and count 3 give 0xDD ^
// 0xFF ^ 0x03 = 0x21 in byte 3. A set-up frame uses count 61, which puts the checksum in the last
// byte.
void SignalSourceHw::SealCommand(BYTE* frame, BYTE code, BYTE count) {
  frame[0] = code;
  frame[1] = 0xFF;
  frame[2] = count;
  frame[count] = XorChecksum(frame, count);
}

// Sends a full 62-byte frame whatever its count. Without a handle the driver is not called and the
// status becomes FT_INVALID_HANDLE. With logOk false only success goes unlogged; failures are
// still written.
bool SignalSourceHw::SendCommandQuiet(const BYTE* frame, bool logOk) {
  DWORD sent = 0;
  ftStatus_ = handle_ ? GetFtdiDriver().FT_Write(handle_, const_cast<BYTE*>(frame), kFrameBytes, &sent)
                      : static_cast<FT_STATUS>(FT_INVALID_HANDLE);
  // Masking works on a copy made for the log, so the caller's frame stays as it was sent.
  BYTE shown[kFrameBytes];
  std::memcpy(shown, frame, kFrameBytes);
  // The unlock word is the board's secret: never into the log, nor its checksum.
  if (shown[0] == kUnlockCode) std::fill(shown + 3, shown + 3 + kServiceWordBytes + 1, BYTE{0});
  if (ftStatus_ != FT_OK || sent != kFrameBytes) {
    MainLog.WriteHex(0, shown, kFrameBytes, L"%s: send command ERROR (status=%d, %d sent)", name_, ftStatus_, sent);
    return false;
  }
  if (logOk) MainLog.WriteHex(Logger::kDefaultLevel, shown, kFrameBytes, L"%s: send command OK", name_);
  return true;
}

bool SignalSourceHw::SendCommand(const BYTE* frame) { return SendCommandQuiet(frame, true); }

// For raw blocks of any length. Unlike the command path, it never writes the bytes themselves to
// the log.
bool SignalSourceHw::SendData(const BYTE* data, DWORD count) {
  DWORD sent = 0;
  ftStatus_ = handle_ ? GetFtdiDriver().FT_Write(handle_, const_cast<BYTE*>(data), count, &sent)
                      : static_cast<FT_STATUS>(FT_INVALID_HANDLE);
  if (ftStatus_ == FT_OK && sent == count) return true;
  MainLog.WriteLog(0, L"%s: send command ERROR (status=%d, %d sent)", name_, ftStatus_, sent);
  return false;
}

// Succeeds only when exactly count bytes arrive. On a short read the buffer may hold a partial
// answer, and the optional received tells how much came, also on failure.
bool SignalSourceHw::Receive(BYTE* buffer, DWORD count, bool logOk, DWORD* received) {
  DWORD got = 0;
  ftStatus_ = handle_ ? GetFtdiDriver().FT_Read(handle_, buffer, count, &got)
                      : static_cast<FT_STATUS>(FT_INVALID_HANDLE);
  if (received) *received = got;
  if (ftStatus_ != FT_OK) {
    MainLog.WriteLog(0, L"%s: receive response ERROR (Status = %d)", name_, ftStatus_);
    return false;
  }
  if (got != count) {
    MainLog.WriteLog(0, L"%s: receive response ERROR (Received = %d)", name_, got);
    return false;
  }
  if (logOk) MainLog.WriteHex(Logger::kDefaultLevel, buffer, count, L"%s: receive response OK", name_);
  return true;
}

bool SignalSourceHw::ReceiveResponseFrame(BYTE* buffer, DWORD count) { return Receive(buffer, count, true); }

bool SignalSourceHw::ReceiveResponseRaw(BYTE* buffer, DWORD count) { return Receive(buffer, count, false); }

std::int32_t SignalSourceHw::CheckAnswer(const BYTE* frame, const BYTE* answer) {
  // The answer repeats the command code in byte 1, so a set-up is answered with 0x05 there.
  if (answer[1] != frame[0]) return BoardStatus::kErrAnswer;
  if (XorChecksum(answer, kFrameBytes - 1) != answer[kFrameBytes - 1]) return BoardStatus::kErrChecksum;
  // The order must name every channel once, and the factors must be numbers: anything
  // else would make the decoder read past its frame or scale to infinity.
  bool seen[4] = {};
  for (int slot = 0; slot < 4; ++slot) {
    // Byte 6 holds four channel numbers of two bits, slot 0 in the highest pair. 0xE4 is 11 10 01
    // 00 and gives channels 3, 2, 1, 0; 0x00 names channel 0 twice and is refused at slot 1.
    const int c = (answer[6] >> (6 - 2 * slot)) & 3;
    if (seen[c]) return BoardStatus::kErrAnswer;
    seen[c] = true;
  }
  for (int i = 0; i < kAnswerFloats; ++i)
    if (!std::isfinite(FloatOfWord(BigEndian32(answer + kFloatsAt + 4 * i)))) return BoardStatus::kErrAnswer;
  return 0;
}

// Both buffers must hold kFrameBytes. Only the last try reports to the board status and returns
// false; earlier failures lead to another try.
bool SignalSourceHw::ExchangeCommand(BYTE* frame, BYTE* answer) {
  const DWORD wake = LastWakeTick.load();
  if (wake != 0) {
    // Unsigned subtraction stays right when the tick counter wraps. With 1200 ms passed since the
    // wake, the call sleeps the remaining 3800 ms; a wake tick of 0 skips the wait.
    const DWORD since = GetTickCount() - wake;
    if (since < kWakeQuietMs) Sleep(kWakeQuietMs - since);
  }
  SealCommand(frame, kSetupCode, kFrameBytes - 1);
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    const bool last = attempt == kTries;
    bool complete = false;
    // Clears what an earlier try left, so a short read cannot be mistaken for parts of the
    // previous answer.
    std::memset(answer, 0, kFrameBytes);
    if (!SendCommand(frame)) {
      if (last) {
        if (status_) status_->SetError(BoardStatus::kErrNotSent, 0, CString());
        MainLog.WriteLog(0, L"%s: cmd setup ERROR (not sent)", name_);
        return false;
      }
    } else {
      if (!Receive(answer, kFrameBytes, true)) {
        if (last) {
          if (status_) status_->SetError(BoardStatus::kErrNotReceived, 0, CString());
          MainLog.WriteLog(0, L"%s: cmd setup ERROR (not received)", name_);
          return false;
        }
      } else {
        complete = true;
        const std::int32_t error = CheckAnswer(frame, answer);
        if (error == 0) {
          // Done only after the checks, which need the big-endian bytes. From here on the answer
          // no longer matches its own checksum, and AnswerFloat can read it.
          for (int i = 0; i < kAnswerFloats; ++i) {
            const float f = FloatOfWord(BigEndian32(answer + kFloatsAt + 4 * i));
            std::memcpy(answer + kFloatsAt + 4 * i, &f, sizeof f);
          }
          return true;
        }
        if (last) {
          if (status_) status_->SetError(error, 0, CString());
          MainLog.WriteLog(0, error == BoardStatus::kErrChecksum ? L"%s: cmd setup ERROR (chsum)"
                                                                  : L"%s: cmd setup ERROR (answer)",
                           name_);
          return false;
        }
      }
    }
    // A reset request counts only in an answer that came whole: a short read leaves
    // bytes that the board never sent.
    if (complete && answer[1] == kResetRequest) {
      // A reset request fails the echo check, so it arrives here as a failed try. The last try has
      // returned by now, hence at most two resets are sent. The drain empties the input so that
      // the next answer starts at its first byte.
      BYTE reset[kFrameBytes] = {};
      SealCommand(reset, kResetCode, 3);
      if (SendCommand(reset)) DrainInput(kDrainMs);
    }
    Sleep(10);
  }
  return false;
}

// Builds the set-up frame and the stream header together from the pending channels. The edits go
// to the header's copy, so the header lists the channels actually requested, including those
// switched on here. The frame must hold kFrameBytes.
bool SignalSourceHw::BuildSetupFrame(BYTE* frame) {
  header_.channels = pending_;
  std::memset(frame, 0, kFrameBytes);
  header_.streamFormat = 2;
  header_.groupsPerBlock = 1024;
  header_.headBytes = 16;
  ChannelSetup& ch = header_.channels;
  const RateEntry* entry = nullptr;
  for (const RateEntry& r : kRates)
    if (r.rate == ch.sampleRate) entry = &r;
  if (entry == nullptr) {
    MainLog.WriteLog(0, L"%s setup error: incompatible fs (%d Hz)", name_, ch.sampleRate);
    throw SignalSourceError{BoardStatus::kErrRate};
  }
  header_.rateCode = entry->code;
  frame[3] |= entry->bits;
  const InstrumentGlobals& g = GetInstrumentGlobals();
  // At 196608 Hz, unless fast multiple channels are allowed, no channel is added by the always-all
  // option, and a DC channel is taken only when nothing else is on. AC channels chosen explicitly
  // stay on.
  const bool limited = ch.sampleRate == 196608 && !g.fastMultipleChannels;
  const int count = board_ ? board_->acChannels : 4;
  for (int i = 0; i < 4; ++i) {
    if (board_)
      if (const AcSensor* s = board_->GetAcSensor(i)) header_.acSensors[i] = *s;
    const bool on = ch.acOn[i] != 0 || (!limited && g.alwaysAllChannels && i < count);
    if (on) {
      ch.acOn[i] = 1;
      // Byte 4 carries the channels in its high half and their ICP supply in its low half, channel
      // 0 first. Channel 2 with supply therefore sets 0x20 and 0x02.
      frame[4] |= static_cast<BYTE>(0x80 >> i);
      if (IcpSupplyOn(header_.acSensors[i])) frame[4] |= static_cast<BYTE>(0x08 >> i);
    } else {
      // Keeps the header from showing a supply for a channel that is off.
      header_.acSensors[i].icp = 0;
    }
  }
  int n = ch.AcChannelCount();
  for (int k = 0; k < 4; ++k) {
    if (board_)
      if (const DcSensor* s = board_->GetDcSensor(k)) header_.dcSensors[k] = *s;
    // A DC channel needs the AC channel of the same number switched on. Because n grows inside the
    // loop, the limited case takes just the first: with no AC channel and DC 1 and 2 chosen, only
    // channel 1 is switched on.
    if (ch.dcOn[k] != 0 && (!limited || n == 0)) {
      ch.acOn[k] = 1;
      frame[4] |= static_cast<BYTE>(0x80 >> k);
      ++n;
    }
  }
  if (board_)
    if (const TachoSensor* t = board_->GetTachoSensor()) header_.tachoSensor = *t;
  // The frame never goes out without a channel; channel 0 is the fallback.
  if (ch.AcChannelCount() == 0) {
    ch.acOn[0] = 1;
    frame[4] |= 0x80;
  }
  if (ch.flagByte != 0) frame[3] |= 0x03;
  const double level = header_.tachoSensor.triggerLevel;
  // A level that is no number gives the lowest level the board takes.
  int byte7 = 2;
  // Levels from 0 to 10 map to 0 to 255, and the lowest bit is then replaced by the edge. A level
  // of 5.0 gives 127.5, cut to 127: it stays 127 for edge 0 and becomes 126 otherwise. The minimum
  // of 2 keeps the byte above zero when that bit is cleared.
  if (level > 10.0)
    byte7 = 255;
  else if (level > 0.0)
    byte7 = std::max(static_cast<int>(level / 10.0 * 255.0), 2);
  if (header_.tachoSensor.triggerEdge != 0)
    byte7 &= ~1;
  else
    byte7 |= 1;
  frame[7] = static_cast<BYTE>(byte7);
  frame[8] = 0;
  return true;
}

// Exchanges the set-up and takes calibration and channel order from the answer. An unsupported
// rate leaves this method as a SignalSourceError, not as false.
bool SignalSourceHw::Setup() {
  BYTE frame[kFrameBytes];
  BYTE answer[kFrameBytes];
  BuildSetupFrame(frame);
  if (!ExchangeCommand(frame, answer)) return false;
  float floats[kAnswerFloats];
  for (int i = 0; i < kAnswerFloats; ++i) floats[i] = AnswerFloat(answer, i);
  for (int i = 0; i < 4; ++i) header_.channelGains[i] = floats[i];
  header_.factorA = floats[4];
  header_.factorB = floats[5];
  // The decoder's slot order; CheckAnswer has already made sure that it is a permutation.
  for (int slot = 0; slot < 4; ++slot) header_.channelNumbers[slot] = (answer[6] >> (6 - 2 * slot)) & 3;
  bool icpMissing = false;
  // Compares the supply requested with the supply reported. If byte 4 is 0xCC in the frame,
  // channels 0 and 1 want ICP; an answer with only 0x08 in the low half lacks channel 1. This sets
  // icpError_ but does not fail the set-up.
  for (int i = 0; i < 4; ++i)
    if ((frame[4] & (0x80 >> i)) && (frame[4] & (0x08 >> i)) && !(answer[4] & (0x08 >> i))) icpMissing = true;
  icpError_ = icpMissing ? 1 : 0;
  header_.startTime = GetLocalFileTime();
  return true;
}

// Valid only on an answer that ExchangeCommand has converted, with an index from 0 to 5. The copy
// is needed because byte 13 is not aligned for a float.
float SignalSourceHw::AnswerFloat(const BYTE* answer, int index) {
  float f = 0.0f;
  std::memcpy(&f, answer + kFloatsAt + 4 * index, sizeof f);
  return f;
}

bool SignalSourceHw::StartTransfer(std::uint32_t) {
  StopReading();
  const std::int64_t perBlock = header_.SamplesPerBlock();
  // Blocks for a little over one second, rounded up by the extra one: 1024 samples per block at
  // 65536 Hz give 64 + 1 = 65. The fallback of 1 avoids a division by zero.
  const std::int64_t blocks = perBlock > 0 ? header_.GetSampleRate() / perBlock + 1 : 1;
  const auto rtmin = static_cast<std::uint32_t>(header_.BlockBytes() * blocks);
  AllocRing(kRingBlockBytes, kRingTotalBytes, rtmin, 2 * rtmin);
  return StartReading();
}

// Only clears the flag and does not wait. ReadLoop leaves at its next test, and a read that fails
// after this is not reported as an error. The stop command follows from OnReadingStop.
bool SignalSourceHw::StopTransfer() {
  running_ = 0;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: stop transfer", name_);
  return true;
}

bool SignalSourceHw::SendStopCommand() {
  BYTE frame[kFrameBytes] = {};
  SealCommand(frame, kStopCode, 3);
  if (!SendCommand(frame)) return false;
  DrainInput(kDrainMs);
  return true;
}

void SignalSourceHw::DrainInput(DWORD milliseconds) {
  if (handle_ == nullptr) return;
  const FtdiDriver& d = GetFtdiDriver();
  // With a half-second read timeout, a line gone quiet ends the loop by an empty read. The normal
  // timeouts are restored at the end, because command answers count on them.
  d.FT_SetTimeouts(handle_, 500, kTimeoutMs);
  const std::uint64_t start = pm::SteadyMs();
  // Whole stream packets at a time: what is left of the stream after a stop is emptied in
  // a few reads, well inside the time allowed.
  BYTE chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (d.FT_Read(handle_, chunk, sizeof chunk, &got) != FT_OK || got == 0) break;
    // Tested after a read, so the call can last one read longer than the time given.
    if (pm::SteadyMs() - start >= milliseconds) break;
  }
  d.FT_SetTimeouts(handle_, kTimeoutMs, kTimeoutMs);
}

// Sends a reduced set-up in which only channels with ICP supply are switched on; channel 0 alone
// gives 0x88 in byte 4. The board must be connected, and answer must hold kFrameBytes.
bool SignalSourceHw::SetModuleChannels(BoardConfig* board, BYTE* answer) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: set moduls channels...", name_);
  if (board == nullptr) return false;
  BYTE frame[kFrameBytes] = {};
  for (int i = 0; i < std::min(board->acChannels, 4); ++i) {
    const AcSensor* s = board->GetAcSensor(i);
    if (s && IcpSupplyOn(*s)) frame[4] |= static_cast<BYTE>((0x80 >> i) | (0x08 >> i));
  }
  const bool ok = ExchangeCommand(frame, answer);
  BYTE stop[kFrameBytes] = {};
  SealCommand(stop, kStopCode, 3);
  // The stop follows whether or not the exchange succeeded, and its own result does not change the
  // return value.
  if (SendCommand(stop)) DrainInput(kDrainMs);
  MainLog.WriteLog(ok ? Logger::kDefaultLevel : 0, ok ? L"%s: set moduls channels OK" : L"%s: set moduls channels ERROR",
                   name_);
  return ok;
}

// A complete session: it takes over the board's number and name, connects, exchanges and closes. A
// connection that was open before is closed too, so the source has to be connected again before
// further commands.
bool SignalSourceHw::QueryChannels(BoardConfig* board, BYTE* answer) {
  if (board == nullptr) return false;
  boardIndex_ = board->boardNumber;
  name_.Format(L"KT9_%d", boardIndex_);
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: set channels...", name_);
  if (!Connect()) {
    MainLog.WriteLog(0, L"%s: set channels not connect", name_);
    return false;
  }
  const bool ok = SetModuleChannels(board, answer);
  Close();
  return ok;
}

bool SignalSourceHw::SendChannelSet(BoardConfig* board) {
  BYTE answer[kFrameBytes];
  return QueryChannels(board, answer);
}

bool SignalSourceHw::OnReadingStart() {
  const FtdiDriver& d = GetFtdiDriver();
  // A longer latency suits the steady stream; OnReadingStop sets it back to the 2 ms used for
  // commands.
  if ((ftStatus_ = d.FT_SetLatencyTimer(handle_, 100)) != FT_OK) {
    MainLog.WriteLog(0, L"%s: OnReadingStart ERROR FT_SetLatencyTimer = %d", name_, ftStatus_);
    return false;
  }
  BYTE start[kFrameBytes] = {};
  start[3] = 0x00;
  SealCommand(start, kStartCode, 4);
  if (!SendCommand(start)) {
    MainLog.WriteLog(0, L"%s: cmd start ERROR", name_);
    if (status_) status_->SetError(BoardStatus::kErrStartNotSent, 0, CString());
    return false;
  }
  BYTE answer[kStartAnswerBytes];
  DWORD got = 0;
  // The start is answered by 16 bytes ahead of the stream. They must be consumed here, or every
  // block in ReadLoop would be shifted by them.
  ftStatus_ = d.FT_Read(handle_, answer, kStartAnswerBytes, &got);
  if (ftStatus_ != FT_OK || got != kStartAnswerBytes) {
    // A stop requested meanwhile makes a failed read expected, so it is neither logged nor
    // reported.
    if (running_ != 0) {
      if (ftStatus_ != FT_OK)
        MainLog.WriteLog(0, L"%s: reading ERROR (status = %d)", name_, ftStatus_);
      else
        MainLog.WriteLog(0, L"%s: reading ERROR (dwReturned = %d)", name_, got);
      readError_ = 1;
      if (status_) status_->SetError(BoardStatus::kErrReading, 0, CString());
    }
    return false;
  }
  Dump(answer, kStartAnswerBytes);
  return true;
}

// Fills ring blocks until the running flag drops, a read fails or the ring refuses a block. One
// block may take several reads, and only a full one is committed; a partial block at the end is
// dropped.
void SignalSourceHw::ReadLoop() {
  const FtdiDriver& d = GetFtdiDriver();
  const std::uint32_t length = GetBlockLength();
  while (running_ != 0) {
    BYTE* block = NextWriteBlock();
    std::uint32_t have = 0;
    while (have < length) {
      DWORD got = 0;
      ftStatus_ = d.FT_Read(handle_, block + have, length - have, &got);
      // An empty read means that the timeout passed without data, which counts as a failure just
      // like a driver error.
      if (ftStatus_ != FT_OK || got == 0) {
        if (running_ != 0) {
          if (ftStatus_ != FT_OK)
            MainLog.WriteLog(0, L"%s: reading ERROR (status = %d)", name_, ftStatus_);
          else
            MainLog.WriteLog(0, L"%s: reading ERROR (dwReturned = %d)", name_, got);
          readError_ = 1;
          if (status_) status_->SetError(BoardStatus::kErrReading, 0, CString());
        }
        running_ = 0;
        return;
      }
      have += got;
    }
    if (!CommitBlock()) {
      running_ = 0;
      return;
    }
  }
}

void SignalSourceHw::OnReadingStop() {
  if ((ftStatus_ = GetFtdiDriver().FT_SetLatencyTimer(handle_, 2)) != FT_OK)
    MainLog.WriteLog(0, L"%s: OnReadingStop ERROR FT_SetLatencyTimer = %d", name_, ftStatus_);
  // The stream is stopped and drained before the channel set is sent, otherwise the answer to that
  // set-up would be looked for among leftover stream bytes.
  SendStopCommand();
  if (!::HasMultiplexer() && board_ != nullptr) {
    BYTE answer[kFrameBytes];
    SetModuleChannels(board_, answer);
  }
}

bool SignalSourceHw::OnInputBufferFull() {
  MainLog.WriteLog(0, L"%s: input buffer full", name_);
  return false;
}

void SignalSourceHw::BuildOutputFrame(BYTE* frame, bool forced, float value) const {
  std::memset(frame, 0, kFrameBytes);
  frame[3] = 0x00;
  // Byte 4 selects the mode: 0x81 when forced, where the value is ignored, 0x41 with a value above
  // zero, and 0x01 for the rest, including a value that is no number. Only 0x41 fills bytes 5 to
  // 8, highest byte first: 1.0 becomes 3F 80 00 00.
  frame[4] = forced ? 0x81 : (value > 0.0f ? 0x41 : 0x01);
  if (frame[4] == 0x41) {
    std::uint32_t u = 0;
    std::memcpy(&u, &value, sizeof u);
    for (int i = 0; i < 4; ++i) frame[5 + i] = static_cast<BYTE>(u >> (24 - 8 * i));
  }
  frame[9] = 0x01;
  SealCommand(frame, kOutputCode, kFrameBytes - 1);
}

bool SignalSourceHw::SetOutput(bool forced, float value) {
  BYTE frame[kFrameBytes];
  BuildOutputFrame(frame, forced, value);
  return SendCommand(frame);
}

// Same frame as SetOutput, but a successful send leaves no log entry.
bool SignalSourceHw::SendOutputCommand(bool forced, float value) {
  BYTE frame[kFrameBytes];
  BuildOutputFrame(frame, forced, value);
  return SendCommandQuiet(frame, false);
}

bool SignalSourceHw::OutputOff() {
  BYTE frame[kFrameBytes] = {};
  SealCommand(frame, kOutputCode, kFrameBytes - 1);
  const bool sent = SendCommand(frame);
  // The stop command stands first in the expression so that it is sent even when the output frame
  // failed.
  return SendStopCommand() && sent;
}

// Reads one whole frame and picks big-endian numbers at the offsets in the parameter names. On
// failure the four results keep their old values.
bool SignalSourceHw::ReceiveServiceAnswer(std::uint32_t& value30, std::uint16_t& value18, std::uint16_t& value26,
                                          std::uint16_t& value28) {
  BYTE answer[kFrameBytes];
  if (!ReceiveResponseFrame(answer, kFrameBytes)) return false;
  value30 = BigEndian32(answer + 30);
  value18 = BigEndian16(answer + 18);
  value26 = BigEndian16(answer + 26);
  value28 = BigEndian16(answer + 28);
  return true;
}

bool SignalSourceHw::ConnectBoard(std::int32_t index) {
  boardIndex_ = index;
  name_.Format(L"KT9_%d", index);
  return Connect();
}

std::optional<std::array<BYTE, SignalSourceHw::kServiceWordBytes>> SignalSourceHw::ReadServiceWord() {
  const std::wstring& file = AppPaths::Get().SettingsFile;
  if (file.empty()) return std::nullopt;
  const CString text = IniRead(L"INSTRUMENT", L"flash service word", L"", file.c_str());
  const std::wstring& t = text.str();
  // Exactly 14 characters are required, two per byte and in either case; "3f" gives 3 * 16 + 15 =
  // 63. One bad digit discards the whole word.
  if (t.size() != 2 * kServiceWordBytes) return std::nullopt;
  std::array<BYTE, kServiceWordBytes> word{};
  for (int i = 0; i < kServiceWordBytes; ++i) {
    const int hi = HexValue(t[static_cast<std::size_t>(2 * i)]);
    const int lo = HexValue(t[static_cast<std::size_t>(2 * i + 1)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    word[static_cast<std::size_t>(i)] = static_cast<BYTE>(hi * 16 + lo);
  }
  return word;
}

// Reads kFlashBytes from board 0 into the buffer. The word is checked before connecting, so
// without it no device is opened. The unlock must be answered, with equal first two bytes, before
// the read command goes out. The connection stays open afterwards.
bool SignalSourceHw::ReadFlash(BYTE* buffer) {
  const auto word = ReadServiceWord();
  if (!word) {
    boardIndex_ = 0;
    name_.Format(L"KT9_%d", 0);
    MainLog.WriteLog(0, L"%s: read flash ERROR (no flash service word in the settings)", name_);
    return false;
  }
  if (!ConnectBoard(0)) return false;
  BYTE unlock[kFrameBytes] = {};
  std::copy(word->begin(), word->end(), unlock + 3);
  // The count of 10 covers the three head bytes and the seven of the word, so the checksum lands
  // in byte 10.
  SealCommand(unlock, kUnlockCode, 3 + kServiceWordBytes);
  BYTE answer[kFrameBytes];
  if (!SendCommand(unlock) || !ReceiveResponseFrame(answer, kFrameBytes) || answer[0] != answer[1]) return false;
  BYTE read[kFrameBytes] = {};
  read[3] = 0x10;
  read[4] = 0x00;
  SealCommand(read, kFlashReadCode, 5);
  return SendCommand(read) && ReceiveResponseRaw(buffer, kFlashBytes);
}

// The block must hold kFlashBytes. Command and data are separate transfers, each followed by a
// two-second pause, so a call takes at least four seconds once connected. True means that the
// driver accepted both in full; no answer is read.
bool SignalSourceHw::WriteFlash(const BYTE* block) {
  if (!ConnectBoard(0)) return false;
  BYTE write[kFrameBytes] = {};
  write[3] = 0x10;
  write[4] = 0x00;
  SealCommand(write, kFlashWriteCode, 5);
  const bool command = SendCommand(write);
  Sleep(2000);
  const bool data = SendData(block, kFlashBytes);
  Sleep(2000);
  return command && data;
}
