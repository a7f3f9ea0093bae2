// The measurement setup dialog: which rows a setup shows, what a taken choice changes in the
// definition, how typed values are read and limited, and that a change breaking a rule is
// shown and dropped. Rows, labels and values are read back from the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "boards/Instrument.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "dialogs/CGraphDialog.h"
#include "controls/ParamDialogScene.h"
#include "controls/lists/MyCellBox.h"
#include "dialogs/FrequencyUnits.h"
#include "settings/InstrumentGlobals.h"
#include "platform/ui/Surface.h"
#include "texts/ChannelTexts.h"

namespace pm::test {
namespace {

// The tests build a MeasurementSetup of one type, write parameters through the pointers its
// definition gives, open CGraphDialog on it and compare the rows shown and the definition handed
// back. Open takes its snapshot of the rows before a test's own steps run; whatever exists only
// while a list or a box is up is captured inside a step. Result reads the definition after the
// dialog has closed. The instrument and the global options outlive a test, so the fixture sets the
// channel counts anew around each one, and tests that change the recent frequencies or the units
// system put the old values back at their end.
MeasurementSetup SetupOf(MeasType type) {
  MeasurementSetup setup;
  setup.definition.SetType(type);
  return setup;
}

class GraphDialogTest : public ParamDialogScene {
 protected:
  // Style 2 is the default look; the classic fixture further down passes 0.
  explicit GraphDialogTest(int style = 2) : ParamDialogScene(style) {}
  void SetUp() override {
    ParamDialogScene::SetUp();
    Boards(1, 4);
  }
  void TearDown() override {
    // A test may have left other counts behind, as the three-phase one does with two AC channels,
    // so they go back to four before the base class cleans up.
    Boards(1, 4);
    ParamDialogScene::TearDown();
  }
  // Sets the counts in the one instrument that GetInstrument returns, so they hold for every
  // dialog opened until the next call. The same count is used for both arguments of InitCnt.
  static void Boards(int count, int acPerBoard) {
    GetInstrument().InitCnt(count, count);
    GetInstrument().InitChannelsCnt(acPerBoard, 4);
    InstallBoardCountsReader();
  }
  // Opens the dialog on the setup, runs the steps and closes it with Save (or as the steps
  // end it); gives the rows seen when it opened.
  std::vector<ShownRow> Open(CGraphDialog& dialog, const MeasurementSetup& setup, std::vector<Step> steps = {},
                             bool viewOnly = false, bool allChannels = true, bool octaveOnly = false,
                             const std::string& shot = "") {
    dialog.SetMeasurementSetup(setup, &g_MeasDefLimits, viewOnly, allChannels, octaveOnly, true);
    std::vector<ShownRow> rows;
    // Put in front of the caller's steps, so the rows are read before a pick can change them. The
    // lambda fills the local vector by reference, which works because Run plays all steps before
    // Open returns.
    steps.insert(steps.begin(), [&] {
      rows = Rows(dialog);
      if (!shot.empty()) Shot(shot);
    });
    // This key is meant for the dialog itself, so a caller that opens a choice list or a message
    // box has to close it within its own steps.
    steps.push_back(Key(viewOnly ? VK_ESCAPE : VK_LEFT));
    // The answer of Run is dropped here; tests that need to know whether the dialog was saved call
    // SetMeasurementSetup and Run themselves.
    Run(dialog, steps);
    return rows;
  }
  static std::vector<UINT> Ids(const std::vector<ShownRow>& rows) {
    std::vector<UINT> ids;
    for (const ShownRow& r : rows) ids.push_back(r.id);
    return ids;
  }
  // Gives a pointer into the caller's vector, valid as long as that vector lives, or null when the
  // row is not shown. Tests use the null to prove that a row is absent.
  static const ShownRow* Find(const std::vector<ShownRow>& rows, UINT id) {
    for (const ShownRow& r : rows) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
  MeasurementSetup Result(const CGraphDialog& dialog) {
    MeasurementSetup out;
    // Null means that the "All Channels" answer is not wanted; the test of that answer passes a
    // byte instead.
    dialog.GetMeasurementSetup(out, nullptr);
    return out;
  }
};

TEST_F(GraphDialogTest, RowsFollowTheType) {
  // A value entered by hand: nothing but its type, the answer and the unit.
  {
    MeasurementSetup setup = SetupOf(kMeasStat);
    setup.definition.source = kManualEntrySource;
    CGraphDialog dialog;
    const std::vector<ShownRow> rows = Open(dialog, setup);
    // The source and not the type cuts the list down: 1 is the type row, 41 the manual entry
    // answer and 28 the unit.
    EXPECT_EQ(Ids(rows), (std::vector<UINT>{1, 41, 28}));
    EXPECT_EQ(rows[1].label, CString(L"Manual Entry"));
    EXPECT_EQ(rows[1].value, CString(L"yes"));
  }
  // A recording: the type, then the recorder rows only.
  {
    CGraphDialog dialog;
    const std::vector<ShownRow> rows = Open(dialog, SetupOf(kMeasRecord), {}, false, true, false, "setup-recording");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].id, 1u);
    // Starts at 1 because row 0 is the type. The ids are held to the range 104 to 114, so the
    // number of recorder rows is left open.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_GE(rows[i].id, 104u);
      EXPECT_LE(rows[i].id, 114u);
    }
  }
  // A density: duration, interval, bands, subtype, then the inner type's rows.
  {
    CGraphDialog dialog;
    const std::vector<ShownRow> rows = Open(dialog, SetupOf(kMeasDensity), {}, false, true, false, "setup-density");
    // Five rows are compared through iterators below and at least one row of the inner type has to
    // follow, hence six.
    ASSERT_GE(rows.size(), 6u);
    const std::vector<UINT> ids = Ids(rows);
    EXPECT_EQ(std::vector<UINT>(ids.begin(), ids.begin() + 5), (std::vector<UINT>{1, 3, 60, 61, 2}));
    EXPECT_EQ(rows[1].label, CString(L"Duration [hh:mm]"));
    EXPECT_EQ(rows[2].value, CString(L"octave"));
    EXPECT_EQ(rows[3].label, CString(L"Bands per Octave"));
    EXPECT_NE(Find(rows, 7), nullptr);   // the stat's channel
    EXPECT_NE(Find(rows, 5), nullptr);   // and its detection
  }
  // Three channels: no "All Channels".
  {
    Boards(1, 4);
    MeasurementSetup setup = SetupOf(kMeasMcsa);
    *setup.definition.GetMcsaThreePhasePtr() = 1;
    CGraphDialog dialog;
    const std::vector<ShownRow> rows = Open(dialog, setup);
    // Open passes true for allChannels by default, so here the setup itself takes the row away,
    // against what the caller allows.
    EXPECT_EQ(Find(rows, CGraphDialog::kAllChannelsRow), nullptr);
  }
}

