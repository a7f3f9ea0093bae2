#pragma once
// A board block view fed to the real stream manager, a module that stands still, and the steps a module takes
// per block: what the processor tests of the spectrum, overall-value, cepstrum and amplitude-phase families
// drive their processors with.

#include <functional>
#include <memory>
#include <vector>

#include "RigModul.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"


class ProcessorRig {
 public:
  using Signal = std::function<double(int channel, long long sample)>;
  using Marks = std::function<std::uint8_t(long long sample)>;

  explicit ProcessorRig(int blockLength = 4096) : length_(blockLength) {
    SetFilterCoefFolder(L"" PM_COEF_DIR);  // the filter stages' coefficient files of the source tree
    marks_.assign(static_cast<std::size_t>(blockLength), 0);
    for (int c = 0; c < kBoardAcChannels; ++c) {
      samples_[c].assign(static_cast<std::size_t>(blockLength), 0.0);
      block.channels[c] = samples_[c].data();
    }
    block.sampleCount = blockLength;
    block.triggerMarks = marks_.data();
    block.secondMarks = marks_.data();  // the tacho pulses are the trigger, as in tacho trigger mode
  }

  // A buffer of the type; configure sets the definition before the buffer is made.
  static std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type, const std::function<void(MeasDef&)>& configure,
                                                       int id = 7) {
    auto buffer = MakeRigBuffer(type, configure, static_cast<std::uint32_t>(id));
    if (buffer != nullptr) {
      buffer->Allocate(buffer->GetMeasDef().GetValueCount());
    }
    return buffer;
  }

  // The processor on the buffer, reading board channel `channel` with calibration factor `factor`, without the
  // board checks of the set-up.
  static bool Bind(DataProcessor& processor, m7100::DataBuffer& buffer, std::vector<std::uint8_t> channels,
                   std::vector<double> factors, std::vector<int> orders = {}) {
    processor.acChannels = std::move(channels);
    processor.acFactors = std::move(factors);
    processor.acOrders = orders.empty() ? std::vector<int>(processor.acChannels.size(), 0) : std::move(orders);
    processor.acOffsets.assign(processor.acChannels.size(), 0.0);
    std::uint32_t status = 0;
    std::vector<CString> errors;
    if (!processor.AttachOutputBuffer(&buffer, status, errors, nullptr)) {
      return false;
    }
    processor.BindOutput(&buffer, static_cast<std::uint32_t>(buffer.GetMeasDef().GetValueCount()), 0.0);
    return true;
  }

  // Acquisition mode 0 free run, 1 external trigger (then the pretrigger percentage counts).
  void Setup(int rate, int mode = 0, int percent = 0) {
    block.sampleRate = rate;
    streams.Setup(&block, 0, mode, percent);
  }

  // One block through the processors as a module runs it; step, when given, steps the block's positions in
  // place of the per-sample loop.
  void Feed(const std::vector<DataProcessor*>& processors, const Signal& signal, const Marks& marks = nullptr,
            const std::function<void()>& step = nullptr) {
    for (int i = 0; i < length_; ++i) {
      const long long n = next_ + i;
      for (int c = 0; c < kBoardAcChannels; ++c) {
        samples_[c][static_cast<std::size_t>(i)] = signal ? signal(c, n) : 0.0;
      }
      marks_[static_cast<std::size_t>(i)] = marks ? marks(n) : 0;
    }
    next_ += length_;
    streams.BeginCycle();
    for (DataProcessor* p : processors) {
      if (p->IsDone()) {
        p->StartMeasurement(&modul);
      }
      p->SetBlockContext(modul.status);
    }
    if (step) {
      step();
    } else {
      for (int i = 0; i < length_; ++i) {
        for (DataProcessor* p : processors) {
          p->ProcessBlock();
        }
        streams.AdvanceSample();
      }
    }
    for (DataProcessor* p : processors) {
      p->UpdateProgress();
    }
  }

  long long SamplesFed() const { return next_; }
  int BlockLength() const { return length_; }

  RecordingSetup description;
  ChannelStreamManager streams;
  BoardBlockRecord block;
  RigModul modul;  // stands still: the block counter stays at 0

 private:
  int length_;
  long long next_ = 0;
  std::vector<std::uint8_t> marks_;
  std::vector<double> samples_[kBoardAcChannels];
};
