// The wideband graph: the value tile with deviations from the references, the overload
// text, the ordinate of each measurement type, the reference level line, the alarm-zone
// colour of trend points, and the statistics box of the stored records.

#include <gtest/gtest.h>

#include <cmath>

#include "../buffers/FakeItemOwnerProject.h"
#include "TrendScene.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/JsonText.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/units/Unit.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "settings/params/AlarmLevels.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace pm::test {
namespace {

// Compares what the wideband graph shows with expected texts, levels and pixel colours. The first
// test calls the deviation formatter alone; the others prepare a static-value buffer, feed it live
// or store records to browse, and then place a graph and query it. References, limits and options
// are set before the graph is placed, and a later change takes a Rebuild. DBL_MAX, named here,
// stands for a missing value both as input to the formatter and in a stored record.
constexpr double kNo = DBL_MAX;

TEST(TrendsDeviations, PercentDeviationsFromBothReferences) {
  struct Case {
    double value, rBase, lBase;
    const wchar_t* text;
  };
  // L comes before R, and each percentage is relative to its own base: 105 is 5% above 100, and
  // against 119.3 it is -14.3 / 119.3, about -12%. A missing or NaN base drops its entry, whereas
  // a missing value or a base of 0 keeps the entry and shows a dash.
  const Case cases[] = {
      {105.0, 100.0, kNo, L" [R+5%]"},
      {105.0, 119.3, 100.0, L" [L+5%, R-12%]"},
      {95.0, kNo, 100.0, L" [L-5%]"},
      {105.0, 0.0, 100.0, L" [L+5%, R-%]"},  // an R base of 0 has no deviation
      {105.0, kNo, kNo, L""},
      {105.0, std::nan(""), kNo, L""},
      {kNo, 100.0, kNo, L" [R-%]"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPercentDeviations(c.value, c.rBase, c.lBase), CString(c.text)) << c.value;
}

class TrendsWideband : public TrendScene {
 protected:
  // The cast is unchecked, so use it only with measurement types whose values are kept in a static
  // buffer, as those in the tests below are.
  m7100::DataBufferStatic& Static(m7100::DataBuffer& b) { return static_cast<m7100::DataBufferStatic&>(b); }
};

TEST_P(TrendsWideband, TheValueTileShowsTheDeviationFromTheReference) {
  auto buffer = MakeBuffer(kMeasStat);
  WriteReference(*buffer, 2.0, 1);
  Feed(*buffer, 0, [&] { Static(*buffer).SetValue(2.1); });
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  // The trend word has not been set, so the graph shows the tile.
  ASSERT_FALSE(graph.IsTrendShown());
  EXPECT_EQ(graph.GetDeviationText(), CString(L" [R+5%]"));
  // The expected text is built with the program's own formatter, so this checks which value and
  // unit are shown, not how many digits.
  EXPECT_EQ(graph.GetValueText(), JoinWithSpace(FormatValueDefault(2.1), graph.GetOrdinateUnitText()));
  EXPECT_EQ(graph.GetOrdinateUnitText(), CString(L"mm/s"));
  ASSERT_EQ(graph.GetValueTable().GetRowCount(), 1);
  Shot(graph, "wideband-tile");

  // An overloaded channel shows no number and no deviation.
  Feed(*buffer, 1, [&] { Static(*buffer).SetValue(2.1); }, m7100::OverloadBit(0));
  graph.Rebuild();
  EXPECT_EQ(graph.GetValueText(), CString(L"- mm/s"));
  EXPECT_EQ(graph.GetDeviationText(), CString(L""));
}

TEST_P(TrendsWideband, TheMeasurementTypeChoosesTheOrdinate) {
  struct Case {
    MeasType type;
    std::uint32_t axisKind;
    int scaleKind;
    bool valueScale;
  };
  // The second column is what the settings ask for, the third what the ordinate must use. Speed
  // asks for 2 and DC for 1, yet both get 0, because types without a value scale do not follow the
  // setting.
  const Case cases[] = {
      {kMeasStat, 2, 2, true},
      {kMeasSpeed, 2, 0, false},
      {kMeasDc, 1, 0, false},
      {kMeasSoundLevel, 2, 2, true},
  };
  std::uint32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto buffer = MakeBuffer(c.type, nullptr, ++id);
    ASSERT_NE(buffer, nullptr);
    buffer->GetItem().node.measurement.evalSettings.words6and7[1] = c.axisKind;
    Feed(*buffer, 0, [&] { Static(*buffer).SetValue(3.0); });
    CGraphStaticWideband graph;
    PlaceGraph(graph, buffer.get());
    EXPECT_EQ(graph.HasValueScale(), c.valueScale);
    EXPECT_EQ(graph.GetPane().GetOrdinate()->GetScaleKind(), c.scaleKind);
    if (!c.valueScale) {
      EXPECT_EQ(graph.GetPane().GetOrdinate()->GetScale(), 1.0);
      EXPECT_EQ(graph.GetPane().GetOrdinate()->GetDynamicRange(), 100.0);
    }
    graph.DestroyWindow();
  }
}

// An overall value is measured in its detection: the tile shows it as stored, a true peak
// or peak-to-peak is not scaled again as if it were RMS (the CSV export gives the same).
TEST_P(TrendsWideband, AnOverallValueIsShownAsMeasuredWhateverItsDetection) {
  std::uint32_t id = 40;
  for (std::uint32_t detection = 0; detection <= 7; ++detection) {
    SCOPED_TRACE(detection);
    auto buffer = MakeBuffer(kMeasStat, [&](MeasDef& d) { ASSERT_TRUE(d.SetDetectionType(&detection)); }, ++id);
    Feed(*buffer, 0, [&] { Static(*buffer).SetValue(2.5); });
    CGraphStaticWideband graph;
    PlaceGraph(graph, buffer.get());
    // A scale of 1 means that the stored number reaches the ordinate without a conversion factor.
    EXPECT_EQ(graph.GetPane().GetOrdinate()->GetScale(), 1.0);
    EXPECT_EQ(graph.GetValueText(), JoinWithSpace(FormatValueDefault(2.5), graph.GetOrdinateUnitText()));
    graph.DestroyWindow();
  }
}

TEST_P(TrendsWideband, AReferenceInDecibelsDrawsItsLineAtTheLinearLevel) {
  auto buffer = MakeBuffer(kMeasSoundLevel);
  KeepLiveTrend(*buffer);
  buffer->GetItem().node.measurement.evalSettings.words10to15[1] = 1;
  // The last argument 0 stores the reference in decibels: 20 dB is 10^(20/20), a factor of 10 on
  // the unit's decibel reference, which is the level expected below.
  WriteReference(*buffer, 20.0, 0);
  for (int s = 0; s < 5; ++s) Feed(*buffer, s, [&] { Static(*buffer).SetValue(1e-5 * (s + 1)); });
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsTrendShown());
  const double dbReference = m7100::kUnitPascal.GetDbReference();
  EXPECT_NEAR(graph.GetReferenceLevel(), 10.0 * dbReference, 1e-12);
  // The ordinate's data reaches the reference level, so its line is in view.
  EXPECT_GE(graph.GetPane().GetOrdinate()->GetFullMax(), graph.GetReferenceLevel());