TEST_F(GraphDialogTest, ThreePhasesShowTheSensorCheckOfEachPhase) {
  Boards(1, 4);
  Instrument& instrument = GetInstrument();
  // Ampere is the unit the three-phase check accepts. The second channel gets a sensor with
  // another unit, to bring up the complaint in its row.
  AcSensor current;
  current.unit = m7100::kUnitAmpere;
  AcSensor acceleration;
  acceleration.unit = m7100::Unit(8, m7100::kNoPrefix);
  instrument.SetAcSensor(0, &current);
  instrument.SetAcSensor(1, &acceleration);
  instrument.SetAcSensor(2, &current);
  MeasurementSetup setup = SetupOf(kMeasMcsa);
  *setup.definition.GetMcsaThreePhasePtr() = 1;
  *setup.definition.GetChannelPtr() = 0;
  *setup.definition.GetSecondChannelPtr() = 1;
  *setup.definition.GetThirdChannelPtr() = 9;  // past the instrument's channels: no sensor
  CGraphDialog dialog;
  const std::vector<ShownRow> rows = Open(dialog, setup, {}, false, true, false, "setup-mcsa");
  const ShownRow* three = Find(rows, 55);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->label, CString(L"3 Phases"));
  ASSERT_NE(Find(rows, 7), nullptr);
  ASSERT_NE(Find(rows, 8), nullptr);
  ASSERT_NE(Find(rows, 9), nullptr);
  // An empty extra text means that the sensor suits the phase. Rows 7, 8 and 9 belong to the
  // first, second and third channel, whose stored numbers count from 0.
  EXPECT_EQ(Find(rows, 7)->extra, CString());
  EXPECT_EQ(Find(rows, 8)->extra, CString(L"Improper sensor"));
  EXPECT_EQ(Find(rows, 9)->extra, CString(L"INVALID"));
  EXPECT_EQ(Find(rows, 9)->label, CString(L"Phase 3"));
  // Two AC channels per board: no three-phase row.
  Boards(1, 2);
  // The setup still has its three-phase flag at 1, so the row is hidden by the channel count
  // alone. The rows returned by Open live to the end of the statement, long enough for a
  // comparison with null.
  CGraphDialog twoChannels;
  EXPECT_EQ(Find(Open(twoChannels, setup), 55), nullptr);
}

TEST_F(GraphDialogTest, ASetupMadeElsewhereOnlyLetsTheAlwaysEnabledRowsBeChosen) {
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  setup.definition.source = 5;
  CGraphDialog dialog;
  const std::vector<ShownRow> rows = Open(dialog, setup);
  // Without rows the loop below would check nothing and pass.
  ASSERT_GT(rows.size(), 5u);
  for (const ShownRow& r : rows) {
    // These two rows stay enabled for a setup with a foreign source; every other row must be
    // disabled, not hidden.
    const bool always = r.id == CGraphDialog::kAllChannelsRow || r.id == kMeasParamFullSpectrum;
    EXPECT_EQ(r.enabled, always) << r.id;
  }
  // View-only: every row can be read, no choice list opens.
  CGraphDialog viewer;
  viewer.SetMeasurementSetup(setup, &g_MeasDefLimits, true, true, false, true);
  // Starts as true, so that the check below fails if the step never runs.
  bool choosing = true;
  std::vector<ShownRow> shown;
  Run(viewer, {[&] { shown = Rows(viewer); }, [&] {
                 viewer.OpenSubmenu();
                 choosing = viewer.IsChoosing();
               },
               Key(VK_ESCAPE)});
  EXPECT_FALSE(choosing);
  // View-only hides nothing: it shows as many rows as the dialog opened for editing.
  ASSERT_EQ(shown.size(), rows.size());
  for (const ShownRow& r : shown) EXPECT_TRUE(r.enabled) << r.id;
}

