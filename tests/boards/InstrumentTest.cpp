/*
 * Checks the board table of an instrument: how counts turn into entries, how channel numbers find
 * their entry and input, and how sensors, trigger modes, signal sources and brands are stored and
 * read back. A typical test sizes the table with InitCnt, changes a setup or calls a setter, then
 * reads the entries, the global limits or the captured log. With four inputs per entry, channel n
 * belongs to entry n / 4, input n % 4, and most expected numbers here follow from that. Sizing
 * also writes program-wide state such as g_MeasDefLimits, so the fixture saves and restores what
 * its tests disturb. Settings and brand files are written to temporary directories.
 */
#include "boards/Instrument.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStoreFixture.h"
#include "settings/texts/TextsCommon.h"
#include "texts/ChannelTexts.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Googletest builds a new fixture for each test, so every test begins with an unsized table. The
// globals outlive the fixture and have to be put back by hand.
class InstrumentTest : public ::testing::Test {
 protected:
  // Forces the multiplexed rule, under which DC and tacho inputs are counted per table entry
  // instead of per physical board. Totals in the tests rely on this unless a test sets the flag
  // itself.
  void SetUp() override { GetInstrumentGlobals().dcAndTachoMultiplexed = true; }
  // Runs after a failed ASSERT too, so a test that stops early still hands clean limits to the
  // next one. The angle-counting default is a static set through the brand, hence the explicit
  // reset to false.
  void TearDown() override {
    GetInstrumentGlobals().dcAndTachoMultiplexed = savedMultiplexed_;
    g_MeasDefLimits = savedLimits_;
    InstrumentGlobals::SetAnglesCountingDefault(false);
  }

  Instrument instrument_;
  pm::test::MainLogCapture log_;

 private:
  // Initialised while the fixture is constructed, which is before SetUp overwrites the flag.
  // Taking the copy inside SetUp after the assignment would save the forced value.
  const bool savedMultiplexed_ = GetInstrumentGlobals().dcAndTachoMultiplexed;
  const MeasDefLimits savedLimits_ = g_MeasDefLimits;
};

// InitCnt is deliberately not called here: queries on a table without entries must give null,
// because there is no entry 0 to fall back to.
TEST_F(InstrumentTest, AnEmptyTableAnswersEveryBoardQueryWithNothing) {
  EXPECT_EQ(instrument_.totalBoards, 0u);
  EXPECT_EQ(instrument_.GetBoard(0), nullptr);
  EXPECT_EQ(instrument_.GetMeasSettings(0), nullptr);
  EXPECT_EQ(instrument_.GetAcSensor(0), nullptr);
  EXPECT_EQ(instrument_.GetFirstAcSensor(), nullptr);
  // Starts at 7 to show that FindHwBoard writes the index even when it finds nothing. The value it
  // leaves is the number of entries, here 0.
  std::uint32_t index = 7;
  EXPECT_FALSE(instrument_.FindHwBoard(index));
  EXPECT_EQ(index, 0u);
  // The motor-current sensors: three clamps and an accelerometer.
  EXPECT_EQ(instrument_.mcaSensors[0].sensitivity, 10.0f);
  EXPECT_EQ(instrument_.mcaSensors[2].icp, 0);
  EXPECT_EQ(instrument_.mcaSensors[2].unit, m7100::kUnitAmpere);
  EXPECT_EQ(instrument_.mcaSensors[3].icp, 1);
  EXPECT_EQ(instrument_.mcaSensors[3].unit, m7100::kUnitGAcc);
}

TEST_F(InstrumentTest, InitCntBuildsTheTableByBoardAndPositionAndKeepsItForTheSameCounts) {
  instrument_.InitCnt(2, 4);
  ASSERT_EQ(instrument_.boards.size(), 4u);
  // Columns are board number, multiplexer position and table index. Boards run fastest: with 2
  // boards, entry j is board j % 2 at position j / 2, so entry 2 is board 0 at position 1.
  const int expected[4][3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
  for (int j = 0; j < 4; ++j) {
    const BoardConfig& b = instrument_.boards[static_cast<std::size_t>(j)];
    EXPECT_EQ(b.boardNumber, expected[j][0]) << j;
    EXPECT_EQ(b.muxPosition, expected[j][1]) << j;
    EXPECT_EQ(b.tableIndex, expected[j][2]) << j;
    EXPECT_EQ(b.sourceParam, -1);
  }
  // Channel 13 is entry 3, input 1. This edit and the one to entry 2 are markers that a rebuilt
  // table would lose.
  instrument_.GetAcSensorConfig(13)->sensitivity = 7.5f;
  instrument_.boards[2].sourceKind = kSourceMath;

  // Repeating the counts must keep user setups, so InitCnt returns before it builds entries or
  // sets channel counts. The log below shows this: the second call has no InitChannelsCnt line
  // after it.
  instrument_.InitCnt(2, 4);
  EXPECT_EQ(instrument_.GetAcSensorConfig(13)->sensitivity, 7.5f);
  EXPECT_EQ(instrument_.boards[2].sourceKind, kSourceMath);

  instrument_.InitCnt(2, 2);  // new counts: fresh entries
  EXPECT_EQ(instrument_.boards.size(), 2u);
  EXPECT_EQ(instrument_.GetAcSensorConfig(5)->sensitivity, AcSensor().sensitivity);
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Instrument::InitCnt 2 4", "InitChannelsCnt::InitCnt 4 4",
                                                    "Instrument::InitCnt 2 4", "Instrument::InitCnt same as before",
                                                    "Instrument::InitCnt 2 2", "InitChannelsCnt::InitCnt 4 4"}));
}

TEST_F(InstrumentTest, InitCntRefusesCountsThatMakeNoTable) {
  instrument_.InitCnt(1, 2);
  // A table needs at least one board and at least one entry per board. {3, 2} fails because two
  // entries cannot cover three boards. After each refusal the earlier 1 board and 2 entries must
  // still stand.
  const int refused[][2] = {{0, 4}, {0, 0}, {-1, 2}, {3, 2}};
  for (const auto& c : refused) {
    instrument_.InitCnt(c[0], c[1]);
    EXPECT_EQ(instrument_.physicalBoards, 1u) << c[0] << " " << c[1];
    EXPECT_EQ(instrument_.totalBoards, 2u);
    EXPECT_EQ(instrument_.boards.size(), 2u);
  }
  // The refusal is the last line, so nothing was sized after it. It reports the counts of the last
  // case in the list.
  EXPECT_EQ(log_.Lines().back(), "Instrument::InitCnt refused: 3 boards, 2 entries");
}

