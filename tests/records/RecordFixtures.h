#pragma once
// Records for the export tests, written by the recorder project's own writer: 65 536 Hz,
// 1024 groups per block, AC slots 0 and 2 on with sensors of 100 mV per unit; slot 0
// carries a 30 Hz cosine of 141.4213562373095 mV, slot 2 a constant 1000 mV. And the
// outside reader of the files the exports write.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "core/io/JsonLayer.h"
#include "datamodel/units/Unit.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"

namespace pm::test {

// The millivolts of one 24-bit count.
inline constexpr double kMvPerCount = 13800.0 / 8388607.0;

struct RecordSpec {
  int blocks = 3;
  bool headFirst = false;  // blocks with the head before the groups (converted records)
  bool silent = false;     // every sample 0
  int badBlock = -1;       // this block's head gets a wrong checksum
  // Samples of slot 0 replaced by a code: sample index -> code.
  std::map<std::int64_t, std::int32_t> slot0Codes;
  FILETIME start{};
};

inline std::int32_t Slot0Code(std::int64_t s) {
  const double t = static_cast<double>(s) / 65536.0;
  return static_cast<std::int32_t>(std::lround(141.4213562373095 * std::cos(2.0 * std::acos(-1.0) * 30.0 * t) / kMvPerCount));
}
inline constexpr std::int32_t kSlot2Code = 607870;  // 1000 mV

inline RecordingSetup FixtureSetup() {
  RecordingSetup setup = MakeStream(0b101u, 65536);
  setup.channels.tachoOn = 1;
  for (AcSensor& s : setup.acSensors) {
    s.sensitivity = 100.0f;
    s.unit = m7100::kUnitMmPerS;
  }
  setup.acSensors[2].unit = m7100::kUnitGAcc;
  return setup;
}

// Codes of sample s of the record, slot 0 and slot 2.
inline std::pair<std::int32_t, std::int32_t> FixtureCodes(const RecordSpec& r, std::int64_t s) {
  if (r.silent) return {0, 0};
  const auto over = r.slot0Codes.find(s);
  return {over != r.slot0Codes.end() ? over->second : Slot0Code(s), kSlot2Code};
}

inline void WriteFixtureRecord(const std::wstring& folder, const std::wstring& name, const RecordSpec& r) {
  ASSERT_EQ(CreateRecorderProject(folder, name), m7100::NoError);
  m7100::ProjectRecorder project;
  ASSERT_EQ(project.Open(folder, name), m7100::NoError);
  const RecordingSetup setup = FixtureSetup();
  ASSERT_EQ(project.StartRecording(setup, r.start, 60), m7100::NoError);
  const int groupBytes = setup.GroupBytes();
  for (int b = 0; b < r.blocks; ++b) {
    std::vector<BYTE> frame = MakeFrame(setup, static_cast<BYTE>(b));
    for (int g = 0; g < 1024; ++g) {
      for (int k = 0; k < 8; ++k) {
        const auto codes = FixtureCodes(r, static_cast<std::int64_t>(b) * 8192 + g * 8 + k);
        BYTE* p = frame.data() + g * groupBytes + k * 6;
        PutSample(p, codes.first);
        PutSample(p + 3, codes.second);
      }
      frame[g * groupBytes + 48] = static_cast<BYTE>(g % 64 == 0 ? 1 : 0);  // a tacho pulse now and then
    }
    if (b == r.badBlock) frame[frame.size() - 1] ^= 0x5A;
    if (r.headFirst) std::rotate(frame.begin(), frame.end() - 16, frame.end());
    ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
  }
  project.Finish(RecorderTail());
}

// Rewrites the record's header through the program's own header writer.
template <class Change>
void ChangeRecordSetup(const std::wstring& folder, const std::wstring& name, Change change) {
  RecorderHeader header;
  ASSERT_EQ(ReadRecorderHeaderFile(folder, name, header), m7100::NoError);
  change(header.recordingSetup);
  m7100::ProjectRecorder project;
  // A damaged header may not open; the header is saved without an open project.
  project.Open(folder, name);
  project.Close();
  ASSERT_TRUE(project.SetHeader(&header));
  project.folder = folder;
  project.name = name;
  ASSERT_EQ(project.SaveHeader(), m7100::NoError);
}

// Runs a reader of tests/records/readers on the file; its JSON output.
inline Json::Value RunReader(const std::string& reader, const std::string& file, const TempDir& dir) {
  const std::string out = dir.File("reader-out.json");
  std::remove(out.c_str());
  const int code = RunProgram({PM_PYTHON3, std::string(PM_READERS_DIR) + "/" + reader, file, out}, 60000);
  EXPECT_EQ(code, 0) << reader << " " << file;
  Json::Value value;
  JsonParseString(ReadFileBytes(out), value);
  return value;
}

inline std::string Narrow(const std::wstring& text) { return pm::WideToUtf8(text); }

}  // namespace pm::test
