#pragma once
// A board block view that a test fills by hand, read through the real channel stream manager as the module of
// a board reads it: a processor started when it is idle, the block's input faults from the view, every sample
// position, then the progress step.

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/BoardBlockView.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "engine/ProcessorStepper.h"

struct BlockFeed {
  BlockFeed(int sampleCount, int sampleRate) : arrays(view, sampleCount, sampleRate) {}

  // Acquisition mode 0 runs free, 1 waits for external triggers, 4 for tacho pulses.
  void Setup(int mode, int pretriggerPercent) { streams.Setup(&view, 0, mode, pretriggerPercent); }

  // runs: the positions by runs, as the board module steps them, rather than one at a time.
  void Step(DataProcessor& processor, ProcessorModul* modul, bool runs = false) {
    streams.BeginCycle();
    if (processor.IsDone()) {
      processor.StartMeasurement(modul);
    }
    processor.SetBlockContext(BlockStatusOf(view));
    if (runs) {
      ProcessorStepper stepper;
      stepper.SetProcessors({&processor});
      stepper.Step(streams, view.sampleCount);
    } else {
      for (int i = 0; i < view.sampleCount; ++i) {
        processor.ProcessBlock();
        streams.AdvanceSample();
      }
    }
    processor.UpdateProgress();
  }

  BoardBlockView view;
  BoardBlockArrays arrays;
  ChannelStreamManager streams;
};