TEST_F(InstrumentTest, FewerChannelsApplyPerBoardOnlyToAOneEntryTable) {
  instrument_.InitCnt(1, 1);
  // Switches ICP on for all four inputs first, so that the zeros found later on inputs 2 and 3 can
  // only come from InitChannelsCnt clearing the inputs beyond the new count of 2.
  for (int n = 0; n < 4; ++n) instrument_.GetAcSensorConfig(n)->icp = 1;
  instrument_.InitChannelsCnt(2, 3);
  EXPECT_EQ(instrument_.acPerBoard, 2u);
  EXPECT_EQ(instrument_.dcPerBoard, 3u);
  const AcSensor* ac = instrument_.boards[0].setup.ac;
  EXPECT_EQ(ac[0].icp, 1);
  EXPECT_EQ(ac[1].icp, 1);
  EXPECT_EQ(ac[2].icp, 0);
  EXPECT_EQ(ac[3].icp, 0);
  EXPECT_EQ(g_MeasDefLimits.acChannelCount, 2);
  EXPECT_EQ(g_MeasDefLimits.dcChannelCount, 3);
  EXPECT_EQ(g_MeasDefLimits.boardCount, 1);

  // With two entries the per-board counts stay at four, which keeps the n / 4 channel mapping
  // intact. The requested 2 and 3 are still recorded in each entry's own acChannels and
  // dcChannels.
  instrument_.InitCnt(2, 2);
  instrument_.InitChannelsCnt(2, 3);
  EXPECT_EQ(instrument_.acPerBoard, 4u);
  EXPECT_EQ(instrument_.dcPerBoard, 4u);
  for (const BoardConfig& b : instrument_.boards) {
    EXPECT_EQ(b.acChannels, 2);
    EXPECT_EQ(b.dcChannels, 3);
  }
  // Values outside 1..3 leave four even on one entry.
  instrument_.InitCnt(1, 1);
  // 0 lies below and 4 above the accepted range, so one call covers both ends.
  instrument_.InitChannelsCnt(0, 4);
  EXPECT_EQ(instrument_.acPerBoard, 4u);
  EXPECT_EQ(instrument_.dcPerBoard, 4u);
}

TEST_F(InstrumentTest, ChannelTotalsFollowTheMultiplexerRule) {
  struct Case {
    bool multiplexed;
    int ac, dc, tacho;
  };
  // For 2 boards and 4 entries, AC is counted per entry in both cases: 4 * 4 = 16. Without
  // multiplexing DC and tacho count physical boards, 2 * 4 = 8 and 2; with it they count entries,
  // 4 * 4 = 16 and 4. The limits' boardCount carries the tacho total.
  const Case cases[] = {{false, 16, 8, 2}, {true, 16, 16, 4}};
  for (const Case& c : cases) {
    GetInstrumentGlobals().dcAndTachoMultiplexed = c.multiplexed;
    // A new instrument for each case, because a second InitCnt with equal counts stops early and
    // would leave the totals of the previous flag.
    Instrument instrument;
    instrument.InitCnt(2, 4);
    EXPECT_EQ(g_MeasDefLimits.acChannelCount, c.ac) << c.multiplexed;
    EXPECT_EQ(g_MeasDefLimits.dcChannelCount, c.dc) << c.multiplexed;
    EXPECT_EQ(g_MeasDefLimits.boardCount, c.tacho) << c.multiplexed;
    EXPECT_EQ(instrument.GetDcChannelCount(), c.dc);
    EXPECT_EQ(instrument.GetTachoCount(), c.tacho);
  }
}