TEST_F(GraphDialogTest, AUserUnitNameIsCutToItsField) {
  MeasurementSetup setup = SetupOf(kMeasStat);
  setup.definition.source = kManualEntrySource;
  CGraphDialog dialog;
  // Type and CloseBox each give a whole list of steps; Steps joins such lists with the single
  // steps around them.
  Open(dialog, setup,
       Steps({{[&] { dialog.SelectById(kMeasParamUnit); }, Key(VK_RETURN), Pick(dialog, L"user")},
              Type(L"bearing-temperature-rise")}));
  const MeasurementSetup result = Result(dialog);
  const m7100::Unit* unit = result.definition.GetUnitConst();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsUser());
  // Of the 24 characters typed, 19 remain. The length is bounded by the size of the field, because
  // a name that fills it may have no terminating zero.
  EXPECT_EQ(std::string(unit->name, strnlen(unit->name, sizeof unit->name)), "bearing-temperature");
}

TEST_F(GraphDialogTest, TheLinesOfASpectrumArePickedFromTheirList) {
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  *setup.definition.GetLinesPtr() = 400;
  *setup.definition.GetHighFrequencyPtr() = 6400.0f;  // a range that 3200 lines suit
  CGraphDialog dialog;
  std::vector<CString> lines;
  Open(dialog, setup,
       {[&] { dialog.SelectById(kMeasParamLines); }, Key(VK_RETURN), [&] {
          lines = ChoiceTexts(dialog);
          Shot("setup-spectrum-lines");
        },
        Pick(dialog, L"3200")},
       false, true, false, "setup-spectrum");
  EXPECT_EQ(*Result(dialog).definition.GetLinesPtr(), 3200);
  // The list runs from the largest count to the smallest. Doubling 25 seventeen times gives
  // 3276800, which fits the 18 entries.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines.front(), CString(L"3276800"));
  EXPECT_EQ(lines.back(), CString(L"25"));
}

class ClassicGraphDialogTest : public GraphDialogTest {
 protected:
  // Style 0 is the classic look, where a row puts its second text under the value.
  ClassicGraphDialogTest() : GraphDialogTest(0) {}

  // The bands of dark ink down the value column of a row (its right end, where the classic look
  // puts the value and the text under it), top to bottom; the list's frame along the first
  // row's top is not counted.
  static std::vector<std::pair<int, int>> InkBands(const Surface& picture, const RECT& row, int width) {
    std::vector<std::pair<int, int>> bands;
    const int right = static_cast<int>(row.right) - MyCellBox::Gap();
    for (int y = row.top == 0 ? 1 : row.top; y < row.bottom; ++y) {
      bool any = false;
      // The scan of a line ends at the first dark pixel. The larger of the two left ends is taken,
      // so a width greater than the row does not lead outside it.
      for (int x = std::max(static_cast<int>(row.left), right - width); x < right && !any; ++x) {
        const COLORREF c = picture.ColorAt(x, y);
        // Dark means that red, green and blue add up to less than 300 of 765: a grey of 99 counts
        // with 297, a grey of 100 no longer does.
        any = GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
      }
      if (!any) continue;
      if (bands.empty() || bands.back().second != y) {
        bands.emplace_back(y, y + 1);
      } else {
        bands.back().second = y + 1;
      }
    }
    return bands;
  }
};

// In the classic look a row with a second text ("freerun, retrig" under the type, the sampling
// rate under the range, the total time under the averages) shows its value and that text as two
// lines, one above the other, inside the row, as the dialog shows them.
TEST_F(ClassicGraphDialogTest, TwoLineValuesStandOneAboveTheOther) {
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  *setup.definition.GetAverageCountPtr() = 4;
  CGraphDialog dialog;
  // Counts the rows really examined, since the loop skips rows and would otherwise pass without
  // having looked at one.
  int checked = 0;
  Open(dialog, setup,
       {[&] {
         // The rows that show a second text, each away from the highlight of the current row.
         dialog.SelectById(kMeasParamChannel);
         // The new selection has to be painted before the picture is taken, or the highlight would
         // still lie on the old row.
         ui.RunUntilIdle();
         Shot("setup-spectrum-classic");
         const Surface picture = ui.Capture(dialog);
         for (UINT i = 0; i < dialog.GetCellCount(); ++i) {
           const MyListBoxCell* row = dialog.GetRow(i);
           if (row == nullptr || row->secondText.IsEmpty() || row->valueText.IsEmpty() || i == dialog.GetCurIndex())
             continue;
           SCOPED_TRACE(WideToUtf8(row->label.str()));
           const RECT rect = dialog.GetCellRect(i);
           // InkBands moves its right end in by the same gap, so the gap comes off the width too
           // and the scan stays inside the value column.
           const int width = row->valueColumnWidth - MyCellBox::Gap();
           const std::vector<std::pair<int, int>> bands = InkBands(picture, rect, width);
           ++checked;
           std::string seen;
           for (const auto& band : bands) seen += " " + std::to_string(band.first) + "-" + std::to_string(band.second);
           EXPECT_EQ(bands.size(), 2u) << "the value and the text under it run into each other; row " << rect.top
                                       << "-" << rect.bottom << ", ink" << seen;
           // The checks below need both bands; with one band the second subscript would be past
           // the end.
           if (bands.size() != 2u) continue;
           // With a row top at 40 the first ink may be at 42 but not at 41.
           EXPECT_GT(bands[0].first, rect.top + 1) << "the value touches the row above";
           EXPECT_GE(bands[1].first - bands[0].second, 2) << "the two lines touch" << seen;
           EXPECT_LT(bands[1].second, rect.bottom) << "the second line touches the row below" << seen;
         }
       }},
       false, true, false);
  EXPECT_GE(checked, 3) << "the type, the range and the averages rows show a second line";
}

