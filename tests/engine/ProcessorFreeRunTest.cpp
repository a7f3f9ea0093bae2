// Every processor with a trigger gate starts open when its output buffer asks for free running, although the
// module has an external trigger source; with the word at 0 it waits for the trigger.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessorAps.h"
#include "engine/DataProcessorCeps.h"
#include "engine/DataProcessorComplexSmax.h"
#include "engine/DataProcessorFOrbit.h"
#include "engine/DataProcessorFresp.h"
#include "engine/DataProcessorFullSpec.h"
#include "engine/DataProcessorGaps.h"
#include "engine/DataProcessorLevel.h"
#include "engine/DataProcessorOrbit.h"
#include "engine/DataProcessorOrbitSpeedControled.h"
#include "engine/DataProcessorPhaseShift.h"
#include "engine/DataProcessorRealSmax.h"
#include "engine/DataProcessorSpeed.h"
#include "settings/InstrumentGlobals.h"
#include "StreamFixture.h"

namespace {

using enginetest::Driven;
using enginetest::StreamFixture;

// One row for each kind of processor: how to make it, how to change its definition, and how to
// bind its parts if it is made of several. The edit may be left empty, and bindParts is null for a
// processor without parts.
struct Case {
  const char* name;
  MeasType type;
  std::function<std::unique_ptr<DataProcessor>(const ProcessorSetupContext&)> make;
  std::function<void(MeasDef&)> edit;
  // A compound measurement: its parts bound as the set-up binds them.
  bool (*bindParts)(DataProcessor&, m7100::DataBuffer*) = nullptr;
};

// The processor is made inside the fixture's wrapper Driven and returned as its base class. It
// keeps the context given here, whose limits and globals must live as long as it does.
template <class Processor>
std::unique_ptr<DataProcessor> Make(const ProcessorSetupContext& context) {
  auto processor = std::make_unique<Driven<Processor>>();
  processor->SetContext(context);
  return processor;
}

// The cast is not checked at run time, so a row must name the same class here as in its make
// function.
template <class Processor>
bool BindParts(DataProcessor& processor, m7100::DataBuffer* buffer) {
  return static_cast<Processor&>(processor).BindChildren(buffer);
}

// A band, so that the trigger-controlled and band-limited kinds have a rate to work at.
void Band(MeasDef& def) {
  const float low = 0.0f;
  const float high = 1000.0f;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
}

// The band is set before the flag, as a speed-controlled kind needs a rate to work at.
void TriggerControlled(MeasDef& def) {
  Band(def);
  const std::uint8_t control = 1;
  def.SetTriggerControl(&control);
}

// The same 1 serves twice: as the flag that is switched on and as the number of the second
// channel, next to channel 0 as the first.
void FullSpectrum(MeasDef& def) {
  Band(def);
  const std::uint8_t on = 1;
  def.SetFullSpectrumFlag(&on);
  def.SetSecondChannel(&on);
}

TEST(ProcessorFreeRunTest, TheBuffersFreeRunWordOpensEveryGate) {
  const Case cases[] = {
      {"orbit", kMeasOrbit, Make<DataProcessorOrbit>, Band},
      {"orbit, speed controlled", kMeasOrbit, Make<DataProcessorOrbitSpeedControled>, TriggerControlled},
      {"phase shift", kMeasPhaseShift, Make<DataProcessorPhaseShift>, nullptr,
       BindParts<DataProcessorPhaseShift>},
      {"real smax", kMeasSmax, Make<DataProcessorRealSmax>, Band},
      {"complex smax", kMeasComplexSmax, Make<DataProcessorComplexSmax>, Band},
      {"gaps", kMeasCenterLine, Make<DataProcessorGaps>, nullptr},
      {"level", kMeasSoundLevel, Make<DataProcessorLevel>, nullptr},
      {"equivalent level", kMeasEqSoundLevel, Make<DataProcessorEqLevel>, nullptr},
      {"amplitude-phase", kMeasAps, Make<DataProcessorAps>, nullptr},
      {"filtered orbit", kMeasFilteredOrbit, Make<DataProcessorFOrbit>, nullptr, BindParts<DataProcessorFOrbit>},
      {"frequency response", kMeasFrf, Make<DataProcessorFresp>, nullptr},
      {"speed", kMeasSpeed, Make<DataProcessorSpeed>, nullptr},
      {"cepstrum", kMeasCepstrum, Make<DataProcessorCeps>, nullptr},
      {"full spectrum", kMeasSpectrum, Make<DataProcessorFullSpec>, FullSpectrum},
  };
  InstrumentGlobals globals;
  MeasDefLimits limits;
  for (const Case& c : cases) {
    // Both values run through the same steps, so a processor that never waits, or one that always
    // does, fails in one of the two rounds.
    for (const std::uint32_t word : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", free-run word " << word);
      // A row without an edit gets a function that does nothing, because calling an empty
      // std::function would throw.
      auto buffer = StreamFixture::MakeBuffer(c.type, c.edit ? c.edit : [](MeasDef&) {}, 0);
      ASSERT_NE(buffer, nullptr);
      const int values = buffer->GetMeasDef().GetValueCount();
      // A definition can report no values of its own; the buffer then gets room for one, and the
      // count handed over below follows the same rule.
      buffer->Allocate(values > 0 ? values : 1);
      buffer->SetFreeRun(word);
      // The instrument is null here. What the set-up would take from it, the channels with their
      // factors and offsets, is filled in by hand in the next lines.
      auto processor = c.make({nullptr, &globals, &limits});
      processor->acChannels = {0, 1};
      processor->acFactors = {1.0, 1.0};
      processor->acOrders = {0, 0};
      processor->acOffsets = {0.0, 0.0};
      processor->dcChannels = {1, 2};
      processor->dcFactors = {1.0, 1.0};
      processor->dcOffsets = {0.0, 0.0};
      processor->speedFactors = {1.0};
      processor->speedOffsets = {0.0};
      StreamFixture fixture;
      const int rate = buffer->GetMeasDef().GetSampleRate();
      // The stream takes the rate of the measurement where it has one; otherwise the fixture's own
      // rate stays.
      if (rate > 0) fixture.block.sampleRate = rate;
      fixture.streams.tachoLowestSpeed = 4.0;
      fixture.Start(1, 0);  // an external trigger source
      const auto count = static_cast<std::uint32_t>(values > 0 ? values : 1);
      bool prepared = false;
      // A compound processor goes through the steps one by one: its parts are bound first, then
      // the output, and only then is everything prepared. The others leave the binding and
      // preparing to the fixture.
      if (c.bindParts != nullptr) {
        prepared = c.bindParts(*processor, buffer.get());
        processor->BindOutput(buffer.get(), count, 0.0);
        prepared = prepared && processor->PrepareAll(&fixture.streams, 0);
      } else {
        prepared = fixture.Prepare(*processor, *buffer, count);
      }
      EXPECT_TRUE(prepared);
      // Only this row is given up when the preparation fails, so the remaining kinds are still
      // tested.
      if (!prepared) continue;
      processor->StartMeasurement(&fixture.modul);
      // The source is external in both rounds, so the difference comes from the buffer's word
      // alone: with 0 the processor is triggered, with 1 it is not.
      EXPECT_EQ(processor->IsTriggered(), word == 0);
    }
  }
}

}  // namespace