  // Stored linearly, the same number is the level itself.
  auto linear = MakeBuffer(kMeasSoundLevel, nullptr, 9);
  WriteReference(*linear, 20.0, 1);
  Feed(*linear, 0, [&] { Static(*linear).SetValue(1.0); });
  CGraphStaticWideband other;
  PlaceGraph(other, linear.get());
  EXPECT_EQ(other.GetReferenceLevel(), 20.0);
}

TEST_P(TrendsWideband, TrendPointsTakeTheColourOfTheirAlarmZone) {
  FakeItemOwnerProject project;
  // The limits 2 and 5 make three zones with one alarm id each: 1.0 lies below both, 3.0 between
  // them and 7.0 above.
  project.limits[7] = ParseJson(R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2, 3]})");
  project.alarmLevels = m7100::Ex::MakeDefaultAlarmLevels();
  auto buffer = MakeBuffer(kMeasStat);
  buffer->SetProject(&project);
  const std::vector<double> values = {1.0, 3.0, 7.0, 1.5};
  for (std::size_t i = 0; i < values.size(); ++i) Store(*buffer, 60.0 * i, [&] { Static(*buffer).SetValue(values[i]); });
  BrowseRecords(*buffer, 0, 180, 180);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  Shot(graph, "wideband-zones");
  struct Case {
    int index;
    // A COLORREF holds blue, green and red from the high byte to the low one, so 0x00F0FF is full
    // red with strong green, a yellow.
    COLORREF colour;
  };
  // The default levels: ok green, warning yellow, alert orange.
  for (const Case& c : {Case{0, 0x009900}, Case{1, 0x00F0FF}, Case{2, 0x0099FF}}) {
    POINT p;
    // The time is given in seconds from the start of the range and the records are 60 apart, so
    // index 2 is looked up at 120 with its value 7.0.
    ASSERT_TRUE(graph.GetPane().MapPoint(60.0 * c.index, values[static_cast<std::size_t>(c.index)], p));
    EXPECT_EQ(PixelOf(graph, p.x, p.y), c.colour) << c.index;
  }
  // The project is a local object that the buffer was given by pointer, so it is detached before
  // both go out of scope.
  buffer->SetProject(nullptr);
}