TEST_F(GraphDialogTest, TheEditFlowTakesLinesAndTypedAveragesAndCancelKeepsTheSetup) {
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  *setup.definition.GetLinesPtr() = 400;
  *setup.definition.GetHighFrequencyPtr() = 6400.0f;  // a range that 3200 lines suit
  // The same edits are made twice, closed once by saving and once by cancelling, so the two
  // outcomes differ by the last key only.
  for (UINT end : {VK_LEFT, VK_ESCAPE}) {
    CGraphDialog dialog;
    dialog.SetMeasurementSetup(setup, &g_MeasDefLimits, false, false, false, true);
    // Read just before the closing key: the rows show 3200 and 8 in both passes, which proves that
    // the edits were made before the cancel dropped them.
    std::vector<ShownRow> after;
    std::vector<Step> steps = Steps({{[&] { dialog.SelectById(kMeasParamLines); }, Key(VK_RETURN), Pick(dialog, L"3200"),
                                      [&] { dialog.SelectById(kMeasParamAverages); }, Key(VK_RETURN),
                                      Pick(dialog, L"user")},
                                     Type(L"8"),
                                     {[&] { after = Rows(dialog); }, Key(end)}});
    const bool saved = Run(dialog, steps);
    EXPECT_EQ(saved, end == VK_LEFT);
    ASSERT_NE(Find(after, kMeasParamLines), nullptr);
    EXPECT_EQ(Find(after, kMeasParamLines)->value, CString(L"3200"));
    EXPECT_EQ(Find(after, kMeasParamAverages)->value, CString(L"8"));
    // Starts as a copy of the setup and is overwritten only after a save, as an opener of the
    // dialog would do; after Escape the 400 lines must still be there.
    MeasurementSetup result = setup;
    if (saved) dialog.GetMeasurementSetup(result, nullptr);
    EXPECT_EQ(*result.definition.GetLinesPtr(), saved ? 3200 : 400);
    EXPECT_EQ(*result.definition.GetAverageCountPtr(), saved ? 8u : *setup.definition.GetAverageCountPtr());
  }
}

TEST_F(GraphDialogTest, OrderSpectrumLinesAndHighestOrderKeepFourLinesPerOrder) {
  struct Case {
    std::int32_t lines;
    float orders;
    UINT row;
    const wchar_t* pick;
    std::int32_t wantLines;
    float wantOrders;
  };
  // The row just picked wins and the other follows when there are fewer than four lines per order.
  // 50 lines for 25 orders are too few, so the lines become 4 * 25 = 100; 100 lines carry 100 / 4
  // = 25 orders; 800 lines would carry 200, so the 50 stay.
  const Case cases[] = {
      {50, 6.25f, kMeasParamOrders, L"25", 100, 25.0f},   // more orders: more lines
      {400, 50.0f, kMeasParamLines, L"100", 100, 25.0f},  // fewer lines: fewer orders
      {400, 50.0f, kMeasParamLines, L"800", 800, 50.0f},  // enough lines: the orders stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.pick));
    MeasurementSetup setup = SetupOf(kMeasOrderSpectrum);
    *setup.definition.GetLinesPtr() = c.lines;
    *setup.definition.GetMaxOrderPtr() = c.orders;
    CGraphDialog dialog;
    std::vector<ShownBox> boxes;
    Open(dialog, setup, {[&] { dialog.SelectById(c.row); }, Key(VK_RETURN), Pick(dialog, c.pick)});
    MeasurementSetup out = Result(dialog);
    EXPECT_EQ(*out.definition.GetLinesPtr(), c.wantLines);
    // The orders can be compared exactly, since 25 and 50 have exact float values.
    EXPECT_EQ(*out.definition.GetMaxOrderPtr(), c.wantOrders);
  }
}

TEST_F(GraphDialogTest, ChannelsAreKeptApart) {
  struct Case {
    // Stored channels count from 0 and the list from 1, so the pick "3" is stored as 2.
    std::uint8_t first, second;
    const wchar_t* pickFirst;
    std::uint8_t wantFirst, wantSecond;
  };
  // When the pick takes the second channel's number, the second moves to the lowest channel left:
  // 0 in the first case, 1 in the second. The second case also rules out a plain swap, which would
  // give 2. The last pick meets no other channel, so the second stays at 1.
  const Case cases[] = {{0, 2, L"3", 2, 0}, {2, 0, L"1", 0, 1}, {0, 1, L"4", 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.pickFirst));
    MeasurementSetup setup = SetupOf(kMeasOrbit);
    *setup.definition.GetChannelPtr() = c.first;
    *setup.definition.GetSecondChannelPtr() = c.second;
    CGraphDialog dialog;
    Open(dialog, setup, {[&] { dialog.SelectById(kMeasParamChannel); }, Key(VK_RETURN), Pick(dialog, c.pickFirst)});
    MeasurementSetup out = Result(dialog);
    EXPECT_EQ(*out.definition.GetChannelPtr(), c.wantFirst);
    EXPECT_EQ(*out.definition.GetSecondChannelPtr(), c.wantSecond);
  }
}

