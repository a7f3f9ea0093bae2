#pragma once
// Records for the replay and single-value engine tests, written by the recorder project's own writer into
// the test's folder: whole frames of the chosen AC channels, each sample the signal of its channel at its
// time (mV), an optional DC channel, optional tacho pulses, the two rate factors and a block whose head reports
// an overload.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "projects/ProjectRecorder.h"

namespace pm::test {

struct PacedRecordSpec {
  int blocks = 4;
  std::int32_t rate = 65536;
  unsigned acMask = 0b1;
  bool dc0 = false;
  float sensitivity = 100.0f;  // mV per unit, every AC channel
  float factorA = 1.0f;
  float factorB = 1.0f;
  int overloadBlock = -1;  // this block's head flags an overload on every AC channel
  // Samples between tacho pulses, the first on sample 0; 0: the record has no tacho.
  int tachoPeriod = 0;
  // mV of channel c at block b, sample time t (s); 0 without one.
  std::function<double(int c, int b, double t)> signal;
};

inline bool WritePacedRecord(const std::wstring& folder, const std::wstring& name, const PacedRecordSpec& r) {
  constexpr double kCodeStep = 6900.0 / 4194304.0;
  if (CreateRecorderProject(folder, name) != m7100::NoError) return false;
  m7100::ProjectRecorder project;
  if (project.Open(folder, name) != m7100::NoError) return false;
  RecordingSetup setup = MakeStream(r.acMask, r.rate);
  setup.channels.dcOn[0] = r.dc0 ? 1 : 0;
  setup.channels.tachoOn = r.tachoPeriod > 0 ? 1 : 0;
  for (AcSensor& s : setup.acSensors) s.sensitivity = r.sensitivity;
  setup.factorA = r.factorA;
  setup.factorB = r.factorB;
  if (project.StartRecording(setup, FILETIME{}, 60) != m7100::NoError) return false;
  const int groupBytes = setup.GroupBytes();
  const int perSample = 3 * setup.AcChannelCount();
  for (int b = 0; b < r.blocks; ++b) {
    std::vector<BYTE> frame = MakeFrame(setup, static_cast<BYTE>(b));
    if (r.tachoPeriod > 0) {
      for (int g = 0; g < 1024; ++g)
        for (int k = 0; k < 8; ++k)
          if ((static_cast<std::int64_t>(b) * 8192 + g * 8 + k) % r.tachoPeriod == 0)
            frame[static_cast<std::size_t>(g + 1) * groupBytes - 1] |= static_cast<BYTE>(1u << k);
    }
    if (r.signal) {
      for (int g = 0; g < 1024; ++g)
        for (int k = 0; k < 8; ++k) {
          const double t = static_cast<double>(static_cast<std::int64_t>(b) * 8192 + g * 8 + k) / r.rate;
          BYTE* p = frame.data() + g * groupBytes + k * perSample;
          for (int c = 0; c < 4; ++c) {
            if (((r.acMask >> c) & 1u) == 0) continue;
            PutSample(p, static_cast<std::int32_t>(std::lround(r.signal(c, b, t) / kCodeStep)));
            p += 3;
          }
        }
    }
    BYTE* head = frame.data() + setup.GroupsBytes();
    if (b == r.overloadBlock) head[6] = 0xF0;
    SealHead(head);
    if (!project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size()))) return false;
  }
  project.Finish(RecorderTail());
  return true;
}

}  // namespace pm::test
