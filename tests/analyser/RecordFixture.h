#pragma once
// Recordings for the batch tests and benchmarks, written by the recorder project's own
// writer: whole blocks of 8192 samples; every recorded AC channel carries one cosine, DC
// channel 0 holds one fixed value, and the tacho input is streamed.

#include <cmath>
#include <string>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "projects/ProjectRecorder.h"

namespace pm::test {

struct RecordShape {
  int blocks = 96;  // 12 s at 65 536 Hz
  std::int32_t rate = 65536;
  int acChannels = 1;                    // channels 0 to acChannels - 1
  double frequency = 30.0;               // Hz
  double amplitude = 141.4213562373095;  // mV
  std::int16_t dcWord = 0;               // DC channel 0 in counts of kDcStep
};

// One code step of a 24-bit sample in mV; one DC count in mV.
inline constexpr double kCodeStep = 6900.0 / 4194304.0;
inline constexpr double kDcStep = 24100.0 / 32768.0;

// False when the recording cannot be written.
inline bool WriteRecord(const std::wstring& folder, const std::wstring& name, const RecordShape& shape) {
  if (CreateRecorderProject(folder, name) != m7100::NoError) return false;
  m7100::ProjectRecorder project;
  if (project.Open(folder, name) != m7100::NoError) return false;
  RecordingSetup setup = MakeStream((1u << shape.acChannels) - 1u, shape.rate);
  setup.channels.dcOn[0] = 1;
  setup.channels.tachoOn = 1;  // the board always streams its tacho input
  if (project.StartRecording(setup, FILETIME{}, 60) != m7100::NoError) return false;
  const int groupBytes = setup.GroupBytes();
  const double pi = std::acos(-1.0);
  for (int b = 0; b < shape.blocks; ++b) {
    std::vector<BYTE> frame = MakeFrame(setup, static_cast<BYTE>(b));
    for (int g = 0; g < 1024; ++g) {
      for (int k = 0; k < 8; ++k) {
        const double t = static_cast<double>(static_cast<std::int64_t>(b) * 8192 + g * 8 + k) / shape.rate;
        const double mv = shape.amplitude * std::cos(2.0 * pi * shape.frequency * t);
        const auto code = static_cast<std::int32_t>(std::lround(mv / kCodeStep));
        BYTE* sample = frame.data() + g * groupBytes + k * 3 * shape.acChannels;
        for (int c = 0; c < shape.acChannels; ++c) PutSample(sample + 3 * c, code);
      }
    }
    BYTE* head = frame.data() + setup.GroupsBytes();
    head[7] = static_cast<BYTE>(static_cast<std::uint16_t>(shape.dcWord) >> 8);
    head[8] = static_cast<BYTE>(shape.dcWord);
    SealHead(head);
    if (!project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size()))) return false;
  }
  project.Finish(RecorderTail());
  return true;
}

}  // namespace pm::test