// A typed count beyond its row's limits is refused with the limit and the row keeps its
// count; nothing is cut to a limit behind the user's back.
TEST_F(GraphDialogTest, TypedCountsAreLimited) {
  // The default is read from a fresh setup, so the refused cases do not depend on its number. It
  // is copied by value because the temporary setup ends with this statement.
  const std::int32_t leq = *SetupOf(kMeasEqSoundLevel).definition.GetEqLevelIntervalPtrConst();
  struct Case {
    const wchar_t* typed;
    std::int32_t stored;
    // An empty text stands for an entry that is taken without a box.
    const wchar_t* told;
  };
  for (const Case& c : {Case{L"150000", leq, L"Time[s]: must be less or equal to 100000"},
                        Case{L"0", leq, L"Time[s]: must be greater or equal to 1"},
                        Case{L"60s", leq, L"Time[s]: invalid value"}, Case{L"60", 60, L""}}) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    CGraphDialog dialog;
    std::vector<ShownBox> boxes;
    std::vector<Step> steps =
        Steps({{[&] { dialog.SelectById(kMeasParamEqLevelInterval); }, Key(VK_RETURN)}, Type(c.typed)});
    // The steps that close a box are added only where one is expected; CloseBox records what it
    // showed in boxes.
    if (*c.told != L'\0') {
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    Open(dialog, SetupOf(kMeasEqSoundLevel), steps);
    EXPECT_EQ(*Result(dialog).definition.GetEqLevelIntervalPtr(), c.stored);
    // Checks both directions: one box for a refused count and none for the 60 that is taken.
    ASSERT_EQ(boxes.size(), *c.told != L'\0' ? 1u : 0u);
    if (!boxes.empty()) EXPECT_EQ(boxes[0].text, CString(c.told));
  }
  // A sample count of 10^12 is refused with the largest int.
  MeasurementSetup stat = SetupOf(kMeasStat);
  const std::int32_t samples = *stat.definition.GetSampleCountPtr();
  CGraphDialog dialog;
  std::vector<ShownBox> boxes;
  Open(dialog, stat,
       Steps({{[&] { dialog.SelectById(kMeasParamSamples); }, Key(VK_RETURN), Pick(dialog, L"user")},
              Type(L"1000000000000"), CloseBox(boxes)}));
  // The old count has to survive. Cut down to 32 bits, 1000000000000 would become -727379968, so
  // the limit must be checked before the number is narrowed.
  EXPECT_EQ(*Result(dialog).definition.GetSampleCountPtr(), samples);
  ASSERT_EQ(boxes.size(), 1u);
  // Only the end of the message is searched for, which leaves the row's label open.
  EXPECT_NE(boxes[0].text.Find(L": must be less or equal to 2147483647"), -1) << WideToUtf8(boxes[0].text.str());
}

// The KOVAN limits multipliers: a text that is no number does not close the entry without a
// word, and an absurd multiplier is refused with the limit, so the row never shows a number
// wider than itself.
TEST_F(GraphDialogTest, AKovanMultiplierIsTakenAsTypedOrRefusedWithItsLimit) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    float stored;  // 1: the default kept
    const wchar_t* told;
  };
  // The lower limit is exclusive, so 0 is refused just like -1. "2.5x" begins with a number but is
  // refused as a whole.
  for (const Case& c : {Case{kMeasParamVelocityMultiplier, L"abc", 1.0f, L"invalid value"},
                        Case{kMeasParamVelocityMultiplier, L"1e30", 1.0f, L"must be less or equal to 1000"},
                        Case{kMeasParamVelocityMultiplier, L"2.5x", 1.0f, L"invalid value"},
                        Case{kMeasParamAccelerationMultiplier, L"0", 1.0f, L"must be greater than 0"},
                        Case{kMeasParamAccelerationMultiplier, L"-1", 1.0f, L"must be greater than 0"},
                        Case{kMeasParamVelocityMultiplier, L"2.5", 2.5f, L""}}) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    MeasurementSetup setup = SetupOf(kMeasKovan);
    // The refused cases expect 1 as the value kept, which means something only if the setup starts
    // with 1 in both multipliers.
    ASSERT_EQ(*setup.definition.GetKovanValueAPtr(), 1.0f);
    ASSERT_EQ(*setup.definition.GetKovanValueBPtr(), 1.0f);
    CGraphDialog dialog;
    std::vector<ShownBox> boxes;
    std::vector<Step> steps = Steps({{[&] { dialog.SelectById(c.row); }, Key(VK_RETURN)}, Type(c.typed)});
    if (*c.told != L'\0') {
      // The picture has to be taken before the steps of CloseBox, while the message is still up.
      if (std::wstring(c.typed) == L"1e30") steps.push_back([&] { Shot("kovan-multiplier-refused"); });
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    Open(dialog, setup, steps);
    // A const reference to a member of the returned temporary keeps the whole setup alive to the
    // end of the block, so the pointers read below stay valid.
    const MeasDef& def = Result(dialog).definition;
    // The velocity row edits value A and the acceleration row value B.
    EXPECT_EQ(*(c.row == kMeasParamVelocityMultiplier ? def.GetKovanValueAPtrConst() : def.GetKovanValueBPtrConst()),
              c.stored);
    ASSERT_EQ(boxes.size(), *c.told != L'\0' ? 1u : 0u);
    if (!boxes.empty()) {
      EXPECT_NE(boxes[0].text.Find(CString(L": ") + c.told), -1) << WideToUtf8(boxes[0].text.str());
      EXPECT_NE(boxes[0].text.Find(L"Multiplier"), -1) << WideToUtf8(boxes[0].text.str());
    }
  }
}

