/*
 * Simulates up to eight measuring boards behind the FT_ calls, so that a program can run without
 * hardware. Writes are checked as commands and put their answers into the board's byte queue;
 * reads empty that queue and, when it runs short, make the stream frames and service answers that
 * are due. No thread of its own produces data: the signal is computed inside the caller's read.
 * One lock guards the state shared by the FT_ entries and the control methods, through which a
 * test sets signals, answers and faults and looks at what arrived. RegisterSoftwareBoard has to
 * run before the library is loaded by its name.
 */
#include "platform/usb/SoftwareBoard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <time.h>

#include "platform/base/Clock.h"
#include "platform/usb/FtdiLibrary.h"
#include "platform/usb/ftd2xx.h"

namespace pm {

namespace {

using Fault = SoftwareBoard::Fault;

constexpr int kBoards = 8;
constexpr int kGroups = 1024;
constexpr int kHeadBytes = 16;
// Samples per channel in one frame: 1024 groups of 8 make 8192, which is 4 frames a second at a
// rate of 32768.
constexpr std::int64_t kFrameSamples = kGroups * 8;
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint8_t kResetRequest = 0xEF;

// A unit vector turned by a fixed step for each sample; its im part is the sine of the signal.
// Turning it costs a few multiplications where a call of sin would be needed per sample.
struct Phasor {
  double re = 1.0, im = 0.0, stepRe = 1.0, stepIm = 0.0;
};

struct Board {
  bool present = false;
  SoftwareBoard::Signal signal;
  SoftwareBoard::Answer answer;
  Fault fault = Fault::kNone;
  // Uses left: 0 is inactive, a positive number counts down, a negative one lasts until the fault
  // is replaced or cleared.
  int faultTimes = 0;
  // Its unit depends on the fault: a frame number for kStall, kHangingRead, kBadNumber and
  // kBadHead, a byte count for kShortThenSilence, a bit position for kMissingIcp and a byte index
  // for kCorruptFlash.
  std::int64_t faultAt = 0;
  std::vector<SoftwareBoard::Command> received;
  std::vector<std::uint64_t> openTimes;
  bool open = false;
  // Set by command 0xFE: the next write is taken as the flash image and not parsed as a command.
  bool expectFlash = false;
  SoftwareBoard::ServiceWords serviceWords;
  bool outputOn = false;
  std::uint64_t nextServiceMs = 0;
  // The set-up last asked for.
  std::int32_t rate = 32768;
  // Bit 0x80 stands for channel 0, down to 0x10 for channel 3.
  std::uint8_t channelBits = 0x80;
  // The stream.
  bool streaming = false;
  std::uint64_t startMs = 0;
  std::int64_t frames = 0;
  // Bytes of frames made since the stream began, without the 16-byte answer before them;
  // kShortThenSilence measures against it.
  std::int64_t streamBytes = 0;
  std::uint8_t packet = 0;
  std::int64_t sample = 0;
  std::array<Phasor, 4> phasors;
  // Bytes waiting to be read, from readAt on.
  std::vector<std::uint8_t> out;
  // Never beyond out.size(): the unsigned difference of the two is the number of unread bytes.
  std::size_t readAt = 0;
  int hangingReads = 0;
};

// Closing clears the open flag and leaves the object in State::handles, so an old handle is still
// found and then refused.
struct Handle {
  int board = 0;
  bool open = true;
  // In milliseconds; 0 waits without limit.
  DWORD readTimeout = 0;
};

// The lock guards everything here except readCpuNs, which is atomic. The flash and the service
// word are shared by the eight boards.
struct State {
  std::mutex lock;
  std::condition_variable changed;
  std::array<Board, kBoards> boards;
  bool unpaced = false;
  bool hasServiceWord = false;
  std::array<std::uint8_t, SoftwareBoard::kServiceWordBytes> serviceWord{};
  std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(SoftwareBoard::kFlashBytes, 0);
  // Handles live until Reset, so that a call racing with FT_Close never sees freed memory.
  std::vector<std::unique_ptr<Handle>> handles;
  // CPU time the readers' threads spent inside reads (making the signal, waiting for it, copying it out).
  std::atomic<std::int64_t> readCpuNs{0};
};

State& S() {
  static State state;
  return state;
}

// The checksum of commands, answers and frame heads; 0 for no bytes.
std::uint8_t Xor(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}

// "KT9" is board 0 and "KT9_1" to "KT9_7" are boards 1 to 7. "KT9_0", "KT9_8" and longer names
// give -1, which BoardAt turns into null.
int BoardOfDescription(const std::string& text) {
  if (text == "KT9") return 0;
  if (text.size() == 5 && text.compare(0, 4, "KT9_") == 0 && text[4] >= '1' && text[4] <= '7') return text[4] - '0';
  return -1;
}

// The caller holds State::lock while it uses the result. The array has a fixed size, so the
// pointer itself stays valid; Reset replaces what it points to.
Board* BoardAt(int board) { return board >= 0 && board < kBoards ? &S().boards[static_cast<std::size_t>(board)] : nullptr; }

// True when the fault is active now; counts one use of it.
bool UseFault(Board& b, Fault fault) {
  if (b.fault != fault || b.faultTimes == 0) return false;
  if (b.faultTimes > 0 && --b.faultTimes == 0) b.fault = Fault::kNone;
  return true;
}

// Looks without counting a use, for faults that must first reach their position; the caller then
// calls UseFault when the fault strikes.
bool FaultActive(const Board& b, Fault fault) { return b.fault == fault && b.faultTimes != 0; }

void Queue(Board& b, const std::uint8_t* bytes, std::size_t count) { b.out.insert(b.out.end(), bytes, bytes + count); }

std::int32_t RateOfBits(std::uint8_t bits) {
  // The two low bits are ignored: 0x49 gives 65536 just as 0x48 does.
  switch (bits & 0xFC) {
    case 0x48: return 65536;
    case 0x90: return 196608;
    default: return 32768;
  }
}

// The length is checked first, so the indexing below stays inside the buffer. Byte 2 holds n, the
// index of the checksum over the n bytes before it, and what follows must be zero. With n = 5,
// byte 5 is the XOR of bytes 0 to 4 and the rest from byte 6 on is 0.
bool IsValidCommand(const std::uint8_t* bytes, DWORD count) {
  if (count != SoftwareBoard::kCommandBytes || bytes[1] != 0xFF) return false;
  const int n = bytes[2];
  if (n < 3 || n > SoftwareBoard::kCommandBytes - 1 || bytes[n] != Xor(bytes, static_cast<std::size_t>(n))) return false;
  return std::all_of(bytes + n + 1, bytes + SoftwareBoard::kCommandBytes, [](std::uint8_t v) { return v == 0; });
}

// A 62-byte answer with its echo and checksum, spoiled as the board's fault says.
void QueueAnswer(Board& b, std::uint8_t answer[SoftwareBoard::kCommandBytes]) {
  if (UseFault(b, Fault::kNoAnswer)) return;
  // The echo is spoiled before the checksum is made, so that the checksum still fits and the echo
  // is the one thing wrong.
  if (UseFault(b, Fault::kWrongEcho)) answer[1] = static_cast<std::uint8_t>(answer[1] + 1);
  if (UseFault(b, Fault::kResetRequest)) answer[1] = kResetRequest;
  answer[61] = Xor(answer, 61);
  if (UseFault(b, Fault::kWrongChecksum)) answer[61] ^= 0x5A;
  Queue(b, answer, SoftwareBoard::kCommandBytes);
}

// Highest byte first: 0x1234 in 2 bytes becomes 0x12, 0x34.
void PutBigEndian(std::uint8_t* p, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

void QueueServiceAnswer(Board& b) {
  std::uint8_t answer[SoftwareBoard::kCommandBytes] = {0x09, 0x09};
  PutBigEndian(answer + 18, b.serviceWords.word18, 2);
  PutBigEndian(answer + 26, b.serviceWords.word26, 2);
  PutBigEndian(answer + 28, b.serviceWords.word28, 2);
  PutBigEndian(answer + 30, b.serviceWords.word30, 4);
  // Counted from now, not from the time the answer was due, so periods in which nobody read are
  // not made up. It is set even when a fault swallows the answer.
  b.nextServiceMs = SteadyMs() + SoftwareBoard::kServicePeriodMs;
  QueueAnswer(b, answer);
}

// While the output is on, the board keeps answering: one service answer when it is due
// and the reader waits for more than is queued.
void ProduceService(Board& b, std::size_t wanted) {
  if (!b.outputOn || b.out.size() - b.readAt >= wanted || SteadyMs() < b.nextServiceMs) return;
  // Drops what has been read, so that a long run of service answers does not let the queue grow
  // without end.
  if (b.readAt > 0) {
    b.out.erase(b.out.begin(), b.out.begin() + static_cast<std::ptrdiff_t>(b.readAt));
    b.readAt = 0;
  }
  QueueServiceAnswer(b);
}

// The IEEE bits, highest byte first: 1.0 becomes 3F 80 00 00.
void PutFloat(std::uint8_t* p, float value) {
  std::uint32_t u = 0;
  std::memcpy(&u, &value, sizeof u);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (24 - 8 * i));
}

// Keeps the rate and channels for the stream to come, so this command has to precede 0xDE to
// affect its frequency steps. The answer returns the low four bits of byte 4, the channel order
// and six floats in bytes 13 to 36.
void AnswerSetup(Board& b, const std::uint8_t* command) {
  b.rate = RateOfBits(command[3]);
  b.channelBits = command[4] & 0xF0;
  std::uint8_t answer[SoftwareBoard::kCommandBytes] = {};
  answer[0] = command[0];
  answer[1] = command[0];
  answer[2] = 0x3D;
  std::uint8_t icp = command[4] & 0x0F;
  // The position is tested before the fault is used, so one outside 0 to 3 does not count down.
  // Position 1 clears 0x08 >> 1 = 0x04.
  if (FaultActive(b, Fault::kMissingIcp) && b.faultAt >= 0 && b.faultAt < 4) {
    icp &= static_cast<std::uint8_t>(~(0x08 >> b.faultAt));
    UseFault(b, Fault::kMissingIcp);
  }
  answer[4] = icp;
  std::uint8_t order = 0;
  // Two bits for each slot, slot 0 on top: the order 0, 1, 2, 3 gives 0x1B.
  for (int slot = 0; slot < 4; ++slot)
    order |= static_cast<std::uint8_t>((b.answer.channelOrder[static_cast<std::size_t>(slot)] & 3) << (6 - 2 * slot));
  answer[6] = order;
  for (int i = 0; i < 6; ++i) PutFloat(answer + 13 + 4 * i, b.answer.floats[static_cast<std::size_t>(i)]);
  QueueAnswer(b, answer);
}

// Puts the short start answer into the queue behind bytes still unread there, then starts the
// counters anew. The answer does not pass through QueueAnswer, so the answer faults leave it
// alone.
void StartStream(Board& b) {
  std::uint8_t answer[kHeadBytes] = {0xDE, 0xDE};
  answer[kHeadBytes - 1] = Xor(answer, kHeadBytes - 1);
  Queue(b, answer, kHeadBytes);
  b.streaming = true;
  b.startMs = SteadyMs();
  b.frames = 0;
  b.streamBytes = 0;
  b.packet = 0;
  b.sample = 0;
  for (int c = 0; c < 4; ++c) {
    // The angle per sample: 1024 Hz at a rate of 32768 makes a turn in 32 samples. It is fixed
    // here, so a frequency set during a stream counts from the next start.
    const double w = 2.0 * kPi * b.signal.frequency[static_cast<std::size_t>(c)] / b.rate;
    b.phasors[static_cast<std::size_t>(c)] = Phasor{1.0, 0.0, std::cos(w), std::sin(w)};
  }
}

// Expects a command that IsValidCommand has accepted. Byte 0 selects the action and is repeated in
// byte 1 of an answer as the echo.
void TakeCommand(Board& b, const std::uint8_t* bytes) {
  State& s = S();
  std::uint8_t answer[SoftwareBoard::kCommandBytes] = {};
  answer[0] = bytes[0];
  answer[1] = bytes[0];
  switch (bytes[0]) {
    case 0x05:
      AnswerSetup(b, bytes);
      break;
    case 0xDE:
      StartStream(b);
      break;
    // Stops making frames but leaves the queued bytes to be read; 0xB4 below drops them as well.
    case 0xDD:
      b.streaming = false;
      break;
    case 0xB4:
      b.streaming = false;
      b.out.clear();
      b.readAt = 0;
      break;
    case 0xAE:
      // A wrong word, or none set, is reported by a zero echo in an otherwise regular answer.
      if (!s.hasServiceWord || !std::equal(s.serviceWord.begin(), s.serviceWord.end(), bytes + 3)) answer[1] = 0;
      QueueAnswer(b, answer);
      break;
    case 0xFD:
      // The bare flash image, with no echo or checksum around it.
      Queue(b, s.flash.data(), s.flash.size());
      break;
    case 0xFE:
      b.expectFlash = true;
      break;
    case 0x09:
      b.outputOn = bytes[4] != 0;
      if (b.outputOn) QueueServiceAnswer(b);
      break;
    // A valid command with an unknown code gets no answer; Write still records it.
    default:
      break;
  }
}

// Rounds half away from zero and writes 24 bits, lowest byte first: 257.5 becomes 258, so 02 01
// 00. The clamp keeps the value within 24 signed bits. p moves on to the next sample.
void PutSample(std::uint8_t*& p, double value) {
  const double v = std::clamp(value, -8388607.0, 8388607.0);
  const auto code = static_cast<std::int32_t>(v >= 0.0 ? v + 0.5 : v - 0.5);
  p[0] = static_cast<std::uint8_t>(code);
  p[1] = static_cast<std::uint8_t>(code >> 8);
  p[2] = static_cast<std::uint8_t>(code >> 16);
  p += 3;
}

// Appends one whole frame: 1024 groups, then a 16-byte head that comes after the data it belongs
// to. A group holds 8 samples of the channels in slot order and one tacho byte. One channel gives
// 25 * 1024 + 16 = 25616 bytes, four give 97 * 1024 + 16 = 99344.
void WriteFrame(Board& b) {
  int slots[4];
  int slotCount = 0;
  for (int slot = 0; slot < 4; ++slot) {
    const int c = b.answer.channelOrder[static_cast<std::size_t>(slot)] & 3;
    // Channels that are off take no room, and those left keep their slot order: order 2, 0, 1, 3
    // with bits 0xA0 streams 2, then 0.
    if (b.channelBits & (0x80 >> c)) slots[slotCount++] = c;
  }
  const std::size_t groupBytes = static_cast<std::size_t>(slotCount) * 24 + 1;
  const std::size_t at = b.out.size();
  // Grown in one step before p is taken, since a later resize could move the storage under it.
  b.out.resize(at + groupBytes * kGroups + kHeadBytes);
  std::uint8_t* p = b.out.data() + at;
  const std::uint32_t period = b.signal.tachoPeriod;
  for (int g = 0; g < kGroups; ++g) {
    std::uint8_t tacho = 0;
    for (int k = 0; k < 8; ++k) {
      for (int n = 0; n < slotCount; ++n) {
        const Phasor& ph = b.phasors[static_cast<std::size_t>(slots[n])];
        PutSample(p, b.signal.amplitude[static_cast<std::size_t>(slots[n])] * ph.im);
      }
      // Channels that are not streamed turn too, so the four keep their phase to each other. The
      // new re waits in a local because im still needs the old one.
      for (Phasor& ph : b.phasors) {
        const double re = ph.re * ph.stepRe - ph.im * ph.stepIm;
        ph.im = ph.re * ph.stepIm + ph.im * ph.stepRe;
        ph.re = re;
      }
      // Bit k marks sample k of the group. With a period of 12, sample 0 sets bit 0 of group 0 and
      // sample 12 sets bit 4 of group 1. A period of 0 gives no pulses.
      if (period != 0 && b.sample % period == 0) tacho |= static_cast<std::uint8_t>(1u << k);
      ++b.sample;
    }
    *p++ = tacho;
  }
  // Brings the length back to 1 once a frame, so that rounding errors of the many turns do not let
  // the amplitude drift.
  for (Phasor& ph : b.phasors) {
    const double m = std::hypot(ph.re, ph.im);
    ph.re /= m;
    ph.im /= m;
  }
  // Skips one packet number, as if a frame had been lost: frame 5 of a stream carries 6, and the
  // following ones count on from there. The head checksum still fits.
  if (FaultActive(b, Fault::kBadNumber) && b.frames == b.faultAt) {
    UseFault(b, Fault::kBadNumber);
    ++b.packet;
  }
  std::uint8_t* head = p;
  head[0] = 'K';
  head[1] = 'T';
  head[2] = '9';
  // Wraps from 255 to 0.
  head[3] = b.packet++;
  head[4] = 0;
  head[5] = 0;
  head[6] = b.signal.overloadBits;
  for (int c = 0; c < 4; ++c) {
    // Highest byte first, unlike the samples, and in channel order whatever the slot order is.
    const auto word = static_cast<std::uint16_t>(b.signal.dcWords[static_cast<std::size_t>(c)]);
    head[7 + 2 * c] = static_cast<std::uint8_t>(word >> 8);
    head[8 + 2 * c] = static_cast<std::uint8_t>(word);
  }
  head[15] = Xor(head, 15);
  // Struck after the checksum was made, so both the first letter and the checksum of this head are
  // wrong.
  if (FaultActive(b, Fault::kBadHead) && b.frames == b.faultAt) {
    UseFault(b, Fault::kBadHead);
    head[0] = 'X';
  }
  ++b.frames;
}

// Stream frames that are due now until the caller's read can be served.
void Produce(Board& b, std::size_t wanted) {
  const State& s = S();
  while (b.streaming && b.out.size() - b.readAt < wanted) {
    // These two faults are not used up here: the stream stays silent from frame faultAt on until
    // the fault is replaced or cleared.
    if (FaultActive(b, Fault::kStall) && b.frames >= b.faultAt) return;
    if (FaultActive(b, Fault::kHangingRead) && b.frames >= b.faultAt) return;
    if (!s.unpaced) {
      const std::uint64_t elapsed = SteadyMs() - b.startMs;
      // Frames due since the start, rounded down: at 32768 there are none after 249 ms and one
      // after 250 ms. As the count runs from the start, a late reader gets the frames it missed.
      const auto due = static_cast<std::int64_t>(elapsed * static_cast<std::uint64_t>(b.rate) / (kFrameSamples * 1000));
      if (b.frames >= due) return;
    }
    if (b.readAt > 0) {
      // Only the unread rest stays, so that the queue keeps to about a frame.
      b.out.erase(b.out.begin(), b.out.begin() + static_cast<std::ptrdiff_t>(b.readAt));
      b.readAt = 0;
    }
    const std::size_t before = b.out.size();
    WriteFrame(b);
    if (FaultActive(b, Fault::kShortThenSilence)) {
      // Bytes left before the silence. With faultAt 30000 and frames of 25616 bytes, the first
      // frame is whole, the second is cut to 4384 bytes and the stream ends.
      const std::int64_t room = std::max<std::int64_t>(b.faultAt - b.streamBytes, 0);
      const auto made = static_cast<std::int64_t>(b.out.size() - before);
      if (made > room) {
        b.out.resize(before + static_cast<std::size_t>(room));
        b.streaming = false;
      }
    }
    b.streamBytes += static_cast<std::int64_t>(b.out.size() - before);
  }
}

// Compares addresses and does not follow the given one, so an unknown handle gives null. The
// caller holds the lock.
Handle* Find(FT_HANDLE handle) {
  for (const auto& h : S().handles)
    if (h.get() == handle) return h.get();
  return nullptr;
}

// ---- The FT_ entries of this backend.

FT_STATUS OpenEx(void* arg, DWORD flags, FT_HANDLE* handle) {
  if (!arg || !handle) return FT_INVALID_PARAMETER;
  *handle = nullptr;
  if (flags != FT_OPEN_BY_DESCRIPTION) return FT_NOT_SUPPORTED;
  std::lock_guard<std::mutex> lock(S().lock);
  const int number = BoardOfDescription(static_cast<const char*>(arg));
  Board* b = BoardAt(number);
  if (!b || !b->present) return FT_DEVICE_NOT_FOUND;
  // Attempts on a present board are recorded even if they fail below, through the fault or because
  // the board is already open.
  b->openTimes.push_back(SteadyMs());
  if (UseFault(*b, Fault::kAbsent)) return FT_DEVICE_NOT_FOUND;
  if (b->open) return FT_DEVICE_NOT_OPENED;
  b->open = true;
  // A new open starts with an empty queue and no stream; the rate and channels of the last set-up
  // remain.
  b->streaming = false;
  b->out.clear();
  b->readAt = 0;
  S().handles.push_back(std::make_unique<Handle>());
  S().handles.back()->board = number;
  *handle = S().handles.back().get();
  return FT_OK;
}

FT_STATUS Close(FT_HANDLE handle) {
  std::lock_guard<std::mutex> lock(S().lock);
  Handle* h = Find(handle);
  if (!h || !h->open) return FT_INVALID_HANDLE;
  h->open = false;
  Board& b = *BoardAt(h->board);
  b.open = false;
  b.streaming = false;
  // Wakes a hanging read, which then finds its handle closed and returns FT_IO_ERROR.
  S().changed.notify_all();
  return FT_OK;
}

FT_STATUS SetTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD) {
  std::lock_guard<std::mutex> lock(S().lock);
  Handle* h = Find(handle);
  if (!h || !h->open) return FT_INVALID_HANDLE;
  // A refusal leaves the old time-out in force.
  if (UseFault(*BoardAt(h->board), Fault::kRefusedTimeouts)) return FT_IO_ERROR;
  h->readTimeout = readTimeout;
  return FT_OK;
}

FT_STATUS Write(FT_HANDLE handle, void* buffer, DWORD count, DWORD* written) {
  if (!buffer || !written) return FT_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().lock);
  *written = 0;
  Handle* h = Find(handle);
  if (!h || !h->open) return FT_INVALID_HANDLE;
  Board& b = *BoardAt(h->board);
  // A refused write is not recorded in received and has no effect on the board.
  if (UseFault(b, Fault::kRefusedWrite)) return FT_IO_ERROR;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  SoftwareBoard::Command command{std::vector<std::uint8_t>(bytes, bytes + count), false, SteadyMs()};
  if (b.expectFlash) {
    b.expectFlash = false;
    // An image of the wrong length is recorded as invalid and leaves the flash unchanged; the
    // board then expects commands again.
    command.valid = count == SoftwareBoard::kFlashBytes;
    if (command.valid) {
      S().flash.assign(bytes, bytes + count);
      if (FaultActive(b, Fault::kCorruptFlash) && b.faultAt >= 0 && b.faultAt < SoftwareBoard::kFlashBytes) {
        S().flash[static_cast<std::size_t>(b.faultAt)] ^= 0xFF;
        UseFault(b, Fault::kCorruptFlash);
      }
    }
  } else {
    // An invalid command is recorded and gets no answer, yet the write reports success: the caller
    // notices by the silence.
    command.valid = IsValidCommand(bytes, count);
    if (command.valid) TakeCommand(b, bytes);
  }
  b.received.push_back(std::move(command));
  *written = count;
  // A hanging read checks its state again: if the command stopped the stream, its ordinary
  // time-out applies.
  S().changed.notify_all();
  return FT_OK;
}