TEST_F(InstrumentTest, ChannelsMapOntoEntriesAndOutOfRangeNumbersFallBackOrGiveNothing) {
  instrument_.InitCnt(2, 4);
  // Channel 6 is entry 1, input 2; channel 15 is entry 3, input 3; a tacho number is the entry
  // itself. Channel 17 has no entry 4, so the config getter moves to entry 0 but keeps the input,
  // 17 % 4 = 1.
  EXPECT_EQ(instrument_.GetAcSensorConfig(6), &instrument_.boards[1].setup.ac[2]);
  EXPECT_EQ(instrument_.GetDcSensorConfig(15), &instrument_.boards[3].setup.dc[3]);
  EXPECT_EQ(instrument_.GetTachoSensorConfig(2), &instrument_.boards[2].setup.tacho);
  EXPECT_EQ(instrument_.GetChannelBearing(9), &instrument_.boards[2].setup.bearings[1]);
  EXPECT_EQ(instrument_.GetChannelOptions(3), &instrument_.boards[0].channelOptions[3]);
  // Out of range: the sensor getters fall back to entry 0, the others give nothing.
  EXPECT_EQ(instrument_.GetAcSensorConfig(17), &instrument_.boards[0].setup.ac[1]);
  EXPECT_EQ(instrument_.GetTachoSensor(4), &instrument_.boards[0].setup.tacho);
  EXPECT_EQ(instrument_.GetMeasSettings(4), &instrument_.boards[0].setup);
  EXPECT_EQ(instrument_.GetBoardMeasBlock(-1), &instrument_.boards[0].setup.options);
  // Callers must check for null here: a negative channel gives no sensor, while the config getters
  // and GetMeasSettings replace a bad entry by entry 0. FindMeasSettings is the counterpart of
  // GetMeasSettings without that fallback.
  EXPECT_EQ(instrument_.GetAcSensor(-1), nullptr);
  EXPECT_EQ(instrument_.FindMeasSettings(4), nullptr);
  EXPECT_EQ(instrument_.GetBoard(4), nullptr);
  EXPECT_EQ(instrument_.GetBoard(-1), nullptr);
  EXPECT_EQ(instrument_.GetBoardTrigMode(4), nullptr);
  EXPECT_EQ(instrument_.GetBoardRunBlock(4), nullptr);
  EXPECT_EQ(instrument_.GetBoardSpeedMode(-2), nullptr);
  EXPECT_EQ(instrument_.GetChannelBearing(16), nullptr);
  EXPECT_EQ(instrument_.GetChannelOptions(-1), nullptr);
  EXPECT_FALSE(instrument_.IsChannelUsed(16));
  EXPECT_TRUE(instrument_.IsChannelUsed(15));
  // The list holds every channel of the entry that channel 6 lies on, itself included.
  EXPECT_EQ(instrument_.GetSameBoardChannels(6), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_TRUE(instrument_.GetBoardChannelList(4).empty());

  // Writers ignore a null value and channels out of range.
  AcSensor named;
  std::strcpy(named.name, "probe");
  // Channel 16 is one past the end. If the setter used the getters' fallback, it would overwrite
  // entry 0, input 16 % 4 = 0, which is exactly the name checked below.
  instrument_.SetAcSensor(16, &named);
  instrument_.SetAcSensorConfig(-1, &named);
  instrument_.SetAcSensor(3, nullptr);
  EXPECT_STREQ(instrument_.boards[0].setup.ac[0].name, "");
  instrument_.SetAcSensorAll(&named);
  for (int n = 0; n < 16; ++n) EXPECT_STREQ(instrument_.GetAcSensor(n)->name, "probe") << n;
}

TEST_F(InstrumentTest, AnEntryReplayingARecordHasNoSensorsWhileNoRecordIsOpen) {
  instrument_.InitCnt(2, 2);
  // Turns entry 1, channels 4 to 7, into a record replay. Its live sensors would come from the
  // record, so GetAcSensor and GetTachoSensor give null as long as none is open, and callers
  // cannot mistake the entry's own setup for the recorded one.
  instrument_.boards[1].sourceKind = kSourceRecord;
  EXPECT_EQ(instrument_.GetAcSensor(5), nullptr);
  EXPECT_EQ(instrument_.GetTachoSensor(1), nullptr);
  EXPECT_FALSE(instrument_.IsChannelUsed(5));
  EXPECT_NE(instrument_.GetAcSensorConfig(5), nullptr);  // the own setup stays reachable
  EXPECT_TRUE(instrument_.HasRecSource());
  AcSensor named;
  std::strcpy(named.name, "lost");
  // The write is dropped. It must not land in the entry's own setup, where it would reappear once
  // the entry stops replaying.
  instrument_.SetAcSensor(5, &named);
  EXPECT_STREQ(instrument_.GetAcSensorConfig(5)->name, "");
  std::uint32_t index = 9;
  EXPECT_TRUE(instrument_.FindHwBoard(index));
  EXPECT_EQ(index, 0u);
  // Entry 0 was the last hardware entry. With none left, the search returns false and leaves the
  // index at the entry count, 2, so the index must not be used without checking the result.
  instrument_.boards[0].sourceKind = kSourceDemo;
  EXPECT_FALSE(instrument_.FindHwBoard(index));
  EXPECT_EQ(index, 2u);
}

TEST_F(InstrumentTest, AFixedSpeedGoesToTheEntryOfItsChannelOnly) {
  instrument_.InitCnt(2, 2);
  instrument_.ResetBoards();
  // Sets both entries to the tacho trigger first. The fixed speed for channel 6, which is entry 1,
  // input 2, must then change the second entry and leave the first on tacho.
  instrument_.SetSpeedMode(kSpeedModeTacho);
  instrument_.SetFixedSpeed(1500.0, 6);
  const MeasPlaceOptions& first = instrument_.boards[0].run;
  const MeasPlaceOptions& second = instrument_.boards[1].run;
  // The speed mode is the trigger source; a fixed speed is an amplitude trigger at its level.
  EXPECT_EQ(first.trigger, MeasPlaceOptions::kTacho);
  EXPECT_EQ(second.trigger, MeasPlaceOptions::kAmplitude);
  EXPECT_EQ(second.thresholdLevel, 1500.0f);
  EXPECT_EQ(second.thresholdChannel, 2);
  // Channel 8 would be entry 8 / 4 = 2, which a two-entry table lacks, so the call is ignored
  // rather than redirected to entry 0.
  instrument_.SetFixedSpeed(10.0, 8);  // no entry 2
  EXPECT_EQ(second.thresholdLevel, 1500.0f);
}

// The run-up trigger mode gives the run-up's run-time mode, the analyser trigger mode the
// analyser's; neither looks at the other word or at the trigger source.
TEST_F(InstrumentTest, ConfiguredTriggerModesMapToRunTimeModes) {
  instrument_.InitCnt(1, 1);
  MeasPlaceOptions& options = instrument_.boards[0].setup.options;
  // An external trigger source is set on purpose: if ApplyTrigModes looked at it, the results
  // below would change.
  options.trigger = MeasPlaceOptions::kExternal;
  // Read the two arrays as pairs: 0 gives 2, 1 gives 5, 4 gives 7, 5 gives 1. The values 6 and 99
  // are outside the known modes and give 2, the same as mode 0.
  const std::uint32_t configured[] = {0, 1, 2, 3, 4, 5, 6, 99};
  const std::int32_t runTime[] = {2, 5, 4, 3, 7, 1, 2, 2};
  for (std::uint32_t analyser : {MeasPlaceOptions::kSingle, MeasPlaceOptions::kRetrig}) {
    options.triggerMode = analyser;
    for (std::size_t i = 0; i < std::size(configured); ++i) {
      options.runUpMode = configured[i];
      instrument_.ApplyTrigModes();
      EXPECT_EQ(instrument_.boards[0].trigMode, runTime[i]) << configured[i];
    }
    // At this point runUpMode still holds 99 from the loop. ApplyTrigEnabled disregards it and
    // goes by triggerMode alone: kRetrig gives 1 and kSingle gives 0.
    instrument_.ApplyTrigEnabled();
    EXPECT_EQ(*instrument_.GetBoardTrigMode(0), analyser == MeasPlaceOptions::kRetrig ? 1 : 0);
  }
}

TEST_F(InstrumentTest, ResetBoardsKeepsAFixedSpeedOnlyOnAOneEntryTable) {
  // Runs the same setup on one and on two entries. With one entry the fixed speed survives the
  // reset in both the setup and the run block; with two, both triggers go to 0. The level of 25
  // reaches the run block either way, and trigMode is cleared either way.
  for (int entries : {1, 2}) {
    Instrument instrument;
    instrument.InitCnt(1, entries);
    for (BoardConfig& b : instrument.boards) {
      b.setup.options.trigger = kSpeedModeFixed;
      b.setup.options.thresholdLevel = 25.0f;
      b.trigMode = 5;
    }
    instrument.ResetBoards();
    const std::uint32_t expected = entries == 1 ? kSpeedModeFixed : 0;
    for (const BoardConfig& b : instrument.boards) {
      EXPECT_EQ(b.trigMode, 0) << entries;
      EXPECT_EQ(b.run.trigger, expected) << entries;
      EXPECT_EQ(b.setup.options.trigger, expected) << entries;
      EXPECT_EQ(b.run.thresholdLevel, 25.0f) << entries;
    }
  }
}

TEST_F(InstrumentTest, RunTimeValuesReachEveryEntry) {
  instrument_.InitCnt(1, 3);
  // Gives entry 1 its own place value, so that the last check can tell a copy made per entry from
  // one value spread over all entries.
  instrument_.boards[1].setup.placeValue = 12.5;
  instrument_.SetBoardsAuxMode(7);
  instrument_.SetBoardsFlag(1);
  instrument_.SetBoardsMeasValue(42);
  instrument_.SetBoardsMeasTime(3.0);
  // Runs before ResetBoardsHeader so there is something to undo: afterwards the speed value must
  // equal each entry's placeValue, not 99.0, and the flag must be 0 again.
  instrument_.SetBoardsMeasQuad(99.0, 1);
  instrument_.ResetBoardsHeader();
  for (const BoardConfig& b : instrument_.boards) {
    EXPECT_EQ(b.run.preTrigger, 7);
    EXPECT_EQ(b.run.negativeAveraging, 1);
    EXPECT_EQ(b.setup.settlingProlongation, 42u);
    EXPECT_EQ(b.measTime, 3.0);
    EXPECT_EQ(b.speedValue, b.setup.placeValue);
    EXPECT_EQ(b.speedValueFlag, 0);
  }
  EXPECT_EQ(instrument_.boards[1].speedValue, 12.5);
}

TEST_F(InstrumentTest, ChannelUseCopiesSeeNewIcpFlags) {
  instrument_.InitCnt(1, 2);
  BoardConfig& b = instrument_.boards[1];
  // Without a saved copy there is nothing to compare with, so the entry counts as changed.
  EXPECT_TRUE(b.ChannelUseChanged());  // no copy yet
  instrument_.SaveChannelUse();
  EXPECT_FALSE(b.ChannelUseChanged());
  // Flips the flag instead of setting a fixed value, so the test holds whatever the default ICP
  // flag is.
  b.setup.ac[3].icp = b.setup.ac[3].icp ? 0 : 1;
  EXPECT_TRUE(b.ChannelUseChanged());
  EXPECT_FALSE(instrument_.boards[0].ChannelUseChanged());
  // Dropping the copies puts every entry back in the first state: entry 0 reports a change
  // although none of its flags moved.
  instrument_.ClearChannelUseCopies();
  EXPECT_TRUE(instrument_.boards[0].ChannelUseChanged());

  // The link data sits in two places, a word in each sensor and a value in the entry.
  // ClearSensorLinks has to zero both.
  b.setup.ac[1].leadingWord = 77;
  b.linkValue = 5;
  instrument_.ClearSensorLinks();
  EXPECT_EQ(b.setup.ac[1].leadingWord, 0u);
  EXPECT_EQ(b.linkValue, 0);
}

TEST_F(InstrumentTest, MarkMergesEveryChannelAgainstTheFirstAndApplyCopiesChangedRows) {
  instrument_.InitCnt(1, 2);
  // Both edits are on entry 1, while comparison starts from channel 0 on entry 0. Marking must
  // therefore walk across entries to find them.
  instrument_.GetAcSensorConfig(5)->sensitivity = 50.0f;
  std::strcpy(instrument_.GetAcSensorConfig(7)->name, "other");
  MultiValueStates states;
  instrument_.MarkDifferentAcSensors(states);
  // Rows 67 and 71 belong to the two fields edited above. Row 72 stays unknown because it is a DC
  // row, which the AC marking does not touch.
  const struct {
    int row;
    MultiValueStates::State state;
  } marked[] = {{67, MultiValueStates::kDiffer}, {69, MultiValueStates::kSame}, {70, MultiValueStates::kSame},
                {71, MultiValueStates::kDiffer}, {28, MultiValueStates::kSame}, {73, MultiValueStates::kSame},
                {77, MultiValueStates::kSame},   {72, MultiValueStates::kUnknown}};
  for (const auto& m : marked) EXPECT_EQ(states.Get(m.row), m.state) << m.row;

  // Changes four fields, but just rows 67 and 71 are flagged kChanged below. Name and sensitivity
  // therefore reach all eight channels, while icp and position keep their defaults.
  AcSensor edited;
  std::strcpy(edited.name, "new");
  edited.sensitivity = 10.0f;
  edited.icp = 0;
  edited.position = 45.0f;  // row 73 is never copied
  states.SetState(67, MultiValueStates::kChanged);
  states.SetState(71, MultiValueStates::kChanged);
  instrument_.ApplyAcSensorToAll(edited, states);
  for (int n = 0; n < 8; ++n) {
    const AcSensor* s = instrument_.GetAcSensor(n);
    EXPECT_STREQ(s->name, "new") << n;
    EXPECT_EQ(s->sensitivity, 10.0f) << n;
    EXPECT_EQ(s->icp, AcSensor().icp) << n;
    EXPECT_EQ(s->position, AcSensor().position) << n;
  }
}

TEST_F(InstrumentTest, TachoDcAndMachineRowsMarkAndApplyTheirFields) {
  instrument_.InitCnt(1, 2);
  instrument_.GetTachoSensorConfig(1)->triggerEdge = 0;
  instrument_.GetDcSensorConfig(6)->offset = 2.0f;
  instrument_.GetChannelOptions(4)->group = 3;
  // One state object serves all three marking calls. Each adds its own rows and leaves those of
  // the others, so a dialog can collect them in any number of steps.
  MultiValueStates states;
  instrument_.MarkDifferentTachoSensors(states);
  instrument_.MarkDifferentDcSensors(states);
  instrument_.MarkDifferentChannelOptions(states);
  EXPECT_EQ(states.Get(75), MultiValueStates::kDiffer);
  EXPECT_EQ(states.Get(74), MultiValueStates::kSame);
  EXPECT_EQ(states.Get(72), MultiValueStates::kDiffer);
  EXPECT_EQ(states.Get(92), MultiValueStates::kDiffer);
  EXPECT_EQ(states.Get(93), MultiValueStates::kSame);

  // Sets two fields and flags one. Row 76 carries pulsesPerRotation, so 3.0 is copied, while
  // triggerLevel keeps its default and the differing edge on tacho 1 stays 0.
  TachoSensor tacho;
  tacho.triggerLevel = 2.5f;
  tacho.pulsesPerRotation = 3.0;
  states.SetState(76, MultiValueStates::kChanged);
  instrument_.ApplyTachoSensorToAll(tacho, states);
  EXPECT_EQ(instrument_.GetTachoSensor(1)->pulsesPerRotation, 3.0);
  EXPECT_EQ(instrument_.GetTachoSensor(1)->triggerEdge, 0);
  EXPECT_EQ(instrument_.GetTachoSensor(0)->triggerLevel, TachoSensor().triggerLevel);

  ChannelOptions options;
  options.group = 1;
  options.foundation = 1;
  states.SetState(93, MultiValueStates::kChanged);
  instrument_.ApplyChannelOptionsToAll(options, states);
  EXPECT_EQ(instrument_.GetChannelOptions(4)->group, 3);  // group row was not changed
  EXPECT_EQ(instrument_.GetChannelOptions(4)->foundation, 1);
  // Applying settles every row of its group, not just the changed one: row 92 goes from kDiffer to
  // kSame although channel 4 still has group 3 and the others do not.
  EXPECT_EQ(states.Get(92), MultiValueStates::kSame);
  EXPECT_EQ(states.Get(93), MultiValueStates::kSame);
}

TEST_F(InstrumentTest, ABearingGeometryReachesOnlyGeometryBearingsUnlessTheBearingRowChanged) {
  instrument_.InitCnt(1, 1);
  instrument_.GetChannelBearing(1)->kind = Bearing::kGeometry;
  Bearing edited;
  // With no row changed, the edited kind is not copied, but its geometry still reaches bearings
  // whose kind is kGeometry. Of the channels here that is channel 1, so it takes the 11 balls and
  // channel 0 keeps the default entry.
  edited.kind = Bearing::kFromList;
  edited.entry.ballCount = 11.0;
  edited.outerRingRotates = 1;
  MultiValueStates states;
  instrument_.ApplyBearingToAll(edited, states);
  EXPECT_EQ(instrument_.GetChannelBearing(1)->kind, Bearing::kGeometry);
  EXPECT_EQ(instrument_.GetChannelBearing(1)->entry.ballCount, 11.0);
  EXPECT_EQ(instrument_.GetChannelBearing(0)->entry.ballCount, Bearing::DefaultEntry().ballCount);
  EXPECT_EQ(instrument_.GetChannelBearing(0)->outerRingRotates, 0);

  // Row 94 carries the kind together with the entry and row 95 the ring flag. Once both are
  // flagged, the filter on kGeometry no longer applies and all four channels are overwritten.
  states.SetState(94, MultiValueStates::kChanged);
  states.SetState(95, MultiValueStates::kChanged);
  instrument_.ApplyBearingToAll(edited, states);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(instrument_.GetChannelBearing(n)->kind, Bearing::kFromList) << n;
    EXPECT_EQ(instrument_.GetChannelBearing(n)->entry.ballCount, 11.0) << n;
    EXPECT_EQ(instrument_.GetChannelBearing(n)->outerRingRotates, 1) << n;
  }
  for (int row = 94; row <= 103; ++row) EXPECT_EQ(states.Get(row), MultiValueStates::kSame) << row;
}

