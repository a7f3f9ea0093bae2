#pragma once
// Drives processors as a board module does, over the real stream manager: synthetic board blocks of four AC
// channels (a function of channel and sample number), tacho/trigger bytes and DC values, block after block.

#include <cmath>
#include <functional>
#include <memory>

#include "RigModul.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace enginetest {

inline constexpr double kPi = 3.141592653589793;


// The set-up context of a processor made without the board checks.
template <class Processor>
class Driven : public Processor {
 public:
  void SetContext(const ProcessorSetupContext& context) { this->context_ = context; }
};

class StreamFixture {
 public:
  explicit StreamFixture(int rate = 65536, int blockLength = 1024) : length(blockLength) {
    SetFilterCoefFolder(L"" PM_COEF_DIR);
    block.sampleRate = rate;
    block.sampleCount = blockLength;
    for (int c = 0; c < kBoardAcChannels; ++c) {
      samples[c].assign(static_cast<std::size_t>(blockLength), 0.0);
      block.channels[c] = samples[c].data();
    }
    marks.assign(static_cast<std::size_t>(blockLength), 0);
    block.triggerMarks = marks.data();
    pulseMarks.assign(static_cast<std::size_t>(blockLength), 0);
    block.secondMarks = pulseMarks.data();
    block.dcValues = dc;
    modul.dc = dc;
  }

  // A buffer of the type with the definition edited; allocated for count values.
  static std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type, const std::function<void(MeasDef&)>& edit,
                                                       int count, std::uint32_t id = 7) {
    auto buffer = MakeRigBuffer(type, edit, id);
    if (buffer) buffer->Allocate(count);
    return buffer;
  }

  // acquisition mode 0 free run, 1 external trigger.
  void Start(int mode = 0, int percent = 0) {
    streams.Setup(&block, 0, mode, percent);
    streams.channelDescription = &description;
  }

  // Mounting angles of the sensors of AC channels 0 and 1 (DC channels 1 and 2), as the channel description of
  // the measured board gives them to the processors' buffers.
  void AcAngles(float first, float second) {
    description.acSensors[0].position = first;
    description.acSensors[1].position = second;
  }
  void DcAngles(float first, float second) {
    description.dcSensors[1].position = first;
    description.dcSensors[2].position = second;
  }

  // Binds the processor to the buffer and prepares it over the streams.
  bool Prepare(DataProcessor& processor, m7100::DataBuffer& buffer, std::uint32_t valueCount) {
    std::uint32_t status = 0;
    std::vector<CString> errors;
    if (!processor.AttachOutputBuffer(&buffer, status, errors, nullptr)) return false;
    processor.BindOutput(&buffer, valueCount, 0.0);
    return processor.PrepareAll(&streams, 0);
  }

  void Fill() {
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < kBoardAcChannels; ++c) samples[c][static_cast<std::size_t>(i)] = signal(c, next + i);
      marks[static_cast<std::size_t>(i)] = trigger(next + i) ? 1 : 0;
      pulseMarks[static_cast<std::size_t>(i)] = (pulses ? pulses(next + i) : trigger(next + i)) ? 1 : 0;
    }
  }

  // One block through the module's steps for the processor.
  void Block(DataProcessor& processor) {
    Fill();
    streams.BeginCycle();
    if (processor.IsDone()) processor.StartMeasurement(&modul);
    processor.SetBlockContext(modul.status);
    for (int i = 0; i < length; ++i) {
      processor.ProcessBlock();
      streams.AdvanceSample();
    }
    processor.UpdateProgress();
    next += length;
    ++modul.block;
  }

  void Run(DataProcessor& processor, int blocks) {
    for (int b = 0; b < blocks; ++b) Block(processor);
  }

  // Blocks until the buffer has new data or the limit is reached; the blocks run.
  int RunUntilNewData(DataProcessor& processor, m7100::DataBuffer& buffer, int limit) {
    buffer.SetNewData(false);
    for (int b = 1; b <= limit; ++b) {
      Block(processor);
      if (buffer.IsNewData()) return b;
    }
    return -1;
  }

  // A tacho pulse at the first sample of every period (fractional periods spread the pulses evenly).
  static std::function<bool(long)> Pulses(double period) {
    return [period](long n) { return n == 0 || std::floor(n / period) != std::floor((n - 1) / period); };
  }

  int length;
  BoardBlockRecord block;
  RecordingSetup description;
  ChannelStreamManager streams;
  RigModul modul{1000000};
  std::vector<double> samples[kBoardAcChannels];
  std::vector<std::uint8_t> marks;
  std::vector<std::uint8_t> pulseMarks;
  double dc[kBoardDcChannels] = {};
  long next = 0;
  std::function<double(int, long)> signal = [](int, long) { return 0.0; };
  std::function<bool(long)> trigger = [](long) { return false; };
  // The tacho pulse flags; unset, they are the trigger bytes (a board in tacho trigger mode).
  std::function<bool(long)> pulses;
};

}  // namespace enginetest