// CPU time of the calling thread alone; time spent asleep is not in it.
std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FT_STATUS ReadBytes(FT_HANDLE handle, void* buffer, DWORD count, DWORD* got);

// Wraps ReadBytes so that its several returns are all measured. The sum is atomic because it is
// added to outside the lock.
FT_STATUS Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* got) {
  const std::int64_t begin = ThreadCpuNs();
  const FT_STATUS status = ReadBytes(handle, buffer, count, got);
  S().readCpuNs += ThreadCpuNs() - begin;
  return status;
}

// Makes what is due, copies what is there, and repeats until the count is reached or the time-out
// has passed. The time-out covers the whole read and is not restarted by arriving bytes.
FT_STATUS ReadBytes(FT_HANDLE handle, void* buffer, DWORD count, DWORD* got) {
  if (!buffer || !got) return FT_INVALID_PARAMETER;
  *got = 0;
  State& s = S();
  std::unique_lock<std::mutex> lock(s.lock);
  Handle* h = Find(handle);
  if (!h || !h->open) return FT_INVALID_HANDLE;
  const std::uint64_t start = SteadyMs();
  auto* target = static_cast<std::uint8_t*>(buffer);
  for (;;) {
    // The lock is given up while waiting, so the handle may have been closed since the last round;
    // got keeps what was copied before.
    if (!h->open) return FT_IO_ERROR;
    Board& b = *BoardAt(h->board);
    // Asks for the missing bytes alone, so no more frames are made than this read needs.
    Produce(b, count - *got);
    ProduceService(b, count - *got);
    const std::size_t take = std::min<std::size_t>(count - *got, b.out.size() - b.readAt);
    if (take > 0) {
      std::memcpy(target + *got, b.out.data() + b.readAt, take);
      b.readAt += take;
      *got += static_cast<DWORD>(take);
    }
    if (*got == count) return FT_OK;
    if (b.streaming && FaultActive(b, Fault::kHangingRead) && b.frames >= b.faultAt) {
      // Hangs past any time-out: only clearing the fault or closing the board ends it.
      ++b.hangingReads;
      s.changed.wait(lock);
      --b.hangingReads;
      continue;
    }
    // A time-out is no error: FT_OK with fewer bytes than asked for, possibly none.
    if (h->readTimeout != 0 && SteadyMs() - start >= h->readTimeout) return FT_OK;
    // Sleeps without the lock, so that Close, Write and the control methods can get in between.
    lock.unlock();
    CurrentClock().SleepMs(1);
    lock.lock();
  }
}

