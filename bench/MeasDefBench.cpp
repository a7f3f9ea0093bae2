/*
 * Times reading and writing a MeasDef in memory, with a separate run for each measurement type
 * registered. For reading, StoredDefinition first serialises a default definition, and the loop
 * then decodes those same bytes. For writing, the loop serialises one definition over the same
 * block. Both loops rewind a stream attached before timing starts.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/io/StreamMem.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

// A stored definition of the given type, as a data file holds it with a record.
std::vector<std::uint8_t> StoredDefinition(MeasType type) {
  MeasDef def;
  def.type = type;
  def.LoadDefaultSettings(type);
  if (type == kMeasUnbalance) def.coupledSpecs.idsA = {3, 5, 8};
  std::vector<std::uint8_t> block(1024);
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  def.Write(stream);
  // Tell gives the length written, so the 1024-byte block shrinks to the stored definition;
  // BM_ReadMeasDef takes its byte count from this size.
  block.resize(static_cast<std::size_t>(stream.Tell()));
  return block;
}

// Definitions read per second from a memory stream (the target is 100 000 per second).
void BM_ReadMeasDef(benchmark::State& state) {
  std::vector<std::uint8_t> block = StoredDefinition(static_cast<MeasType>(state.range(0)));
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  MeasDef def;
  for (auto _ : state) {
    // Without the rewind, the second pass would start where the first stopped.
    stream.Rewind();
    if (!def.Read(stream)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(def);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
// Each Arg arrives as state.range(0) and is cast back to MeasType.
BENCHMARK(BM_ReadMeasDef)->Arg(kMeasStat)->Arg(kMeasSpectrum)->Arg(kMeasRecord)->Arg(kMeasUnbalance);

void BM_WriteMeasDef(benchmark::State& state) {
  MeasDef def;
  def.type = static_cast<MeasType>(state.range(0));
  def.LoadDefaultSettings(def.type);
  std::vector<std::uint8_t> block(1024);
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  for (auto _ : state) {
    stream.Rewind();
    if (!def.Write(stream)) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMeasDef)->Arg(kMeasStat)->Arg(kMeasSpectrum);

}  // namespace
