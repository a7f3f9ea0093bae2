/*
 * Checks a zoom spectrum processor from tone to published line, and two free helpers on plain
 * arrays. The fixture makes a measurement buffer, binds the processor to it, sets up a rig that
 * supplies the streams and then prepares the processor with them. From there each feed passes
 * samples through the processor, and the tests read lines, averages and the final state back from
 * the buffer. Two tests stop earlier and expect the preparation itself to fail.
 */
#include "engine/DataProcessorSpecZoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "buffers/signals/DataBufferSpec.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 65536;

TEST(ZoomLines, TheBandRunsFromItsLowestLineUpwards) {
  // 401 lines of a record of 512: the centre (transform line 0) goes to line 200.
  std::vector<double> transform(512);
  for (int i = 0; i < 512; ++i) transform[static_cast<std::size_t>(i)] = i;
  std::vector<double> lines(401, -1.0);
  ReorderZoomLines(transform.data(), 512, lines.data(), 401);
  for (int k = 200; k <= 400; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)], k - 200) << k;
  for (int k = 0; k < 200; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)], 312 + k) << k;
}

TEST(ZoomLines, IntegrationShiftsThePhase) {
  struct Case {
    double phase;
    int order;
    bool counting;
    double shifted;
  };
  const double none = m7100::UndefinedValue();
  // With counting set, each order adds 90 degrees, otherwise it subtracts them, and the result
  // wraps into the range around zero: 120 + 90 = 210 becomes -150, and -170 - 90 = -260 becomes
  // 100. Order 3 leaves the phase as it was, and an undefined phase stays undefined.
  const Case cases[] = {
      {120, 1, true, -150},  {120, 1, false, 30},  {120, 2, true, -60}, {120, -1, true, 30},
      {-170, -1, true, 100}, {120, 0, true, 120},  {120, 3, true, 120}, {none, 1, true, none},
  };
  for (const Case& c : cases) {
    double phase = c.phase;
    ShiftIntegratedPhases(&phase, 1, c.order, c.counting);
    EXPECT_EQ(phase, c.shifted) << c.phase << " order " << c.order << " counting " << c.counting;
  }
}

// The band is 400 wide with 400 lines, which gives 401 points because both ends count. The setters
// take pointers, so the values are locals that live through the call.
std::unique_ptr<m7100::DataBuffer> Zoom(float centre) {
  return ProcessorRig::MakeBuffer(kMeasSpectrum, [&](MeasDef& def) {
    const std::int32_t lines = 400;
    const float span = 400.0f;
    const std::uint8_t on = 1;
    def.SetLines(&lines);
    def.SetHighFrequency(&span);
    def.SetZoomFlag(&on);
    def.SetZoomCenterFrequency(&centre);
  });
}

class ZoomTest : public ::testing::Test {
 protected:
  // May be called repeatedly in one test: buffer and rig are replaced while the processor is bound
  // again. The rig must be set up before PrepareAll, which takes its streams.
  bool Prepare(double factor = 1.0) {
    buffer = Zoom(5000.0f);
    if (buffer == nullptr || !ProcessorRig::Bind(processor, *buffer, {0}, {factor})) return false;
    rig = std::make_unique<ProcessorRig>(4096);
    rig->Setup(kRate);
    return processor.PrepareAll(&rig->streams, 0);
  }
  m7100::DataBufferSpec& Spec() { return static_cast<m7100::DataBufferSpec&>(*buffer); }
  // On equal maxima the lowest line wins, as max_element returns the first one.
  int Highest() {
    const double* a = Spec().GetArrayA();
    return static_cast<int>(std::max_element(a, a + 401) - a);
  }

  // Declared before the processor so that it is destroyed after it; the processor works on this
  // buffer through a plain pointer.
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorSpecZoom processor;
  std::unique_ptr<ProcessorRig> rig;
};