// Serves the calls that need no more than an open handle; whatever they would set is ignored.
FT_STATUS Ok(FT_HANDLE handle) {
  std::lock_guard<std::mutex> lock(S().lock);
  Handle* h = Find(handle);
  return h && h->open ? FT_OK : FT_INVALID_HANDLE;
}

// A port setting that the fault may refuse.
FT_STATUS Setting(FT_HANDLE handle, Fault fault) {
  std::lock_guard<std::mutex> lock(S().lock);
  Handle* h = Find(handle);
  // The handle is checked first, so a call with a bad one does not use up the fault.
  if (!h || !h->open) return FT_INVALID_HANDLE;
  return UseFault(*BoardAt(h->board), fault) ? FT_IO_ERROR : FT_OK;
}

// Device lists come out empty even with boards present; a board is reached by opening its
// description.
FT_STATUS NoDevices(DWORD* count) {
  if (count) *count = 0;
  return FT_OK;
}

FT_STATUS SetLatency(FT_HANDLE handle, BYTE latency) { return latency == 0 ? FT_INVALID_PARAMETER : Ok(handle); }

// The cast to the type of the real FT_ call makes a wrong signature a compile error before the
// type is lost in void*.
#define PM_SB_CALL(type, body) reinterpret_cast<void*>(static_cast<type>(body))

