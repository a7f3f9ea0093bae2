#pragma once
// Records written by the program's record writer for the tests that replay or preview them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boards/RecordProcessor.h"
#include "boards/RecordTestBoard.h"
#include "buffers/values/DataBufferRecord.h"
#include "core/values/FileTimes.h"
#include "projects/ProjectRecorder.h"

namespace pm::test {

// A record of the given blocks written by the program's record writer: sample s of block b
// on AC channel c is FakeBoard::Code(b, s, c) codes. Tacho pulses: one at pulseSample, and
// with pulseEvery one at every sample k (counted from the record's start) with
// k % pulseEvery == pulseEvery - 1.
inline void WriteRecord(const std::wstring& folder, const std::wstring& name, int blocks, unsigned acMask,
                 bool tacho = false, unsigned dcMask = 0, int pulseSample = -1, int pulseEvery = 0) {
  ASSERT_EQ(CreateRecorderProject(folder, name), m7100::NoError);
  m7100::ProjectRecorder recorder;
  ASSERT_EQ(recorder.Open(folder, name), m7100::NoError);
  FakeBoard board(acMask);
  AcqExtraParams params;
  recorder.SetAcqExtraParams(&params);
  m7100::DataBufferRecord buffer;
  RecordProcessor writer;
  writer.SetRecorder(&recorder);
  ChannelSetup channels = pm::test::Channels(acMask, 65536);
  channels.tachoOn = tacho ? 1 : 0;
  for (int i = 0; i < 4; ++i) channels.dcOn[i] = (dcMask >> i) & 1u;
  ASSERT_TRUE(writer.Start(&buffer, &board, params, channels));
  for (int b = 0; b < blocks; ++b) {
    board.FillBlock(b);
    std::fill(board.marks.begin(), board.marks.end(), 0);
    if (pulseSample >= 0 && pulseSample / kSamples == b) board.marks[pulseSample % kSamples] = 1;
    for (int s = 0; pulseEvery > 0 && s < kSamples; ++s) {
      if ((static_cast<std::int64_t>(b) * kSamples + s) % pulseEvery == pulseEvery - 1) board.marks[s] = 1;
    }
    writer.ProcessBlock(U64ToFileTime(133485408000000000ull + static_cast<std::uint64_t>(b) * 1250000));
  }
  writer.WriteStatus();
  recorder.Close();
}

}  // namespace pm::test