TEST_F(GraphDialogTest, AChangeBreakingARuleShowsTheFirstBrokenRuleAndIsDropped) {
  // 3200 lines do not fit a range of 1000 Hz.
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  *setup.definition.GetHighFrequencyPtr() = 1000.0f;
  *setup.definition.GetLinesPtr() = 400;
  CGraphDialog dialog;
  std::vector<ShownBox> boxes;
  // Filled by a step that runs between the pick and the closing of the box.
  std::int32_t working = 0;
  Open(dialog, setup,
       Steps({{[&] { dialog.SelectById(kMeasParamLines); }, Key(VK_RETURN), Pick(dialog, L"3200"),
               [&] { working = *dialog.GetWorkingSetup().definition.GetLinesPtrConst(); }},
              CloseBox(boxes)}));
  // The pick goes into the working setup first and is checked there; the old 400 lines come back
  // only with the end of the message, as the result below shows.
  EXPECT_EQ(working, 3200);  // while the box is up
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, CString(L"Error"));
  // The message names the first rule that fails, here the range, and not the lines row in which
  // the pick was made.
  EXPECT_EQ(boxes[0].text, CString(L"Range[Hz]: invalid value"));
  EXPECT_EQ(*Result(dialog).definition.GetLinesPtr(), 400);
}

TEST_F(GraphDialogTest, TextWithoutANumberIsRefusedAndTheBandStays) {
  MeasurementSetup setup = SetupOf(kMeasStat);
  *setup.definition.GetLowFrequencyPtr() = 10.0f;
  CGraphDialog dialog;
  std::vector<ShownBox> boxes;
  Open(dialog, setup,
       Steps({{[&] { dialog.SelectById(kMeasParamLowFrequency); }, Key(VK_RETURN), Pick(dialog, L"user")},
              Type(L"abc"),
              CloseBox(boxes)}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, CString(L"Band fmin[Hz]: invalid value"));
  // The band keeps its 10 Hz. A plain conversion of "abc" would give 0 and change the measurement
  // without a word.
  EXPECT_EQ(*Result(dialog).definition.GetLowFrequencyPtr(), 10.0f);
}

TEST_F(GraphDialogTest, TheOrderShowsTheNearestReachableOrder) {
  MeasurementSetup setup = SetupOf(kMeasAps);
  *setup.definition.GetFixedFrequencyPtr() = 0.0;
  *setup.definition.GetOrderPtr() = 0.5f;
  *setup.definition.GetRevolutionCountPtr() = 3;
  CGraphDialog dialog;
  const std::vector<ShownRow> rows = Open(dialog, setup);
  const ShownRow* order = Find(rows, kMeasParamOrder);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->value, CString(L"0.5"));
  // Three revolutions resolve orders in thirds. 0.5 * 3 = 1.5 lies halfway between two of them and
  // goes up to 2, which gives 2 / 3 = 0.666667. The value itself stays as entered; the reachable
  // order is told beside it.
  EXPECT_EQ(order->extra, CString(L"nearest possible = 0.666667"));
}

TEST_F(GraphDialogTest, ATypedFixedFrequencyIsRememberedAndOfferedFirst) {
  Instrument& instrument = GetInstrument();
  const std::vector<double> saved = instrument.phaseShiftFrequencies;
  // The 10 typed below is already in this list, so the test covers moving an entry: a plain append
  // would leave 10 in it twice.
  instrument.phaseShiftFrequencies = {10.0, 20.0};
  MeasurementSetup setup = SetupOf(kMeasPhaseShift);
  *setup.definition.GetFixedFrequencyPtr() = 0.0;
  CGraphDialog dialog;
  std::vector<CString> offered;
  // The row is opened a second time within the same run, to show that the choices are renewed as
  // soon as a frequency has been typed.
  Open(dialog, setup,
       Steps({{[&] { dialog.SelectById(kMeasParamFrequency); }, Key(VK_RETURN), Pick(dialog, L"user")},
              Type(L"10"),
              {[&] { dialog.SelectById(kMeasParamFrequency); }, Key(VK_RETURN), [&] { offered = ChoiceTexts(dialog); },
               Key(VK_ESCAPE)}}));
  EXPECT_EQ(*Result(dialog).definition.GetFixedFrequencyPtr(), 10.0);
  // 10 Hz moved to the end of the list: the most recent, offered right after "Speed".
  EXPECT_EQ(instrument.phaseShiftFrequencies, (std::vector<double>{20.0, 10.0}));
  // Makes sure that the subscripts below exist: "Speed", the two frequencies and "user" are four
  // entries.
  ASSERT_GE(offered.size(), 4u);
  EXPECT_EQ(offered[1], CString(L"10"));
  EXPECT_EQ(offered[2], CString(L"20"));
  EXPECT_EQ(offered.back(), CString(L"user"));
  instrument.phaseShiftFrequencies = saved;
}

std::wstring Whole(int n) { return std::to_wstring(n); }