// Built on first use and not changed afterwards, so lookups take no lock.
const std::map<std::string, void*>& Entries() {
  static const std::map<std::string, void*> entries = {
      {"FT_CreateDeviceInfoList", PM_SB_CALL(decltype(&::FT_CreateDeviceInfoList), &NoDevices)},
      {"FT_GetDeviceInfoList",
       PM_SB_CALL(decltype(&::FT_GetDeviceInfoList), [](FT_DEVICE_LIST_INFO_NODE*, DWORD* n) { return NoDevices(n); })},
      {"FT_ListDevices", PM_SB_CALL(decltype(&::FT_ListDevices), [](void*, void*, DWORD) -> FT_STATUS {
         return FT_NOT_SUPPORTED;
       })},
      {"FT_OpenEx", PM_SB_CALL(decltype(&::FT_OpenEx), &OpenEx)},
      {"FT_GetDeviceInfo", PM_SB_CALL(decltype(&::FT_GetDeviceInfo), [](FT_HANDLE h, FT_DEVICE*, DWORD*, char*, char*,
                                                                        void*) { return Ok(h); })},
      {"FT_SetTimeouts", PM_SB_CALL(decltype(&::FT_SetTimeouts), &SetTimeouts)},
      {"FT_Close", PM_SB_CALL(decltype(&::FT_Close), &Close)},
      {"FT_Read", PM_SB_CALL(decltype(&::FT_Read), &Read)},
      {"FT_Write", PM_SB_CALL(decltype(&::FT_Write), &Write)},
      {"FT_ResetDevice", PM_SB_CALL(decltype(&::FT_ResetDevice), &Ok)},
      {"FT_Purge", PM_SB_CALL(decltype(&::FT_Purge), [](FT_HANDLE h, DWORD) { return Ok(h); })},
      {"FT_ResetPort", PM_SB_CALL(decltype(&::FT_ResetPort), &Ok)},
      {"FT_CyclePort", PM_SB_CALL(decltype(&::FT_CyclePort), &Ok)},
      {"FT_GetQueueStatus", PM_SB_CALL(decltype(&::FT_GetQueueStatus), [](FT_HANDLE h, DWORD* n) {
         // Reports 0 even while bytes are queued, so a caller has to read to find out.
         if (n) *n = 0;
         return Ok(h);
       })},
      {"FT_SetEventNotification",
       PM_SB_CALL(decltype(&::FT_SetEventNotification), [](FT_HANDLE h, DWORD, void*) { return Ok(h); })},
      {"FT_GetStatus", PM_SB_CALL(decltype(&::FT_GetStatus), [](FT_HANDLE h, DWORD* a, DWORD* b, DWORD* c) {
         for (DWORD* p : {a, b, c})
           if (p) *p = 0;
         return Ok(h);
       })},
      {"FT_SetUSBParameters", PM_SB_CALL(decltype(&::FT_SetUSBParameters), [](FT_HANDLE h, DWORD, DWORD) {
         return Ok(h);
       })},
      {"FT_SetLatencyTimer", PM_SB_CALL(decltype(&::FT_SetLatencyTimer), &SetLatency)},
      {"FT_SetBaudRate", PM_SB_CALL(decltype(&::FT_SetBaudRate), [](FT_HANDLE h, ULONG) { return Setting(h, Fault::kRefusedBaudRate); })},
      {"FT_SetDataCharacteristics",
       PM_SB_CALL(decltype(&::FT_SetDataCharacteristics),
                  [](FT_HANDLE h, BYTE, BYTE, BYTE) { return Setting(h, Fault::kRefusedDataCharacteristics); })},
      {"FT_EE_Read", PM_SB_CALL(decltype(&::FT_EE_Read), [](FT_HANDLE h, FT_PROGRAM_DATA*) -> FT_STATUS {
         return Ok(h) == FT_OK ? FT_NOT_SUPPORTED : FT_INVALID_HANDLE;
       })},
      {"FT_EE_Program", PM_SB_CALL(decltype(&::FT_EE_Program), [](FT_HANDLE h, FT_PROGRAM_DATA*) -> FT_STATUS {
         return Ok(h) == FT_OK ? FT_NOT_SUPPORTED : FT_INVALID_HANDLE;
       })},
  };
  return entries;
}