TEST_F(InstrumentTest, TheSourceTableGivesEachEntryItsSourceAndKeepsUnknownTypes) {
  instrument_.InitCnt(1, 5);
  instrument_.SetMathSource();
  TempDir dir;
  WriteFileBytes(dir.File("KT9.cfg"),
                 "[SIGNAL SOURCE 0]\r\ntype=2\r\nname=demo1.txt\r\n"
                 "[SIGNAL SOURCE 1]\r\ntype=5\r\nid= 12x\r\n"
                 "[SIGNAL SOURCE 2]\r\ntype=junk\r\nname=x\r\n"
                 "[SIGNAL SOURCE 3]\r\ntype=9\r\n"
                 "[SIGNAL SOURCE 4]\r\ntype=6\r\n");
  instrument_.LoadSignalSources(dir.WFile(L"KT9.cfg").c_str());
  // Types 2, 5 and 6 give demo, sound card and math. A type that is no number and the unavailable
  // type 9 both end as hardware, the latter with a log line naming section and entry. The id "
  // 12x" is read as 12: the blank is skipped and reading stops at the letter.
  const std::int32_t kinds[] = {kSourceDemo, kSourceSoundCard, kSourceHardware, kSourceHardware, kSourceMath};
  for (int g = 0; g < 5; ++g) EXPECT_EQ(instrument_.boards[static_cast<std::size_t>(g)].sourceKind, kinds[g]) << g;
  EXPECT_EQ(instrument_.boards[0].sourceName, L"demo1.txt");
  EXPECT_EQ(instrument_.boards[1].sourceParam, 12);
  EXPECT_EQ(instrument_.GetSourceName(), L"demo1.txt");
  EXPECT_EQ(log_.Lines().back(), "Instrument: [SIGNAL SOURCE 3] source type 9 is not available, entry 3 kept");

  const struct {
    void (Instrument::*set)();
    const wchar_t* name;
  } names[] = {
               {&Instrument::SetMicSource, L"Sound Card"},
               {&Instrument::SetMathSource, L"Math"}};
  for (const auto& n : names) {
    (instrument_.*n.set)();
    EXPECT_EQ(instrument_.GetSourceName(), n.name);
  }
  // The live source's name is the catalogue's text.
  g_TextsSignalSource.BindTexts();
  // The catalogue is shared by the whole program, so its text is kept and put back after the
  // check. EXPECT does not leave the test on failure, so the restore is reached even then.
  const CString live = g_TextsSignalSource.Live;
  g_TextsSignalSource.Live = L"Direkt";
  instrument_.SetHwSource();
  EXPECT_EQ(instrument_.GetSourceName(), L"Direkt");
  g_TextsSignalSource.Live = live;
  instrument_.SetGeneratorSource(L"gen A");
  EXPECT_EQ(instrument_.GetSourceName(), L"gen A");
  EXPECT_EQ(instrument_.boards[4].sourceKind, kSourceGenerator);
}