TEST_F(GraphDialogTest, TheFixedFrequencyAndTheRecentOnesAreShownInTheFrequencyUnit) {
  Instrument& instrument = GetInstrument();
  const std::vector<double> saved = instrument.phaseShiftFrequencies;
  instrument.phaseShiftFrequencies = {10.0, 20.0};
  for (const FrequencyUnitCase& c : kFrequencyUnitCases) {
    SCOPED_TRACE(WideToUtf8(c.text));
    // The unit must be set before the dialog is opened and stay set while it runs. The guard needs
    // a name, as an unnamed temporary would put the old unit back at the end of this line.
    const ConfiguredFrequencyUnit unit(c.id);
    MeasurementSetup setup = SetupOf(kMeasPhaseShift);
    *setup.definition.GetFixedFrequencyPtr() = 50.0;
    CGraphDialog dialog;
    std::vector<std::wstring> offered;
    const std::vector<ShownRow> rows =
        Open(dialog, setup,
             {[&] { dialog.SelectById(kMeasParamFrequency); }, Key(VK_RETURN),
              [&] {
                for (const CString& text : ChoiceTexts(dialog)) offered.emplace_back(text.GetString());
                if (c.id == 24) Shot("setup-fixed-frequency-cpm-choices");
              },
              Key(VK_ESCAPE)},
             false, true, false, c.id == 24 ? "setup-fixed-frequency-cpm" : "");
    const ShownRow* frequency = Find(rows, kMeasParamFrequency);
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(std::wstring(frequency->label.GetString()), std::wstring(L"Frequency[") + c.text + L"]");
    // The setup holds 50 Hz in each pass; only the display is converted, so RPM and CPM show 50 *
    // 60 = 3000 while Hz and CPS show 50.
    EXPECT_EQ(std::wstring(frequency->value.GetString()), Whole(50 * c.perHz));
    // The recent frequencies are stored oldest first and offered newest first: 10 and 20 Hz appear
    // in CPM as 1200, then 600.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"Speed", Whole(20 * c.perHz), Whole(10 * c.perHz), L"user"}));
  }
  instrument.phaseShiftFrequencies = saved;
}

TEST_F(GraphDialogTest, TheUnitRowOffersTheUnitsOfTheConfiguredSystem) {
  const struct {
    std::int32_t unitsType;
    bool metric;
    bool imperial;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  const std::int32_t saved = GetInstrumentGlobals().unitsType;
  // An accelerometer on the measured channel: every vibration unit is allowed.
  const AcSensor savedSensor = *GetInstrument().GetAcSensor(0);
  AcSensor accelerometer;
  accelerometer.unit = m7100::kUnitGAcc;
  GetInstrument().SetAcSensor(0, &accelerometer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitsType);
    // Set before the dialog is opened, so that the choices are made for this system; 0 offers
    // metric units, 1 imperial ones and 2 both.
    GetInstrumentGlobals().unitsType = c.unitsType;
    MeasurementSetup setup = SetupOf(kMeasSpectrum);
    *setup.definition.GetChannelPtr() = 0;
    *setup.definition.GetHighFrequencyPtr() = 6400.0f;
    CGraphDialog dialog;
    std::vector<CString> units;
    Open(dialog, setup,
         {[&] { dialog.SelectById(kMeasParamUnit); }, Key(VK_RETURN), [&] { units = ChoiceTexts(dialog); },
          Key(VK_ESCAPE)});
    auto offered = [&](const wchar_t* unit) { return std::find(units.begin(), units.end(), CString(unit)) != units.end(); };
    EXPECT_EQ(offered(L"mm/s"), c.metric);
    EXPECT_EQ(offered(L"m/s²"), c.metric);
    EXPECT_EQ(offered(L"ips"), c.imperial);
    EXPECT_EQ(offered(L"mil"), c.imperial);
    EXPECT_TRUE(offered(L"g"));  // of both systems
  }
  GetInstrumentGlobals().unitsType = saved;
  GetInstrument().SetAcSensor(0, &savedSensor);
}

TEST_F(GraphDialogTest, TheAllChannelsAnswerIsHandedBackOnlyWhereItWasOffered) {
  for (bool allowed : {true, false}) {
    MeasurementSetup setup = SetupOf(kMeasSpectrum);
    *setup.definition.GetHighFrequencyPtr() = 6400.0f;  // a setup the limits accept
    CGraphDialog dialog;
    dialog.SetMeasurementSetup(setup, &g_MeasDefLimits, false, allowed, false, true);
    std::vector<Step> steps;
    // The row is there to be picked only when the caller allows it; otherwise the dialog is saved
    // without a change.
    if (allowed) steps = {[&] { dialog.SelectById(CGraphDialog::kAllChannelsRow); }, Key(VK_RETURN), Pick(dialog, L"yes")};
    steps.push_back(Key(VK_LEFT));
    ASSERT_TRUE(Run(dialog, steps));
    MeasurementSetup out;
    // Neither 0 nor 1, so the check below shows that GetMeasurementSetup writes the byte in both
    // cases, also where the question was not offered.
    BYTE all = 7;
    dialog.GetMeasurementSetup(out, &all);
    EXPECT_EQ(all, allowed ? 1 : 0);
  }
}