#undef PM_SB_CALL

// Runs f under the lock, so f must not call anything that locks again: the mutex is not recursive.
// A board number out of range gives otherwise and does not run f.
template <class R, class F>
R WithBoard(int board, R otherwise, F f) {
  std::lock_guard<std::mutex> lock(S().lock);
  Board* b = BoardAt(board);
  return b ? f(*b) : otherwise;
}

}  // namespace

SoftwareBoard& SoftwareBoard::Get() {
  static SoftwareBoard board;
  return board;
}

void* SoftwareBoard::GetProc(const char* entryName) {
  if (!entryName) return nullptr;
  const auto found = Entries().find(entryName);
  return found == Entries().end() ? nullptr : found->second;
}

// Handles are closed but kept, since a read on another thread may still use one; it wakes and
// returns FT_IO_ERROR. The CPU time of reads is not set back.
void SoftwareBoard::Reset() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.lock);
  for (auto& h : s.handles) h->open = false;
  s.boards = std::array<Board, kBoards>();
  s.unpaced = false;
  s.hasServiceWord = false;
  s.serviceWord.fill(0);
  s.flash.assign(kFlashBytes, 0);
  s.changed.notify_all();
}

void SoftwareBoard::AddBoard(int board) {
  WithBoard(board, 0, [](Board& b) { return b.present = true; });
}

