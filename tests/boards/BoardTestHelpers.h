#pragma once
// Streams, frames and a work folder for the board tests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/FrameHeads.h"
#include "boards/SignalSource.h"
#include "common/TempDir.h"
#include "core/fs/AppPaths.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace pm::test {

// The program's folder layout on a temporary work folder, made once per test process.
inline const AppPaths& BoardTestPaths() {
  static TempDir work;
  static const bool made = [] {
    AppPaths::Init(CString(work.wpath().c_str()));
    return true;
  }();
  (void)made;
  return AppPaths::Get();
}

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
