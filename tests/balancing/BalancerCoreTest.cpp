/*
 * Runs a BalancerCore on a project created in a temporary folder, from an empty job to stored and
 * reopened runs. PrepareRun hands out measurement buffers, the test fills them as an instrument
 * would, CollectMeasurements reads them into the run's trend, and StoreMeasuredValues moves the
 * results into the project and its file. Other cases cover stepping between runs, applying
 * settings without a needless save, and the free helpers. The tests depend on that order of calls,
 * and on the project being opened before channels are assigned.
 */
#include "balancing/BalancerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "balancing/MeasStatusCollector.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferAps.h"
#include "common/TempDir.h"
#include "core/values/ValueFunctions.h"
#include "settings/TextCatalogue.h"

namespace pm::test {
namespace {

class BalancerCoreTest : public ::testing::Test {
 protected:
  // The text catalogue is global state, so it is filled once for the suite and reset afterwards.
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  // A project of one (mode 4) or two (mode 2) planes on the given channels, opened.
  void Open(std::uint32_t mode, std::vector<std::uint8_t> channels) {
    BalancerSettings settings;
    settings.mode = mode;
    // Mode 3 leaves RMS amplitudes unscaled, so a filled 2.0 is collected as 2.0; TrendConversion
    // shows mode 2 multiplying by 2 sqrt 2.
    settings.amplitudeMode = 3;
    ASSERT_EQ(CreateBalancerProject(dir.wpath(), L"job", settings), m7100::NoError);
    // Starts as true so that the check below proves OpenProject wrote it.
    bool convertible = true;
    ASSERT_TRUE(core.OpenProject(dir.wpath(), L"job", convertible, nullptr));
    EXPECT_FALSE(convertible);
    std::vector<BalancerChannelEntry> table(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) table[i].channel = channels[i];
    // The table goes over as a bare pointer without a length, so channels needs one entry for each
    // plane of the mode.
    ASSERT_TRUE(core.GetProject().SetChannelTable(table.data()));
    // Which plane is shared follows from the channel table, so this comes after the table is set
    // and before the run restarts.
    core.UpdateSharedChannelPlane();
    core.Restart();
  }

  // The buffer as a finished measurement leaves it: amplitude (RMS), phase, speed in Hz.
  static void Fill(m7100::DataBuffer* buffer, double amplitude, double phase, double hz, std::uint32_t status = 0) {
    // The unchecked downcast holds because PrepareRun builds buffers of type kMeasAps. The values
    // go in before NewData announces them with their header.
    static_cast<m7100::DataBufferAps*>(buffer)->SetAmplitudePhase(amplitude, phase);
    MeasHeader header;
    header.speed = hz;
    header.status = status;
    header.averages = 4;
    ASSERT_TRUE(buffer->NewData(header, true, false));
  }

  std::string File() const { return dir.File("job"); }

  // Declared before core, so core is destroyed first, while the folder object still exists.
  TempDir dir;
  BalancerCore core;
};

TEST_F(BalancerCoreTest, TwoPlanesOnOneChannelShareOneBuffer) {
  Open(2, {3, 3});
  EXPECT_EQ(core.GetSharedChannelPlane(), 0);
  std::vector<m7100::DataBuffer*> buffers;
  core.PrepareRun(buffers);
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0]->GetMeasDef().settings.aps.channel, 3);
  EXPECT_EQ(buffers[0]->GetMeasDef().type, kMeasAps);
  EXPECT_EQ(buffers[0]->GetItem().id, 0u);  // the shared-channel plane
  EXPECT_EQ(buffers[0]->GetMeasDef().settings.aps.order, 1.0f);
  EXPECT_EQ(buffers[0]->GetMeasDef().settings.aps.fixedFrequency, 0.0);
  Fill(buffers[0], 2.0, 30.0, 25.0);  // shown in the job's rpm
  MeasStatusCollector status;
  double a = 0, p = 0, s = 0;
  int done = 0, wanted = 0;
  // Plane 1 has no buffer of its own, so collecting it fails; the one shared buffer answers for
  // plane 0.
  EXPECT_FALSE(core.CollectMeasurements(1, a, p, s, status, done, wanted));
  ASSERT_TRUE(core.CollectMeasurements(0, a, p, s, status, done, wanted));
  EXPECT_DOUBLE_EQ(a, 2.0);
  EXPECT_DOUBLE_EQ(p, 30.0);
  // 25 Hz * 60 = 1500 rpm, while the trend below keeps the frequency in Hz.
  EXPECT_DOUBLE_EQ(s, 1500.0);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(wanted, 1);
  // The trend went into the current run's record of the plane.
  const BalancerRunTrend* trend = core.GetCurrentRunTrend(0);
  ASSERT_NE(trend, nullptr);
  ASSERT_EQ(trend->amplitudes.size(), 1u);
  EXPECT_DOUBLE_EQ(trend->frequencies[0], 25.0);
  EXPECT_DOUBLE_EQ(trend->displayMaximum, 2.0);