// Amplitudes, tacho period, overload bits and DC words count from the next frame made; frequencies
// from the next start of a stream.
void SoftwareBoard::SetSignal(int board, const Signal& signal) {
  WithBoard(board, 0, [&](Board& b) {
    b.signal = signal;
    return 0;
  });
}

// The channel order here shapes the frames as well as the set-up answer.
void SoftwareBoard::SetAnswer(int board, const Answer& answer) {
  WithBoard(board, 0, [&](Board& b) {
    b.answer = answer;
    return 0;
  });
}

// Unpaced frames are made as fast as reads ask for them, without regard to the clock.
void SoftwareBoard::SetUnpaced(bool unpaced) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().unpaced = unpaced;
}

void SoftwareBoard::SetServiceWords(int board, const ServiceWords& words) {
  WithBoard(board, 0, [&](Board& b) {
    b.serviceWords = words;
    return 0;
  });
}

bool SoftwareBoard::IsOutputOn(int board) {
  return WithBoard(board, false, [](Board& b) { return b.outputOn; });
}

void SoftwareBoard::SetServiceWord(const std::array<std::uint8_t, kServiceWordBytes>& word) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().serviceWord = word;
  // Without this flag 0xAE is refused, whatever word it carries.
  S().hasServiceWord = true;
}