TEST_F(InstrumentTest, TheBrandFileNamesTheBrandByItsFirstWord) {
  TempDir dir;
  const std::string file = dir.File("brand.txt");
  struct Case {
    const char* text;  // null: no file
    int before;
    int after;
  };
  // The first word must match a brand exactly: leading blanks are skipped, "BrenkEx" is not taken
  // for "Brenk", and "brenk" in lower case matches nothing and gives 0. In every case with a file,
  // before differs from after, so an untouched brand would show.
  const Case cases[] = {
      {"None", 1, 0},          {"Unknown", 1, 0},       {"   Brenk more words\r\n", 0, 1}, {"", 2, 0},
      {"\xFF\xFE\x01junk", 3, 0}, {"BrenkEx", 0, 4},   {"brenk", 1, 0},                   {"Brand2", 0, 2},
      {nullptr, 3, 3},
  };
  for (const Case& c : cases) {
    Instrument instrument;
    instrument.SetBrandIndex(c.before);
    // Removes the previous case's file. Otherwise the last case, which has no file, would read
    // "Brand2" and not test a missing one.
    std::remove(file.c_str());
    if (c.text) WriteFileBytes(file, c.text);
    instrument.LoadBrand(dir.WFile(L"brand.txt"));
    EXPECT_EQ(instrument.GetBrand(), c.after) << (c.text ? c.text : "(no file)");
  }
  // The last case has no file. Its log ends with the loading line, so a missing file is not
  // reported as a read failure.
  EXPECT_EQ(log_.Lines().back(), "Instruemnt: Loading brand...");
}

