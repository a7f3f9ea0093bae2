// The evaluation step of an evaluation processor when its source has nothing new (the common case: it runs
// once per block cycle, the source publishes once per result), and when it has a new result of 3201 lines
// for the bearing evaluation (median floor of 2001 lines).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "buffers/DataBufferFactory.h"
#include "buffers/IDataBufferById.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorSpecEvaluation.h"
#include "files/ProjectItem.h"

namespace {

// Resolves source ids for the processor and owns the buffers. Each sits behind its own unique_ptr,
// so the raw pointers handed out stay valid while the map grows.
class Buffers : public m7100::IDataBufferById {
 public:
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    const auto found = map.find(id);
    return found != map.end() ? found->second.get() : nullptr;
  }
  m7100::DataBuffer* Add(MeasType type, std::uint32_t id, std::uint32_t source) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    if (type == kMeasSpectrum) {
      def.settings.spectrum.lines = 3200;
      def.settings.spectrum.highFrequency = 1600.0f;
    } else {
      *def.GetSourceIdPtr() = source;
    }
    // Adding an id a second time destroys the buffer stored under it, so pointers handed out for
    // that id must no longer be used.
    map[id] = m7100::CreateDataBufferForItem(&item, nullptr);
    return map[id].get();
  }
  std::map<std::uint32_t, std::unique_ptr<m7100::DataBuffer>> map;
};

// Announces a result by its header alone: the values in array A stay as they are, and the headers
// of two publications differ only in time.
void Publish(m7100::DataBufferSpec& spectrum, std::uint64_t time) {
  MeasHeader header;
  header.Clear();
  header.time = U64ToFileTime(time);
  header.averages = 1;
  header.speed = 25.0;
  spectrum.Lock();
  spectrum.NewData(header, true, false);
  spectrum.Unlock();
}

template <class Processor>
struct Scene {
  Scene(MeasType type) {
    spectrum = static_cast<m7100::DataBufferSpec*>(buffers.Add(kMeasSpectrum, 1, 0));
    spectrum->Allocate(spectrum->GetMeasDef().GetValueCount());
    for (std::uint32_t i = 0; i < spectrum->GetSpectrumValueCount(); ++i) {
      // Repeatable scatter between 0.01 and 1.01: i = 1 gives 7919 % 101 = 41, hence 0.42.
      spectrum->GetArrayA()[i] = 0.01 * (1 + (i * 7919) % 101);
    }
    m7100::DataBuffer* out = buffers.Add(type, 2, 1);
    std::uint32_t status = 0;
    std::vector<CString> errors;
    processor.BindOutput(out, 1, 0.0);
    processor.AttachOutputBuffer(out, status, errors, nullptr);
    processor.ResolveSources(&buffers);
    Publish(*spectrum, 133485408000000000ull);
    // Takes up the first publication during set-up, so that the nothing-new loop starts with no
    // result waiting.
    processor.UpdateProgress();
  }
  // Declared before the processor and so destroyed after it: the buffers outlive the processor
  // that was bound to them.
  Buffers buffers;
  m7100::DataBufferSpec* spectrum = nullptr;
  Processor processor;
};

void BM_EvaluationStepNothingNew(benchmark::State& state) {
  Scene<DataProcessorIsoMach> scene(kMeasIsoMach);
  for (auto _ : state) {
    scene.processor.UpdateProgress();
  }
}
BENCHMARK(BM_EvaluationStepNothingNew);

void BM_BearingEvaluationNewResult(benchmark::State& state) {
  Scene<DataProcessorBear> scene(kMeasBear);
  std::uint64_t time = 133485408000000000ull;
  for (auto _ : state) {
    // Each time is one second later (10000000 ticks of 100 ns), starting from the time the
    // constructor published. Publishing is part of the timed work.
    Publish(*scene.spectrum, time += 10000000);
    scene.processor.UpdateProgress();
  }
}
BENCHMARK(BM_BearingEvaluationNewResult)->Unit(benchmark::kMillisecond);

}  // namespace