TEST_F(GraphDialogTest, ChoicesDependOnTheSetup) {
  // "none" of the sampling frequency needs an upper band frequency.
  for (float fmax : {0.0f, 1000.0f}) {
    MeasurementSetup setup = SetupOf(kMeasTime);
    *setup.definition.GetHighFrequencyPtr() = fmax;
    CGraphDialog dialog;
    std::vector<std::pair<CString, bool>> choices;
    Open(dialog, setup, {[&] { dialog.SelectById(kMeasParamSamplingFrequency); }, Key(VK_RETURN),
                         [&] { choices = Choices(dialog); }, Key(VK_ESCAPE)});
    // Both passes expect 13 choices: "none" stays in the list without an upper frequency and only
    // its flag changes.
    ASSERT_EQ(choices.size(), 13u);
    EXPECT_EQ(choices.back().first, CString(L"none"));
    EXPECT_EQ(choices.back().second, fmax != 0.0f);
  }
  // Exponential averaging belongs to the octave lists; elsewhere it is reset on opening.
  for (bool octaveOnly : {false, true}) {
    // Averaging mode 2 is the exponential one, as the value of the row shows in the pass for
    // octave lists.
    MeasurementSetup setup = SetupOf(kMeasOctave);
    *setup.definition.GetAveragingModePtr() = 2;
    CGraphDialog dialog;
    std::vector<CString> modes;
    std::vector<CString> types;
    const std::vector<ShownRow> rows =
        Open(dialog, setup,
             {[&] { dialog.SelectById(kMeasParamAveragingType); }, Key(VK_RETURN), [&] { modes = ChoiceTexts(dialog); },
              Key(VK_ESCAPE), [&] { dialog.SelectById(kMeasParamType); }, Key(VK_RETURN),
              [&] { types = ChoiceTexts(dialog); }, Key(VK_ESCAPE)},
             false, true, octaveOnly);
    EXPECT_EQ(modes.size(), octaveOnly ? 3u : 2u);
    // The same flag also narrows the types: 3 can be chosen from an octave list, 26 elsewhere.
    EXPECT_EQ(types.size(), octaveOnly ? 3u : 26u);
    ASSERT_NE(Find(rows, kMeasParamAveragingType), nullptr);
    // These rows were taken when the dialog opened, before any step, so the reset to "linear" does
    // not wait for an edit.
    EXPECT_EQ(Find(rows, kMeasParamAveragingType)->value, CString(octaveOnly ? L"exponential" : L"linear"));
  }
}

TEST_F(GraphDialogTest, ATypeChangeBringsTheNewTypesRows) {
  CGraphDialog dialog;
  std::vector<UINT> after;
  // No row is selected first: the type row is the current one when the dialog opens, so Return
  // opens its choices.
  Open(dialog, SetupOf(kMeasStat),
       {Key(VK_RETURN), Pick(dialog, L"spectrum"), [&] { after = RowIds(dialog); }});
  EXPECT_EQ(Result(dialog).definition.type, kMeasSpectrum);
  EXPECT_NE(std::find(after.begin(), after.end(), kMeasParamLines), after.end());
}

// A new measurement starts from the default setup (a stat of 10 to 1000 Hz); a spectrum
// chosen in the dialog carries that band, which no spectrum list holds, and is put right
// to the spectrum's own default band at once: the next change is taken without a box.
TEST_F(GraphDialogTest, ASpectrumChosenForANewMeasurementTakesTheNextChange) {
  CGraphDialog dialog;
  std::vector<ShownBox> boxes;
  // A box, were one shown, is recorded and closed.
  const Step closeAnyBox = [&] {
    if (auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus())) {
      boxes.push_back({box->CaptionLabel().GetStoredText(), box->TextLabel().GetStoredText()});
      ui.PostKey(VK_RETURN);
    }
  };
  // Uses a default MeasurementSetup and not SetupOf, because the band to be put right is the one a
  // new measurement brings along.
  Open(dialog, MeasurementSetup(),
       {Key(VK_RETURN), Pick(dialog, L"spectrum"), [&] { dialog.SelectById(kMeasParamLines); }, Key(VK_RETURN),
        Pick(dialog, L"800"), closeAnyBox});
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : pm::WideToUtf8(boxes[0].text.GetString()));
  const MeasDef def = Result(dialog).definition;
  EXPECT_EQ(def.type, kMeasSpectrum);
  ASSERT_NE(def.GetHighFrequencyPtrConst(), nullptr);
  // The 1600 Hz are the spectrum's own upper limit in place of the 1000 Hz carried over, and the
  // 800 lines picked afterwards are accepted with it.
  EXPECT_EQ(*def.GetHighFrequencyPtrConst(), 1600.0f);
  EXPECT_EQ(*def.GetLinesPtrConst(), 800);
}

TEST_F(GraphDialogTest, AnEnumerationOutOfRangeReadsAsUnknown) {
  MeasurementSetup setup = SetupOf(kMeasSpectrum);
  *setup.definition.GetWindowKindPtr() = 77;  // from a damaged project
  CGraphDialog dialog;
  // Opened view-only, so that the damaged value is just displayed and Open leaves with Escape. A
  // number without a matching text must give a placeholder and not be used as an index.
  const std::vector<ShownRow> rows = Open(dialog, setup, {}, true);
  ASSERT_NE(Find(rows, kMeasParamWindow), nullptr);
  EXPECT_EQ(Find(rows, kMeasParamWindow)->value, CString(L"???"));
}

}  // namespace
}  // namespace pm::test