// The brand file is read through the platform's calls: a file that cannot be opened or read leaves the brand as it
// is (an unread word would otherwise reset it to none) and says so in the log.
TEST_F(InstrumentTest, ABrandFileThatCannotBeReadLeavesTheBrand) {
  TempDir dir;
  // Holds a valid brand, so a successful read would give 2. Finding 3 afterwards proves the
  // failure left the index alone.
  WriteFileBytes(dir.File("brand.txt"), "Brand2");
  for (const char* call : {"_wfsopen", "fread"}) {
    SCOPED_TRACE(call);
    Instrument instrument;
    instrument.SetBrandIndex(3);
    pm::FaultScope faults;
    pm::FailCall(call, 1, ERROR_ACCESS_DENIED);
    instrument.LoadBrand(dir.WFile(L"brand.txt"));
    EXPECT_EQ(instrument.GetBrand(), 3);
    // rfind with position 0 tests whether the line starts with the text; what follows it is not
    // checked.
    EXPECT_EQ(log_.Lines().back().rfind("Instruemnt: brand file not read", 0), 0u) << log_.Lines().back();
  }
}

TEST_F(InstrumentTest, BrandsTwoAndThreeCountAnglesByDefault) {
  instrument_.SetBrandByName("Brand3");
  EXPECT_EQ(instrument_.GetBrand(), 3);
  EXPECT_TRUE(instrument_.IsBrandAllowed());
  // Builds a temporary InstrumentGlobals to read the class-wide default that SetBrandByName sets.
  // This differs from GetInstrumentGlobals, which returns the program's existing object.
  EXPECT_TRUE(InstrumentGlobals().anglesCounting);
  instrument_.SetBrandByName("BrenkEx");
  EXPECT_FALSE(InstrumentGlobals().anglesCounting);
  // The valid indexes are 0 to 4. The refused 5 leaves brand 4 and adds no log line, so the log
  // holds the two named changes.
  instrument_.SetBrandIndex(5);  // refused
  EXPECT_EQ(instrument_.GetBrand(), 4);
  EXPECT_STREQ(instrument_.GetBrandName(), "BrenkEx");
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Instruemnt: brand: Brand3", "Instruemnt: brand: BrenkEx"}));
}

TEST_F(InstrumentTest, BrandsTwoAndThreeHaveNeitherAnalyserLevelsNorRouteEditing) {
  // Sized by kBrandCount: if that grows, entries left out here become false by initialisation, so
  // a new brand needs its own value added.
  const bool expected[Instrument::kBrandCount] = {true, true, false, false, true};
  for (int brand = 0; brand < Instrument::kBrandCount; ++brand) {
    Instrument instrument;
    instrument.SetBrandIndex(brand);
    ASSERT_EQ(instrument.GetBrand(), brand);
    EXPECT_EQ(instrument.HasAnalyserLevels(), expected[brand]) << brand;
    EXPECT_EQ(instrument.AllowsRouteEditing(), expected[brand]) << brand;
  }
}

TEST_F(InstrumentTest, OnlyThePartnerBrandsHaveACodeAndOnlyBrandThreeShowsTheStartPicture) {
  struct Case {
    int brand;
    const wchar_t* code;  // after ApplyBrandCode
    bool splash;
  };
  const Case cases[] = {{0, L"", false}, {1, L"", false}, {2, L"PT", false}, {3, L"MRV", true}, {4, L"", false}};
  for (const Case& c : cases) {
    // The stored code outlives a change of brand, as the end of this test shows, so each case
    // needs an instrument that has not stored one yet.
    Instrument instrument;
    instrument.SetBrandIndex(c.brand);
    EXPECT_EQ(instrument.GetBrandCode(), L"") << c.brand;  // nothing before the start-up stores it
    instrument.ApplyBrandCode();
    EXPECT_EQ(instrument.GetBrandCode(), c.code) << c.brand;
    EXPECT_EQ(instrument.IsSplashBrand(), c.splash) << c.brand;
  }
  // The codes are two and three capitals.
  for (int brand : {2, 3}) {
    // The length check uses the brand number itself, since brand 2 has two letters and brand 3 has
    // three. Brands without a code are not asked for here, as a std::wstring must not be built
    // from null.
    const std::wstring code = Instrument::BrandCodeOf(brand);
    EXPECT_EQ(code.size(), static_cast<std::size_t>(brand)) << brand;
    for (wchar_t ch : code) EXPECT_TRUE(ch >= L'A' && ch <= L'Z') << brand;
  }
  EXPECT_EQ(Instrument::BrandCodeOf(5), nullptr);
  EXPECT_EQ(Instrument::BrandCodeOf(-1), nullptr);
  // A brand without a code keeps the one stored before; the code alone still names brand 3.
  Instrument instrument;
  // Stores brand 3's code, then switches to brand 1, which has none. ApplyBrandCode leaves the old
  // code in place, and IsSplashBrand goes by that code, not by the current index.
  instrument.SetBrandIndex(3);
  instrument.ApplyBrandCode();
  instrument.SetBrandIndex(1);
  instrument.ApplyBrandCode();
  EXPECT_EQ(instrument.GetBrandCode(), L"MRV");
  EXPECT_TRUE(instrument.IsSplashBrand());
}