void SoftwareBoard::SetFlash(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().flash = bytes;
  // A short image is filled up with zeros, a long one cut.
  S().flash.resize(kFlashBytes, 0);
}

std::vector<std::uint8_t> SoftwareBoard::GetFlash() {
  std::lock_guard<std::mutex> lock(S().lock);
  return S().flash;
}

// Replaces the fault set before, as a board has one at a time.
void SoftwareBoard::SetFault(int board, Fault fault, int times, std::int64_t at) {
  WithBoard(board, 0, [&](Board& b) {
    b.fault = fault;
    b.faultTimes = times;
    b.faultAt = at;
    S().changed.notify_all();
    return 0;
  });
}

// Goes through SetFault, which also wakes a hanging read.
void SoftwareBoard::ClearFault(int board) { SetFault(board, Fault::kNone, 0, 0); }

std::vector<SoftwareBoard::Command> SoftwareBoard::Received(int board) {
  return WithBoard(board, std::vector<Command>(), [](Board& b) { return b.received; });
}

std::vector<std::uint64_t> SoftwareBoard::OpenTimes(int board) {
  return WithBoard(board, std::vector<std::uint64_t>(), [](Board& b) { return b.openTimes; });
}

// Counts attempts, not successes: an open refused by kAbsent is included.
int SoftwareBoard::OpenCount(int board) {
  return WithBoard(board, 0, [](Board& b) { return static_cast<int>(b.openTimes.size()); });
}

bool SoftwareBoard::IsOpen(int board) {
  return WithBoard(board, false, [](Board& b) { return b.open; });
}

bool SoftwareBoard::IsStreaming(int board) {
  return WithBoard(board, false, [](Board& b) { return b.streaming; });
}

double SoftwareBoard::ReadCpuSeconds() { return static_cast<double>(S().readCpuNs.load()) * 1e-9; }

// Frames made since the stream last started, including any not yet read and one cut short by a
// fault.
std::int64_t SoftwareBoard::FramesSent(int board) {
  return WithBoard(board, std::int64_t{0}, [](Board& b) { return b.frames; });
}

bool SoftwareBoard::IsReadHanging(int board) {
  return WithBoard(board, false, [](Board& b) { return b.hangingReads > 0; });
}

void RegisterSoftwareBoard() { RegisterFtdiBackend(kSoftwareBoardLibrary, &SoftwareBoard::GetProc); }

}  // namespace pm