TEST_F(ZoomTest, ATonePeaksOnItsLineOfTheBand) {
  // The negative factor shows that only its size reaches the magnitudes. This first preparation
  // also supplies the line spacing and start frequency used to place the tones.
  ASSERT_TRUE(Prepare(-2.0));
  EXPECT_EQ(processor.GetRecordLength(), 512);
  EXPECT_EQ(processor.GetShift(), 200);
  const MeasDef& def = buffer->GetMeasDef();
  const double spacing = def.GetAbscissaStep();
  const double start = def.GetStartFrequency();
  ASSERT_GT(spacing, 0.0);
  // The centre, one line on either side of it and the lowest edge: 190 and 0 come from the upper
  // end of the transform, 200 and 210 from its beginning.
  for (const int line : {200, 210, 190, 0}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(Prepare(-2.0));
    const double f = start + line * spacing;
    // The phase follows from the running sample number, so the tone continues without a jump from
    // one feed to the next.
    const auto tone = [&](int, long long n) { return 3.0 * std::cos(2 * kPi * f * static_cast<double>(n) / kRate); };
    // Stopping early takes both data and more than four seconds of samples; the limit of 64 feeds
    // ends the loop even if nothing is ever published.
    for (int b = 0; b < 64 && !(buffer->HasData() && rig->SamplesFed() > 4 * kRate); ++b) rig->Feed({&processor}, tone);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(Highest(), line);
    // Every line, line 0 included, in the unit: |c| sqrt 2 times the magnitude of the line.
    EXPECT_NEAR(Spec().GetArrayA()[line], 3.0 * 2.0 / std::sqrt(2.0), 3.0 * 2.0 / std::sqrt(2.0) * 0.03);
    for (std::uint32_t i = 0; i < Spec().GetWorkLength(); ++i) ASSERT_EQ(Spec().GetWorkArray()[i], 0.0) << i;
  }
}

// With a new trigger asked for every average each record waits for its own trigger; without, one trigger
// starts all of them. The buffer's free-run word opens the gate without any trigger.
TEST_F(ZoomTest, EachAverageWaitsForItsTriggerWhenTheModuleAsks) {
  struct Case {
    bool rearm;
    std::uint32_t freeRun;
    int triggers;
    std::uint32_t averages;
    bool final;
  };
  for (const Case& c : {Case{true, 0, 1, 1, false}, Case{false, 0, 1, 2, true}, Case{true, 1, 0, 2, true},
                        Case{false, 0, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.rearm << " " << c.freeRun << " " << c.triggers);
    buffer = Zoom(5000.0f);
    const std::uint32_t averages = 2;
    buffer->GetMeasDef().SetAverageCount(&averages);
    buffer->SetFreeRun(c.freeRun);
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0}, {1.0}));
    rig = std::make_unique<ProcessorRig>(4096);
    rig->Setup(kRate, 1);  // external trigger
    rig->streams.rearmPerAverage = c.rearm;
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    // Fires at sample 5000 alone. With a trigger needed per average, the second of the two records
    // therefore waits in vain: one average, not final.
    const auto trigger = [&](long long n) -> std::uint8_t { return c.triggers > 0 && n == 5000 ? 1 : 0; };
    const auto tone = [](int, long long n) { return std::cos(2 * kPi * 5000.0 * static_cast<double>(n) / kRate); };
    while (rig->SamplesFed() < 6 * kRate) rig->Feed({&processor}, tone, trigger);
    // A buffer without data counts as zero averages, which covers the case where the gate never
    // opens.
    EXPECT_EQ(buffer->HasData() ? buffer->GetHeader().averages : 0u, c.averages);
    EXPECT_EQ(buffer->IsFinal(), c.final);
  }
}

TEST_F(ZoomTest, ALineCountThatCannotBeZoomedFailsThePreparation) {
  // The same rig prepares successfully first, so the failure below comes from the new line count.
  ASSERT_TRUE(Prepare());
  // More lines than the largest record: they would never be filled, yet published as new.
  processor.BindOutput(buffer.get(), 4194305, 0.0);
  EXPECT_FALSE(processor.PrepareAll(&rig->streams, 0));
}

TEST_F(ZoomTest, PrepareFailsWithoutAStream) {
  buffer = Zoom(5000.0f);
  // Channel 6 in place of 0 is what sets this apart from the preparation that succeeds.
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {6}, {1.0}));
  rig = std::make_unique<ProcessorRig>(4096);
  rig->Setup(kRate);
  EXPECT_FALSE(processor.PrepareAll(&rig->streams, 0));
}

}  // namespace