TEST_F(InstrumentTest, TheLauncherOffersTheNewModulesOnlyInTheNewLook) {
  // The order counts as well as the content. Styles 0 and 1 share twelve ids; style 2 inserts 19
  // before 8 and appends 18, giving fourteen.
  EXPECT_EQ(Instrument::GetModuleIds(1), (std::vector<int>{1, 2, 3, 5, 4, 8, 6, 7, 9, 11, 12, 14}));
  EXPECT_EQ(Instrument::GetModuleIds(0), Instrument::GetModuleIds(1));
  EXPECT_EQ(Instrument::GetModuleIds(2), (std::vector<int>{1, 2, 3, 5, 4, 19, 8, 6, 7, 9, 11, 12, 14, 18}));
}

TEST_F(InstrumentTest, TheVelocityChannelIsTheFirstInVelocityElseTheFirstInDisplacement) {
  instrument_.InitCnt(1, 2);
  // Entry 1: channel 4 volts, 5 micrometres, 6 g, 7 mm/s.
  instrument_.GetAcSensorConfig(4)->unit = m7100::kUnitVolt;
  instrument_.GetAcSensorConfig(5)->unit = m7100::kUnitMicrometer;
  instrument_.GetAcSensorConfig(6)->unit = m7100::kUnitGAcc;
  instrument_.GetAcSensorConfig(7)->unit = m7100::kUnitMmPerS;
  // Starts with values the call must replace, so an output left unwritten would be noticed.
  int order = -9;
  bool displacement = true;
  ASSERT_TRUE(instrument_.GetChannelUnitIndex(6, order, displacement));
  EXPECT_EQ(order, 1);
  EXPECT_FALSE(displacement);
  ASSERT_TRUE(instrument_.GetChannelUnitIndex(5, order, displacement));
  EXPECT_EQ(order, 0);
  EXPECT_TRUE(displacement);
  EXPECT_FALSE(instrument_.GetChannelUnitIndex(4, order, displacement));

  // Any channel of the entry may be passed; the search covers channels 4 to 7. Channel 5 comes
  // first but is displacement, so it is passed over for channel 6, which reaches velocity with one
  // integration. Channel 7 is already in mm/s but comes later.
  EXPECT_EQ(instrument_.FindVelocityChannel(4, order), 6);  // g integrates to velocity
  EXPECT_EQ(order, 1);
  // Leaves displacement as the best choice, so channel 5 is returned with order 0. When that goes
  // to volts too, no channel qualifies and the search throws instead of returning an index, so
  // callers must be ready for it.
  instrument_.GetAcSensorConfig(6)->unit = m7100::kUnitVolt;
  instrument_.GetAcSensorConfig(7)->unit = m7100::kUnitVolt;
  EXPECT_EQ(instrument_.FindVelocityChannel(7, order), 5);
  EXPECT_EQ(order, 0);
  instrument_.GetAcSensorConfig(5)->unit = m7100::kUnitVolt;
  EXPECT_THROW(instrument_.FindVelocityChannel(4, order), std::runtime_error);
}

TEST_F(InstrumentTest, SetBrandRefusesNoneUnknownAndTheCurrentBrandAndSavesTheGlobals) {
  TempDir dir;
  WriteFileBytes(dir.File("KT9.cfg"), pm::test::Utf16File(L"[globals]\r\nlanguage=ENG\r\n"));
  // SetBrand writes the globals through the settings store, so the store has to point to the
  // temporary file before the first accepted brand.
  GetSettingsStore().Init(CString(dir.WFile(L"KT9.cfg")), CString(dir.WFile(L"Profiles")));
  GetInstrumentGlobals().anglesCounting = false;
  EXPECT_FALSE(instrument_.SetBrand(0));
  EXPECT_FALSE(instrument_.SetBrand(5));
  EXPECT_TRUE(instrument_.SetBrand(2));
  EXPECT_FALSE(instrument_.SetBrand(2));
  EXPECT_EQ(instrument_.GetBrand(), 2);
  EXPECT_TRUE(GetInstrumentGlobals().anglesCounting);
  // The file is UTF-16 with a two-byte mark in front, which is cut off before decoding.
  const std::wstring saved = pm::Utf16LEBytesToWide(pm::test::ReadFileBytes(dir.File("KT9.cfg")).substr(2));
  EXPECT_NE(saved.find(L"angles counting=on"), std::wstring::npos) << pm::WideToUtf8(saved);
  EXPECT_EQ(Instrument::GetDeviceIds(1).size(), Instrument::GetModuleIds(1).size());
}

