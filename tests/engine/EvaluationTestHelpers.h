#pragma once
// Buffers, source stand-ins and a module for the evaluation tests: the sources' results are published into
// their buffers directly, as the processors that fill them would.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "buffers/DataBufferFactory.h"
#include "buffers/IDataBufferById.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"
#include "StubProcessor.h"

namespace pm::test {

constexpr std::uint64_t kEvalT0 = 133485408000000000ull;

class BufferTable : public m7100::IDataBufferById {
 public:
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    const auto found = buffers.find(id);
    return found != buffers.end() ? found->second.get() : nullptr;
  }
  // A buffer of the type with the id; the configure step may change the definition first.
  template <class Configure>
  m7100::DataBuffer* Add(MeasType type, std::uint32_t id, Configure configure) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    configure(def);
    buffers[id] = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_NE(buffers[id], nullptr) << type;
    return buffers[id].get();
  }
  m7100::DataBuffer* Add(MeasType type, std::uint32_t id) {
    return Add(type, id, [](MeasDef&) {});
  }
  // An evaluation of the source id.
  m7100::DataBuffer* AddEvaluation(MeasType type, std::uint32_t id, std::uint32_t sourceId) {
    return Add(type, id, [sourceId](MeasDef& def) { *def.GetSourceIdPtr() = sourceId; });
  }
  // A spectrum of lines + 1 values from 0 to highFrequency.
  m7100::DataBufferSpec* AddSpectrum(std::uint32_t id, int lines, float highFrequency) {
    auto* spec = dynamic_cast<m7100::DataBufferSpec*>(Add(kMeasSpectrum, id, [&](MeasDef& def) {
      def.settings.spectrum.lines = lines;
      def.settings.spectrum.highFrequency = highFrequency;
    }));
    EXPECT_NE(spec, nullptr);
    EXPECT_TRUE(spec->Allocate(spec->GetMeasDef().GetValueCount()));
    return spec;
  }

  std::map<std::uint32_t, std::unique_ptr<m7100::DataBuffer>> buffers;
};

struct Result {
  std::uint64_t time = kEvalT0;
  std::uint32_t averages = 1;
  double speed = 25.0;
  std::uint32_t status = 0;
  bool final = true;
};

inline MeasHeader HeaderOf(const m7100::DataBuffer& buffer, const Result& r) {
  MeasHeader h;
  h.Clear();
  h.itemId = buffer.GetItem().id;
  h.time = U64ToFileTime(r.time);
  h.measTime = h.time;
  h.averages = r.averages;
  h.speed = r.speed;
  h.status = r.status;
  return h;
}

inline void PublishValue(m7100::DataBufferStatic& buffer, double value, const Result& r = Result()) {
  buffer.Lock();
  buffer.SetValue(value);
  buffer.NewData(HeaderOf(buffer, r), r.final, false);
  buffer.Unlock();
}

// The seven harmonic values in the buffer's order, and the amplitudes when given.
inline void PublishSpectrum(m7100::DataBufferSpec& buffer, const std::vector<double>& harmonics,
                            const std::vector<double>& amplitudes = {}, const Result& r = Result()) {
  buffer.Lock();
  double values[m7100::DataBufferSpec::kHarmonicResultCount] = {};
  for (std::size_t i = 0; i < harmonics.size() && i < 7; ++i) values[i] = harmonics[i];
  buffer.SetHarmonicResults(values);
  std::copy(amplitudes.begin(), amplitudes.end(), buffer.GetArrayA());
  buffer.NewData(HeaderOf(buffer, r), r.final, false);
  buffer.Unlock();
}

// A processor with an input of its own standing for the processor that fills a source.
class SourceStandIn : public pm::test::StubProcessor {
 public:
  double GetBufferValue() const override { return threshold; }
  void SetFlags(bool done, bool stopped, bool ignored) {
    done_ = done ? 1 : 0;
    stopped_ = stopped ? 1 : 0;
    ignored_ = ignored ? 1 : 0;
  }
  double threshold = 0.0;
};

class CellModul : public ProcessorModul {
 public:
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    time = U64ToFileTime(kEvalT0);
    blockIndex = 0;
  }
  std::uint32_t GetBlockIndex() const override { return 0; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int) const override { return 0.0; }
  double GetSpeedAt(std::uint32_t) const override { return 0.0; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }
  DataProcessor* FindCellByBuffer(const m7100::DataBuffer* buffer) const override {
    const auto found = cells.find(buffer);
    return found != cells.end() ? found->second : nullptr;
  }
  std::map<const m7100::DataBuffer*, DataProcessor*> cells;
  ModulBlockStatus status;
};

// Binds an evaluation to its output and sources as the set-up does, without the board checks.
inline bool Bind(DataProcessor& processor, m7100::DataBuffer* output, m7100::IDataBufferById& all) {
  std::uint32_t status = 0;
  std::vector<CString> errors;
  processor.BindOutput(output, 1, 0.0);
  return processor.AttachOutputBuffer(output, status, errors, nullptr) && processor.ResolveSources(&all);
}

}  // namespace pm::test
