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
  // A damage of one block's frame head, or of the header, which then names one AC
  // channel more than the blocks hold.
  enum class Damage { kNone, kChecksum, kSign, kNumber, kChannels } damage = Damage::kNone;
  int damagedBlock = 0;
  std::uint32_t tailBytes = 0;  // a block cut short after the whole ones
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
  RecordingSetup stored = setup;
  if (shape.damage == RecordShape::Damage::kChannels) stored.channels.acOn[shape.acChannels] = 1;
  if (project.StartRecording(stored, FILETIME{}, 60) != m7100::NoError) return false;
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
    const bool damaged = b == shape.damagedBlock;
    if (damaged && shape.damage == RecordShape::Damage::kSign) head[1] = 'X';
    if (damaged && shape.damage == RecordShape::Damage::kNumber) head[3] = static_cast<BYTE>(b + 5);
    SealHead(head);
    if (damaged && shape.damage == RecordShape::Damage::kChecksum) head[15] ^= 0x5A;
    if (!project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size()))) return false;
  }
  if (shape.tailBytes > 0) {
    const std::vector<BYTE> tail(shape.tailBytes, 0x11);
    if (!project.WriteData(tail.data(), shape.tailBytes)) return false;
  }
  project.Finish(RecorderTail());
  return true;
}

}  // namespace pm::test
