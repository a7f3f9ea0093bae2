#pragma once
// Drives one processor as the module of a board does, over a board block view filled by hand and the real
// channel stream manager (BlockFeed), with a module double that gives the stream time, the block's input faults
// and a per-block speed table. A tap processor reads the stream a processor asked for, so that a test can
// compute what the processor saw after the filter stages.

#include <functional>
#include <memory>
#include <vector>

#include "BlockFeed.h"
#include "RigModul.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "engine/StreamSample.h"
#include "files/ProjectItem.h"
#include "StubProcessor.h"

namespace specialtest {

inline constexpr double kPi = 3.141592653589793;


// Records the samples of the stream of a request, as the processors that make the same request see them.
class StreamTap : public pm::test::StubProcessor {
 public:
  explicit StreamTap(FilterRequest request) : request_(request) {}
  bool Attach(ChannelStreamManager& streams) {
    streams_ = &streams;
    return streams.RequestStream(&request_, nullptr, stream_) && stream_ != nullptr;
  }
  void ProcessBlock() override {
    StreamSample sample;
    if (TakeStreamSample(stream_, sample)) samples.push_back(sample.first);
  }
  std::vector<double> samples;

 private:
  FilterRequest request_;
  StreamPair* stream_ = nullptr;
};

inline std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type, const std::function<void(MeasDef&)>& edit,
                                                     std::uint32_t id = 9) {
  return MakeRigBuffer(type, edit, id);
}

// One board block through the module's steps for the processor (and a tap, when given): the block's samples
// from signal(channel, sample number) and its trigger and pulse bytes from the two predicates.
class Rig {
 public:
  Rig(int blockLength, int rate) : feed(blockLength, rate) { SetFilterCoefFolder(L"" PM_COEF_DIR); }

  void Block(DataProcessor& processor, StreamTap* tap = nullptr) {
    const int length = feed.view.sampleCount;
    for (int i = 0; i < length; ++i) {
      const long n = next + i;
      for (int c = 0; c < BoardBlockView::kChannels; ++c) feed.arrays.Samples(c)[i] = signal(c, n);
      feed.arrays.Trigger()[i] = trigger(n) ? 1 : 0;
      feed.arrays.SpeedUpdate()[i] = pulse(n) ? 1 : 0;
    }
    ChannelStreamManager& streams = feed.streams;
    streams.BeginCycle();
    if (processor.IsDone()) processor.StartMeasurement(&modul);
    processor.SetBlockContext(BlockStatusOf(feed.view));
    for (int i = 0; i < length; ++i) {
      processor.ProcessBlock();
      if (tap != nullptr) tap->ProcessBlock();
      streams.AdvanceSample();
    }
    processor.UpdateProgress();
    next += length;
    ++modul.block;
  }

  void Run(DataProcessor& processor, int blocks, StreamTap* tap = nullptr) {
    for (int b = 0; b < blocks; ++b) Block(processor, tap);
  }

  // Blocks until the buffer has new data, at most limit; the number run, -1 at the limit.
  int RunUntilNewData(DataProcessor& processor, m7100::DataBuffer& buffer, int limit, StreamTap* tap = nullptr) {
    buffer.SetNewData(false);
    for (int b = 1; b <= limit; ++b) {
      Block(processor, tap);
      if (buffer.IsNewData()) return b;
    }
    return -1;
  }

  BlockFeed feed;
  RigModul modul{10000000};
  long next = 0;
  std::function<double(int, long)> signal = [](int, long) { return 0.0; };
  std::function<bool(long)> trigger = [](long) { return false; };
  std::function<bool(long)> pulse = [](long) { return false; };
};

}  // namespace specialtest