TEST_F(InstrumentTest, ADefinitionFindsItsEntryChannelOptionsUnitsAndIntegrationOrder) {
  instrument_.InitCnt(1, 2);
  MeasDef spectrum;
  ASSERT_TRUE(spectrum.SetType(kMeasSpectrum));
  const std::uint8_t channel = 6;
  ASSERT_TRUE(spectrum.SetChannel(&channel));
  ASSERT_NE(spectrum.GetUnit(), nullptr);
  *spectrum.GetUnit() = m7100::kUnitMmPerS;
  // The sensor delivers g while the definition asks for mm/s, so one integration is needed and the
  // order is 1. Channel 6 is entry 1, input 2, and two entries give 8 AC channels.
  instrument_.GetAcSensorConfig(6)->unit = m7100::kUnitGAcc;
  EXPECT_EQ(instrument_.GetDefBoardIndex(spectrum), 1);
  EXPECT_EQ(instrument_.GetDefBoard(spectrum), &instrument_.boards[1]);
  EXPECT_EQ(instrument_.GetChannelOptionsByKey(spectrum), &instrument_.boards[1].channelOptions[2]);
  EXPECT_EQ(instrument_.GetChannelCount(spectrum), 8);
  EXPECT_EQ(instrument_.GetDefChannelUnits(spectrum), std::vector<m7100::Unit>{m7100::kUnitGAcc});
  ASSERT_TRUE(spectrum.AllowsIntegratedUnit());
  EXPECT_EQ(instrument_.GetDefIntegrationOrder(spectrum), 1);

  MeasDef speed;
  ASSERT_TRUE(speed.SetType(kMeasSpeed));
  // A speed definition numbers tacho inputs, one per entry, so input 1 is entry 1 and the count is
  // 2. Tachos have no channel options and nothing to integrate, hence null and 0.
  const std::uint8_t input = 1;
  ASSERT_TRUE(speed.SetChannel(&input));
  EXPECT_EQ(instrument_.GetDefBoardIndex(speed), 1);
  EXPECT_EQ(instrument_.GetChannelCount(speed), 2);
  EXPECT_EQ(instrument_.GetDefChannelUnits(speed), std::vector<m7100::Unit>{m7100::kUnitHz});
  EXPECT_EQ(instrument_.GetChannelOptionsByKey(speed), nullptr);
  EXPECT_EQ(instrument_.GetDefIntegrationOrder(speed), 0);
}

// A record counts its channels four per board whatever the table's channels per entry,
// and may have no input on: its entry is the board it names.
TEST_F(InstrumentTest, ARecordDefinitionLiesOnTheBoardItNames) {
  // The board value is a table index, not a physical board: in the last case 2 boards have 4
  // entries and the record names entry 3. Deriving the entry from the first input switched on
  // would give the wrong answer or none at all.
  const struct {
    int boards, total, acPerEntry;
    int board;
    std::array<BYTE, 4> acOn, dcOn;
  } cases[] = {
      {1, 1, 2, 0, {0, 0, 0, 1}, {0, 0, 0, 0}},  // channel 3 over 2 per entry would be entry 1
      {1, 1, 3, 0, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {2, 2, 4, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},  // nothing on: still board 1
      {2, 4, 4, 3, {1, 0, 1, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The first two cases share the counts 1 and 1. On a kept instrument the second InitCnt would
    // stop early and carry over the channel counts of the first case.
    instrument_ = Instrument();
    instrument_.InitCnt(c.boards, c.total);
    instrument_.InitChannelsCnt(c.acPerEntry, c.acPerEntry);
    MeasDef record;
    ASSERT_TRUE(record.SetType(kMeasRecord));
    ChannelSetup& recording = record.settings.record.recording;
    recording.tailWord = c.board;
    std::copy(c.acOn.begin(), c.acOn.end(), recording.acOn);
    std::copy(c.dcOn.begin(), c.dcOn.end(), recording.dcOn);
    EXPECT_EQ(instrument_.GetDefBoardIndex(record), c.board) << c.total << " entries, board " << c.board;
    EXPECT_EQ(instrument_.GetDefBoard(record), &instrument_.boards[static_cast<std::size_t>(c.board)]);
  }
  MeasDef spectrum;
  ASSERT_TRUE(spectrum.SetType(kMeasSpectrum));
  // A definition that is not a record names no board and answers -1, which must not be used as an
  // index.
  EXPECT_EQ(spectrum.GetRecordBoard(), -1);
}

TEST(InstrumentCountsTest, ChannelTextsCountTheEntriesAndThePhysicalBoardsOfTheProgramsInstrument) {
  // Works on the program's own instrument, because the counts reader asks that one. It is copied
  // whole and put back, and the reader is removed before the checks.
  const Instrument saved = GetInstrument();
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(2, 4);
  InstallBoardCountsReader();
  const InstrumentBoardCounts counts = GetBoardCounts();
  SetBoardCountsReader(nullptr);
  GetInstrument() = saved;
  EXPECT_EQ(counts.boardCount, 4);
  EXPECT_EQ(counts.baseBoardCount, 2);
}

TEST_F(InstrumentTest, TheDeviceDescriptionNamesTheModelByModeAndStyleAndTheBoardLayout) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const bool savedWindow = globals.virtualUseWindow;
  const std::int32_t savedStyle = globals.interfaceStyle;
  instrument_.InitCnt(2, 6);
  instrument_.serialNumber = "SN 1234";
  // The window mode wins over the style. Otherwise styles 0 and 1 have their own names, and 2 as
  // well as the unlisted 7 give "PX6".
  const struct {
    bool window;
    int style;
    const char* model;
  } cases[] = {
      {true, 0, "PanelMirror"}, {false, 0, "KT9"}, {false, 1, "KT9 II"}, {false, 2, "PX6"}, {false, 7, "PX6"},
  };
  for (const auto& c : cases) {
    globals.virtualUseWindow = c.window;
    globals.interfaceStyle = c.style;
    DeviceInfo info;
    instrument_.GetDeviceInfo(info);
    EXPECT_EQ(info.model, c.model) << c.style;
    EXPECT_EQ(info.serialNumber, "SN 1234");
    EXPECT_EQ(info.boards, 2u);
    // Positions are entries per physical board: 6 / 2 = 3.
    EXPECT_EQ(info.multiplexerPositions, 3u);
    EXPECT_EQ(info.acPerBoard, instrument_.acPerBoard);
    EXPECT_EQ(info.dcPerBoard, instrument_.dcPerBoard);
    EXPECT_EQ(info.moduleKeywords, Instrument::GetDeviceIds(c.style));
  }
  globals.virtualUseWindow = savedWindow;
  globals.interfaceStyle = savedStyle;

  // Before start-up sizes the table there are no multiplexer positions to divide.
  DeviceInfo empty;
  // An unsized instrument has 0 boards. The description must report 0 positions instead of
  // dividing by that count.
  Instrument().GetDeviceInfo(empty);
  EXPECT_EQ(empty.boards, 0u);
  EXPECT_EQ(empty.multiplexerPositions, 0u);
}

TEST_F(InstrumentTest, TheComputerNameIsAtMostFifteenCharacters) {
  // The buffer is zeroed and one byte is held back from gethostname, so the name stays terminated
  // even if it is cut to fit.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::wstring name(host, host + std::strlen(host));
  // A longer host name does not fit the 16 characters the description gives it.
  EXPECT_EQ(Instrument::GetComputerNameText().GetString(), name.size() <= 15 ? name : std::wstring());
}

}  // namespace
