#pragma once
// Streams, frames and a work folder for the board tests.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/FrameHeads.h"
#include "boards/SignalSource.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace pm::test {

// A stream of the enabled AC channels (bit c of the mask) with unit calibration and
// sensitivity, the order 0 to 3 and no rate code.
inline RecordingSetup MakeStream(unsigned acMask, std::int32_t rate = 65536) {
  RecordingSetup s;
  s.channels.sampleRate = rate;
  for (int c = 0; c < 4; ++c) {
    s.channels.acOn[c] = (acMask >> c) & 1u;
    s.acSensors[c].sensitivity = 1.0f;
    s.acSensors[c].icp = 1;
  }
  return s;
}

inline void PutSample(BYTE* p, std::int32_t code) {
  p[0] = static_cast<BYTE>(code);
  p[1] = static_cast<BYTE>(code >> 8);
  p[2] = static_cast<BYTE>(code >> 16);
}

// A zero frame of the stream with a valid head (after the groups) of the packet number.
inline std::vector<BYTE> MakeFrame(const RecordingSetup& s, BYTE number = 0) {
  std::vector<BYTE> frame(static_cast<std::size_t>(s.BlockBytes()), 0);
  BYTE* head = frame.data() + s.GroupsBytes();
  head[0] = 'K';
  head[1] = 'T';
  head[2] = '9';
  head[3] = number;
  head[15] = XorChecksum(head, 15);
  return frame;
}

inline void SealHead(BYTE* head) { head[15] = XorChecksum(head, 15); }

// The stored code of a value as the rule states it, one value at a time: value / scale, 8388607 at or
// above it, -8388607 at or below it, else truncated toward zero; a value that is no number gives 0.
inline std::int32_t PlainCode(double value, double scale) {
  if (std::isnan(value)) return 0;
  const double q = value / scale;
  if (q >= 8388607.0) return 8388607;
  if (q <= -8388607.0) return -8388607;
  return static_cast<std::int32_t>(std::trunc(q));
}

// Values where a faster conversion could part from the plain rule on a channel of the scale: the clipping
// limits and their neighbours, whole and half codes (whose quotient may round either way), signed zeros,
// the smallest numbers, no-value markers and magnitudes far beyond the range.
inline std::vector<double> EdgeValues(double scale) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0, -0.0, std::nan(""), -std::nan(""), kInf, -kInf,
                           std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(), std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(), std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(), 1e300, -1e300, 1e-300, 4e15, -4e15};
  for (const double k : {1.0, 2.0, 3.0, 7.0, 10.0, 1000001.0, 4194303.0, 8388606.0, 8388607.0, 8388608.0}) {
    for (const double sign : {1.0, -1.0}) {
      for (const double q : {k, k - 0.5, k + 0.5}) {
        const double x = sign * q * scale;
        v.push_back(x);
        v.push_back(std::nextafter(x, kInf));
        v.push_back(std::nextafter(x, -kInf));
      }
    }
  }
  v.push_back(0.5 * scale);
  v.push_back(-0.5 * scale);
  v.push_back((1.0 - 0x1p-53) * scale);
  v.push_back(-(1.0 - 0x1p-53) * scale);
  return v;
}

// Drives a source through one cycle and hands every block to the check until it returns
// false or count blocks were taken; the number of blocks taken.
template <class Check>
int RunSource(SignalSource& source, const ChannelSetup& channels, int count, Check&& check) {
  source.SetChannels(channels);
  if (!source.Connect() || !source.Setup() || !source.StartTransfer(0)) return -1;
  int taken = 0;
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  while (taken < count && source.GetBlock(block, length)) {
    ++taken;
    if (!check(block, length)) break;
  }
  source.StopTransfer();
  source.Disconnect();
  return taken;
}

// What a source delivered in one cycle, decoded as the device loop decodes it.
struct DecodedRun {
  bool started = false;
  int blocks = 0;
  int badHeads = 0;
  std::vector<std::uint32_t> lengths;
  std::vector<BYTE> numbers;              // packet numbers
  std::vector<double> ac[4];              // enabled channels only
  std::vector<BYTE> tacho;                // consumer tacho flags
  std::vector<std::array<double, 4>> dc;  // per frame
  RecordingSetup stream;
};

inline DecodedRun DecodeSource(SignalSource& source, const ChannelSetup& channels, int count) {
  DecodedRun run;
  source.SetChannels(channels);
  if (!source.Connect() || !source.Setup()) return run;
  run.stream = source.GetHeader();
  FrameDecoder decoder;
  if (!decoder.Setup(run.stream, source.QueryRecordFlag(), false, false)) return run;
  PacketHeadCheck check;
  if (!source.StartTransfer(0)) return run;
  run.started = true;
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  while (run.blocks < count && source.GetBlock(block, length)) {
    ++run.blocks;
    run.lengths.push_back(length);
    const BYTE* head = decoder.HeadOf(block);
    if (!check.Accept(head, CString(L"test"), nullptr)) ++run.badHeads;
    run.numbers.push_back(head[3]);
    decoder.Decode(block);
    for (int c = 0; c < 4; ++c)
      if (const double* x = decoder.GetSamples(c)) run.ac[c].insert(run.ac[c].end(), x, x + 8192);
    run.tacho.insert(run.tacho.end(), decoder.GetTachoFlags(), decoder.GetTachoFlags() + 8192);
    run.dc.push_back({decoder.GetDcValue(0), decoder.GetDcValue(1), decoder.GetDcValue(2), decoder.GetDcValue(3)});
  }
  source.StopTransfer();
  source.Disconnect();
  return run;
}

inline ChannelSetup Channels(unsigned acMask, std::int32_t rate) {
  ChannelSetup c;
  c.sampleRate = rate;
  for (int i = 0; i < 4; ++i) c.acOn[i] = (acMask >> i) & 1u;
  return c;
}

// Positions of the set flags.
inline std::vector<std::size_t> Pulses(const std::vector<BYTE>& flags) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i] != 0) at.push_back(i);
  return at;
}

}  // namespace pm::test