  // Storing also empties the core's buffer list, so the pointers in buffers must not be used after
  // this call.
  core.StoreMeasuredValues();
  ASSERT_TRUE(core.GetBuffers().empty());
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(core.GetRunValues(0, 0, amplitude, phase, speed));
  EXPECT_NEAR(amplitude, 2.0, 1e-12);
  EXPECT_FALSE(core.GetProject().RecordHasVector(0, 1));  // the item id is the shared plane
}

TEST_F(BalancerCoreTest, MeasuredValuesAreStoredAndSavedAndAStatusStoresNoValue) {
  Open(2, {0, 1});
  EXPECT_EQ(core.GetSharedChannelPlane(), -1);
  std::vector<m7100::DataBuffer*> buffers;
  core.PrepareRun(buffers);
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[1]->GetItem().id, 1u);
  EXPECT_EQ(buffers[1]->GetMeasDef().settings.aps.channel, 1);
  Fill(buffers[0], 1.5, -40.0, 25.0);
  Fill(buffers[1], 2.5, 100.0, 25.0, 0x4);  // ICP error on channel 0 of the buffer
  MeasStatusCollector status;
  double a = 0, p = 0, s = 0;
  // Preset to 9 so that the 0 expected in done shows it was really written.
  int done = 9, wanted = 9;
  ASSERT_TRUE(core.CollectMeasurements(1, a, p, s, status, done, wanted));
  // A status does not make collecting fail: the call returns true, with an undefined amplitude and
  // no finished averages.
  EXPECT_TRUE(m7100::IsUndefined(a));
  EXPECT_EQ(done, 0);
  // The number shown counts from one; plane and channel both have index 1 here.
  EXPECT_EQ(std::wstring(status.FormatText().str()), L"ICP error 2");
  EXPECT_TRUE(core.HasMeasurementStatus());
  EXPECT_FALSE(core.GetFirstStatusText().IsEmpty());
  core.StoreMeasuredValues();

  // A second core reads the file while the first is still open, which proves that
  // StoreMeasuredValues saved without a separate call.
  BalancerCore reopened;
  bool convertible = false;
  ASSERT_TRUE(reopened.OpenProject(dir.wpath(), L"job", convertible, nullptr));
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(reopened.GetProject().RecordHasVector(0, 0));
  reopened.GetRunValues(0, 0, amplitude, phase, speed);
  EXPECT_NEAR(amplitude, 1.5, 1e-12);
  EXPECT_NEAR(phase, -40.0, 1e-9);
  EXPECT_NEAR(speed, 1500.0, 1e-9);
  EXPECT_FALSE(reopened.GetProject().RecordHasVector(0, 1));
}

TEST_F(BalancerCoreTest, MovingBetweenRuns) {
  Open(4, {0});
  EXPECT_EQ(core.GetCurrentRun(), 0);
  EXPECT_FALSE(core.NextRun());  // the last run is not complete
  EXPECT_EQ(core.GetCurrentRun(), 0);
  EXPECT_FALSE(core.GoToResultRun());
  EXPECT_FALSE(core.PrevRun());
  FILETIME time{};
  ASSERT_TRUE(core.StoreRunVector(0, time, 1, 4.0, 30.0, 1500.0));
  // Run 0 now has both its vector and the initial weight, and NextRun, refused above, succeeds.
  ASSERT_TRUE(core.SetInitialValue(0, 10.0, 0.0));
  ASSERT_TRUE(core.NextRun());
  EXPECT_EQ(core.GetCurrentRun(), 1);
  ASSERT_TRUE(core.StoreRunVector(0, time, 1, 6.5, 75.0, 1500.0));
  // With run 1 measured too, the result run can be reached, and it is run 1 itself.
  EXPECT_TRUE(core.GoToResultRun());
  EXPECT_EQ(core.GetCurrentRun(), 1);
  double mass = 0, angle = 0;
  EXPECT_TRUE(core.GetInitialWeight(0, mass, angle));
  EXPECT_DOUBLE_EQ(mass, 10.0);
  core.GoToFirstIncompleteRun();
  EXPECT_EQ(core.GetCurrentRun(), core.GetProject().LastRunIndex());
  EXPECT_TRUE(core.PrevRun());
  EXPECT_EQ(core.GetCurrentRun(), core.GetProject().LastRunIndex() - 1);
  EXPECT_TRUE(core.IsModified());
}

