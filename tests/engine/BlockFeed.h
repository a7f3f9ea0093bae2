#pragma once
// A board block view that a test fills by hand, read through the real channel stream manager as the module of
// a board reads it: a processor started when it is idle, the block's input faults from the view, every sample
// position, then the progress step.

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/BoardBlockView.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"

struct BlockFeed {
  BlockFeed(int sampleCount, int sampleRate) : arrays(view, sampleCount, sampleRate) {}

  // Acquisition mode 0 runs free, 1 waits for external triggers, 4 for tacho pulses.
  void Setup(int mode, int pretriggerPercent) { streams.Setup(&view, 0, mode, pretriggerPercent); }

  void Step(DataProcessor& processor, ProcessorModul* modul) {
    streams.BeginCycle();
    if (processor.IsDone()) {
      processor.StartMeasurement(modul);
    }
    processor.SetBlockContext(BlockStatusOf(view));
    for (int i = 0; i < view.sampleCount; ++i) {
      processor.ProcessBlock();
      streams.AdvanceSample();
    }
    processor.UpdateProgress();
  }

  BoardBlockView view;
  BoardBlockArrays arrays;
  ChannelStreamManager streams;
};