TEST_P(TrendsWideband, StatisticsOfTheStoredRecordsOverTheDefinedValues) {
  auto buffer = MakeBuffer(kMeasStat);
  // Switches the statistics box on; it is set back to 0 at the end to see the box go.
  buffer->GetItem().node.measurement.evalSettings.bytes6and7[1] = 1;
  std::vector<double> values;
  for (int i = 0; i < 10; ++i) values.push_back(0.70 + 0.002 * i);
  double sum = 0.0;
  for (double v : values) sum += v;
  const double mean = sum / 10;
  // Eleven records carry ten values: record 4 has none, and the later ones take the value one
  // index lower, so record 10 gets values[9].
  for (int i = 0; i < 11; ++i) {
    // One record without a value among them: it counts nowhere.
    const double v = i == 4 ? kNo : values[static_cast<std::size_t>(i < 4 ? i : i - 1)];
    Store(*buffer, 60.0 * i, [&] { Static(*buffer).SetValue(v); });
  }
  BrowseRecords(*buffer, 0, 600, 300);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  const GraphLabelBox& box = graph.GetStatistics();
  ASSERT_EQ(box.GetUsedRows(), 6);
  EXPECT_EQ(box.GetCell(0, 0), CString(L"n"));
  EXPECT_EQ(box.GetCell(0, 1), CString(L"10"));
  EXPECT_EQ(box.GetCell(1, 1), FormatGraphValue(mean));
  EXPECT_EQ(box.GetCell(3, 1), FormatGraphValue(values.back()));
  EXPECT_EQ(box.GetCell(4, 1), FormatGraphValue(values.front()));
  // The third column relates a row to the mean: the maximum 0.718 over the mean 0.709 is about
  // 101.3%.
  EXPECT_EQ(box.GetCell(3, 2), FormatGraphValue(values.back() / mean * 100.0) + L"%");
  EXPECT_EQ(box.GetCell(2, 0), CString(L"\u03C3"));
  Shot(graph, "wideband-statistics");

  // Live there is no box; with the option off neither.
  buffer->GetItem().node.measurement.evalSettings.bytes6and7[1] = 0;
  graph.Rebuild();
  EXPECT_EQ(graph.GetStatistics().GetUsedRows(), 0);
}

TEST_P(TrendsWideband, AZeroMeanLeavesThePercentagesOpen) {
  auto buffer = MakeBuffer(kMeasDc);
  buffer->GetItem().node.measurement.evalSettings.bytes6and7[1] = 1;
  // These values add up to exactly 0, so a percentage of the mean would divide by zero; rows 3 to
  // 5 must show a dash instead.
  const double values[] = {-1.0, 1.0, -2.0, 2.0};
  for (int i = 0; i < 4; ++i) Store(*buffer, 60.0 * i, [&] { Static(*buffer).SetValue(values[i]); });
  BrowseRecords(*buffer, 0, 180, 180);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  const GraphLabelBox& box = graph.GetStatistics();
  ASSERT_EQ(box.GetUsedRows(), 6);
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(box.GetCell(row, 2), CString(L"-")) << row;
  // The last row is the distance from minimum to maximum, 2 - (-2) = 4, which needs no mean and so
  // keeps its number.
  EXPECT_EQ(box.GetCell(5, 1), FormatGraphValue(4.0));
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsWideband, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
