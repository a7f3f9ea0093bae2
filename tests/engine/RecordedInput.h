#pragma once
// A recording made by the recorder project's own writer and read back as a replay delivers it, through the
// record player, the record source and the frame decoder.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "boards/BoardTestHelpers.h"
#include "boards/FrameDecoder.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/SignalSourceRec.h"
#include "projects/ProjectRecorder.h"

namespace pm::test {

// One code step of a 24-bit sample in mV.
inline constexpr double kRecordedCodeStep = 6900.0 / 4194304.0;

// What a recording holds: the value in mV of channel c at time t (s).
using RecordedSignal = std::function<double(int channel, double t)>;

// The decoded samples of each channel of a record written by the recorder project as `name` in folder, frames
// × 8192 of them at rate, the values of signal rounded to the 24-bit code; empty when any step fails.
inline std::vector<std::vector<double>> RecordAndReplay(const std::wstring& folder, const std::wstring& name,
                                                        int rate, int frames, const RecordedSignal& signal) {
  constexpr int kFrame = 8192;
  std::vector<std::vector<double>> channels(kBoardAcChannels);
  if (CreateRecorderProject(folder, name) != m7100::NoError) return {};
  {
    m7100::ProjectRecorder project;
    if (project.Open(folder, name) != m7100::NoError) return {};
    RecordingSetup setup = MakeStream(0xF, rate);
    setup.channels.dcOn[0] = 1;
    setup.channels.tachoOn = 1;
    if (project.StartRecording(setup, FILETIME{}, 60) != m7100::NoError) return {};
    const int groupBytes = setup.GroupBytes();
    for (int b = 0; b < frames; ++b) {
      std::vector<BYTE> frame = MakeFrame(setup, static_cast<BYTE>(b));
      for (int g = 0; g < kFrame / 8; ++g) {
        for (int k = 0; k < 8; ++k) {
          const double t = static_cast<double>(b * kFrame + g * 8 + k) / rate;
          for (int c = 0; c < kBoardAcChannels; ++c)
            PutSample(frame.data() + g * groupBytes + k * 3 * kBoardAcChannels + 3 * c,
                      static_cast<std::int32_t>(std::lround(signal(c, t) / kRecordedCodeStep)));
        }
      }
      SealHead(frame.data() + setup.GroupsBytes());
      if (!project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size()))) return {};
    }
    project.Finish(RecorderTail());
  }
  BoardConfig config;
  config.status.Init(0);
  auto player = std::make_shared<RecordPlayer>();
  if (!player->OpenRecord(folder, name)) return {};
  config.SetRecSource(player);
  SignalSourceRec source;
  ChannelSetup use;
  use.sampleRate = rate;
  for (int c = 0; c < kBoardAcChannels; ++c) use.acOn[c] = 1;
  if (!source.AttachBoard(&config) || !source.SetChannels(use) || !source.Connect() || !source.Setup()) return {};
  FrameDecoder decoder;
  if (!decoder.Setup(source.GetHeader(), source.QueryRecordFlag(), false, false) || !source.StartTransfer(0)) return {};
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  while (source.GetBlock(block, length)) {
    decoder.Decode(block);
    for (int c = 0; c < kBoardAcChannels; ++c) {
      const double* x = decoder.GetSamples(c);
      if (x == nullptr) return {};
      channels[c].insert(channels[c].end(), x, x + decoder.GetBlockLength());
    }
  }
  source.StopTransfer();
  source.Disconnect();
  return channels;
}

// Four AC channels, each two tones and a little noise of its own. With ultrasonicMv, each channel also carries a
// tone of that amplitude (0-P) at 40 kHz, 1 kHz higher on each next channel. The record is named after its rate,
// so that recordings of several rates can share a folder.
inline std::vector<std::vector<double>> MakeRecordedChannels(const std::wstring& folder, int rate, int frames,
                                                             double ultrasonicMv = 0.0) {
  const double pi = std::acos(-1.0);
  std::uint32_t noise = 12345;
  // Called channel after channel for each sample in time order, as the noise sequence was drawn.
  return RecordAndReplay(folder, L"Rec" + std::to_wstring(rate), rate, frames, [&](int c, double t) {
    noise = noise * 1664525u + 1013904223u;
    double mv = 200.0 * std::cos(2.0 * pi * (23.0 + 11.0 * c) * t) + 60.0 * std::sin(2.0 * pi * (1210.0 + 97.0 * c) * t) +
                5.0 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
    if (ultrasonicMv != 0.0) mv += ultrasonicMv * std::sin(2.0 * pi * (40000.0 + 1000.0 * c) * t);
    return mv;
  });
}

}  // namespace pm::test