TEST_F(BalancerCoreTest, EqualSettingsLeaveTheFileAlone) {
  Open(2, {0, 1});
  const std::string before = ReadFileBytes(File());
  // The time stamp catches a rewrite that would leave identical bytes.
  const auto stamp = std::filesystem::last_write_time(File());
  BalancerSettings same = core.GetProject().settings;
  const std::vector<BalancerChannelEntry> table = core.GetProject().GetChannelTable();
  EXPECT_TRUE(core.ApplySettings(same, table.data()));
  EXPECT_EQ(ReadFileBytes(File()), before);
  EXPECT_EQ(std::filesystem::last_write_time(File()), stamp);
  EXPECT_FALSE(core.IsModified());

  // A changed channel table is taken and saved.
  std::vector<BalancerChannelEntry> moved = table;
  moved[1].channel = 2;
  EXPECT_TRUE(core.ApplySettings(same, moved.data()));
  EXPECT_TRUE(core.IsModified());
  EXPECT_EQ(core.GetProject().GetPlaneChannel(1), 2);
  EXPECT_NE(ReadFileBytes(File()), before);
}

// Display fields of a trend: unit conversion, integration order, amplitude mode.
TEST_F(BalancerCoreTest, TrendConversion) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double none = m7100::UndefinedValue();
  BalancerRunTrend trend;
  // Displacement (um) shown as velocity (mm/s): one differentiation, phase + 90.
  BalancerCore::FillRunTrend(&trend, std::vector<double>{10.0, 10.0, 10.0, 10.0}.data(),
                             std::vector<double>{150.0, 0.0, 20.0, 30.0}.data(),
                             std::vector<double>{25.0, 0.0, none, kNaN}.data(), 4, m7100::kUnitMicrometer,
                             m7100::kUnitMmPerS, 3);
  ASSERT_EQ(trend.displayPhases.size(), 4u);
  // 150 + 90 = 240, which wraps to -120.
  EXPECT_NEAR(trend.displayPhases[0], -120.0, 1e-12);
  // 10 um * 2 pi * 25 Hz is about 1570.8 um/s, or 1.5708 mm/s.
  EXPECT_NEAR(trend.displayAmplitudes[0], 10.0 * 2 * M_PI * 25.0 / 1000.0, 1e-12);
  // Points 1 to 3 have a speed of zero, undefined and NaN; without a usable frequency there is no
  // conversion, so both display fields become undefined.
  for (int k = 1; k < 4; ++k) {
    EXPECT_TRUE(m7100::IsUndefined(trend.displayAmplitudes[k])) << k;
    EXPECT_TRUE(m7100::IsUndefined(trend.displayPhases[k])) << k;
  }
  // Undefined points must not enter the maximum, or one bad speed would spoil the scale.
  EXPECT_TRUE(std::isfinite(trend.displayMaximum));
  EXPECT_NEAR(trend.displayMaximum, trend.displayAmplitudes[0], 1e-12);
  EXPECT_DOUBLE_EQ(trend.amplitudes[0], 10.0);  // the measured values stay

  // Same unit, peak-to-peak: amplitudes times 2 sqrt 2, phases as they are.
  BalancerCore::FillRunTrend(&trend, std::vector<double>{1.0, none}.data(), std::vector<double>{200.0, 5.0}.data(),
                             std::vector<double>{25.0, 25.0}.data(), 2, m7100::kUnitMmPerS, m7100::kUnitMmPerS, 2);
  EXPECT_NEAR(trend.displayAmplitudes[0], 2.0 * std::sqrt(2.0), 1e-12);
  // Without a conversion the phase is not wrapped either: 200 stays 200.
  EXPECT_EQ(trend.displayPhases[0], 200.0);
  EXPECT_TRUE(m7100::IsUndefined(trend.displayAmplitudes[1]));
  // A null trend has to return before the arrays are touched, as they are null too although the
  // count is 3.
  BalancerCore::FillRunTrend(nullptr, nullptr, nullptr, nullptr, 3, m7100::kUnitMmPerS, m7100::kUnitMmPerS, 3);
}

TEST_F(BalancerCoreTest, SmallHelpers) {
  EXPECT_TRUE(AlwaysAccept(-1e300));
  EXPECT_EQ(LargerOf(2.0, 3.0), 3.0);
  EXPECT_EQ(LargestDefined({1.0, m7100::UndefinedValue(), 4.0, std::nan("")}, 2.0), 4.0);
  EXPECT_EQ(LargestDefined({1.0}, 2.0), 2.0);
  struct Counted {
    explicit Counted(int& n) : count(n) { ++count; }
    ~Counted() { --count; }
    int& count;
  };
  int alive = 0;
  // The null in the middle checks that deletion passes over it and still reaches the last object,
  // taking alive from 2 to 0.
  std::vector<Counted*> objects{new Counted(alive), nullptr, new Counted(alive)};
  DeletePointerVector(objects);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(objects.empty());
}

}  // namespace
}  // namespace pm::test
