// The graph properties: rows by measurement type and mode, the coupled choices, typed scales,
// cursors and table positions read back from the list after a run with keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "buffers/DataBuffer.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "controls/ParamDialogScene.h"
#include "graphs/axes/Axe.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "settings/InstrumentGlobals.h"
#include "texts/UnitTexts.h"

namespace pm::test {
namespace {

using G = GraphPropertiesDlg;

// The inner type is applied only for densities and min/max measurements; the other types ignore
// it. The finished definition is used twice: its types choose the buffer class in the factory,
// then the whole definition is copied into the buffer, where the cases read units from it.
std::unique_ptr<m7100::DataBuffer> BufferOf(MeasType type, MeasType inner = kMeasStat) {
  MeasDef def;
  def.SetType(type);
  if (type == kMeasDensity || type == kMeasMinMax) def.SetType(inner, {}, false);
  auto buffer = m7100::CreateDataBuffer(def.type, def.innerType, def);
  buffer->GetMeasDef() = def;
  return buffer;
}

// Returns a reference into the buffer's own item, so a case sets its starting values here before
// it calls Fill. Results are read from dialog.GetSettings(), not from here.
MeasEvalSettings& EvalOf(m7100::DataBuffer& buffer) { return buffer.GetItem().node.measurement.evalSettings; }

class GraphPropertiesDlgTest : public ParamDialogScene {
 protected:
  // The graph's inputs that the cases change; the rest are fixed.
  struct Graph {
    // The defaults describe a stored record with a measured curve, outside a run-up, and no axes
    // or bands. A case that needs a live graph has to clear recordMode.
    bool recordMode = true;
    bool measuredCurve = true;
    bool runUp = false;
    const Axe* signalAxis = nullptr;
    const Axe* timeAxis = nullptr;
    const std::vector<double>* bands = nullptr;
    int cursor = 10;
  };
  // Hands over a first cursor at graph.cursor on indices 0 to 100 with width 2, and a second
  // cursor at the same index on 0 to 50. Both cursors go in as pointers into graph. Many cases
  // pass a temporary Graph(), so those pointers are valid only until this call returns.
  void Fill(G& dialog, m7100::DataBuffer& buffer, const Graph& graph) {
    dialog.SetGraph(&buffer, true, &graph.cursor, 0, 100, 2, 100, L"Hz", graph.signalAxis, graph.bands, nullptr,
                    &graph.cursor, 0, 50, L"s", graph.timeAxis, graph.recordMode, graph.measuredCurve, graph.runUp);
  }
  // Runs the dialog with the steps and returns the rows as they stood before the first of them. A
  // case that wants the list after a key has to read it in a step of its own. An empty shot name
  // takes no screenshot.
  std::vector<ShownRow> Open(G& dialog, std::vector<Step> steps = {}, const std::string& shot = "") {
    std::vector<ShownRow> rows;
    // The added step writes to the local rows by reference, which works because Run finishes
    // before this method returns. It goes in front so that no key has changed the list yet.
    steps.insert(steps.begin(), [&] {
      rows = Rows(dialog);
      if (!shot.empty()) Shot(shot);
    });
    // Left is the last key of each run, after the case's own steps, and Run has to answer true for
    // it.
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    return rows;
  }
  // Builds the steps but runs nothing; the row is selected only when Open plays them, so the
  // dialog must still exist then. Pass viaUser for rows that open a list of choices, where "user"
  // has to be picked before text can be typed. Rows such as the cursor take the text directly.
  std::vector<Step> TypeInto(G& dialog, UINT row, const std::wstring& text, bool viaUser) {
    std::vector<Step> steps = {[&dialog, row] { dialog.SelectById(row); }, Key(VK_RETURN)};
    if (viaUser) steps.push_back(Pick(dialog, L"user"));
    for (const Step& s : Type(text)) steps.push_back(s);
    return steps;
  }
  static std::vector<UINT> Ids(const std::vector<ShownRow>& rows) {
    std::vector<UINT> ids;
    for (const ShownRow& r : rows) ids.push_back(r.id);
    return ids;
  }
};

TEST_F(GraphPropertiesDlgTest, ADensityShowsItsScalesAndKeepsANegativeEndOnlyForDc) {
  // The same keys run for both inner types: -5 stays -5.0 for kMeasDc, while kMeasStat stores its
  // magnitude, 5.0.
  for (MeasType inner : {kMeasStat, kMeasDc}) {
    SCOPED_TRACE(inner);
    auto buffer = BufferOf(kMeasDensity, inner);
    G dialog;
    Fill(dialog, *buffer, Graph());
    const std::vector<ShownRow> rows =
        Open(dialog, TypeInto(dialog, G::kXMin, L"-5", true), inner == kMeasDc ? "properties-density" : "");
    EXPECT_EQ(Ids(rows), (std::vector<UINT>{158, 190, 191}));
    // Mode 2 is the typed value; the pick of "user" together with the number leads to it.
    EXPECT_EQ(dialog.GetSettings().GetXMinMode(), 2u);
    EXPECT_EQ(dialog.GetSettings().GetXMin(), inner == kMeasDc ? -5.0 : 5.0);
  }
}

TEST_F(GraphPropertiesDlgTest, TypedScalesOfZeroMeanMaxAndTextWithoutANumberIsRefused) {
  auto buffer = BufferOf(kMeasStat);
  // Starts from a typed scale of 4.0, so the mode 0 expected at the end can only come from the
  // keys.
  EvalOf(*buffer).SetScaleMode(2);
  EvalOf(*buffer).SetUserScale(4.0);
  G dialog;
  Fill(dialog, *buffer, Graph());
  std::vector<ShownBox> boxes;
  // The order matters: "abc" raises a message box, which CloseBox records and closes, and only
  // then can the keys of the second entry reach the list. The single recorded box shows that "0"
  // was accepted without a message.
  Open(dialog, Steps({TypeInto(dialog, G::kScale, L"abc", true), CloseBox(boxes), TypeInto(dialog, G::kScale, L"0", true)}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.Find(L"invalid value"), -1);
  EXPECT_EQ(dialog.GetSettings().GetScaleMode(), 0u);  // typed 0: "max", though a value never offers it
}

TEST_F(GraphPropertiesDlgTest, AValueTypeNeverOffersMaxAndMaxBecomesAuto) {
  auto buffer = BufferOf(kMeasStat);
  // Scale modes in these cases are 0 for max, 1 for auto and 2 for user. Max is stored here
  // although a value type does not offer it.
  EvalOf(*buffer).SetScaleMode(0);
  G dialog;
  Graph graph;
  graph.measuredCurve = false;
  Fill(dialog, *buffer, graph);
  std::vector<CString> choices;
  // Escape leaves the choices without picking one, so the mode 1 checked below comes from the
  // dialog itself and not from a key.
  Open(dialog, {[&] { dialog.SelectById(G::kScale); }, Key(VK_RETURN), [&] { choices = ChoiceTexts(dialog); },
                Key(VK_ESCAPE)});
  EXPECT_EQ(choices, (std::vector<CString>{L"auto", L"user"}));
  EXPECT_EQ(dialog.GetSettings().GetScaleMode(), 1u);
}

TEST_F(GraphPropertiesDlgTest, InDecibelsATypedZeroStoresTheUnitsReference) {
  auto buffer = BufferOf(kMeasStat);
  // Axis kind 2 is the decibel axis. On it a typed 0 is a real level, the reference itself (a
  // ratio of 1), so the scale stays in user mode instead of turning into max as a linear 0 does.
  EvalOf(*buffer).SetAxisKindY(2);
  G dialog;
  Fill(dialog, *buffer, Graph());
  Open(dialog, TypeInto(dialog, G::kScale, L"0", true));
  const m7100::Unit* unit = buffer->GetMeasDef().GetValueUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(dialog.GetSettings().GetScaleMode(), 2u);
  EXPECT_DOUBLE_EQ(dialog.GetSettings().GetUserScale(), unit->GetDbReference());
}

TEST_F(GraphPropertiesDlgTest, AYAxisInDecibelsNamesTheValueUnitsReference) {
  for (MeasType type : {kMeasStat, kMeasOctave, kMeasSoundLevel}) {
    // Axis kind 0 is the counterpart: its row must carry no extra text, while kind 2 shows the
    // ratio to the unit's reference.
    for (std::uint32_t axis : {0u, 2u}) {
      SCOPED_TRACE(testing::Message() << type << " axis " << axis);
      auto buffer = BufferOf(type);
      EvalOf(*buffer).SetAxisKindY(axis);
      const m7100::Unit* unit = buffer->GetMeasDef().GetValueUnit();
      ASSERT_NE(unit, nullptr);
      G dialog;
      Fill(dialog, *buffer, Graph());
      // Fills the list without running the dialog, as no key is needed to read the rows.
      dialog.RefreshList(false);
      const std::vector<ShownRow> rows = Rows(dialog);
      const auto y = std::find_if(rows.begin(), rows.end(), [](const ShownRow& r) { return r.id == G::kAxisY; });
      // Stops the case before the iterator is used if the row is not in the list.
      ASSERT_NE(y, rows.end());
      EXPECT_EQ(y->extra, axis == 2 ? FormatUnitRatio(unit) : CString());
      if (axis == 2) {
        EXPECT_NE(y->extra.Find(L" / "), -1);
      }
    }
  }
  // The last run adds only the screenshot of a decibel axis; its one check is that Open's run
  // succeeds.
  auto buffer = BufferOf(kMeasStat);
  EvalOf(*buffer).SetAxisKindY(2);
  G dialog;
  Fill(dialog, *buffer, Graph());
  Open(dialog, {}, "properties-stat-db");
}

TEST_F(GraphPropertiesDlgTest, TheFrfFormatOfAForceAndResponsePairNamesItsUnits) {
  auto buffer = BufferOf(kMeasFrf);
  // The descriptors are set up first, then channel 0 gets the force in N and channel 1 the
  // response in g. The format names are built from this pair.
  buffer->InitChannelDescriptors();
  AcSensor force;
  force.unit = m7100::kUnitNewton;
  AcSensor response;
  response.unit = m7100::kUnitGAcc;
  ASSERT_TRUE(buffer->SetAcChannelDescriptor(0, force));
  ASSERT_TRUE(buffer->SetAcChannelDescriptor(1, response));
  EvalOf(*buffer).SetFrfFormat(1);
  G dialog;
  Fill(dialog, *buffer, Graph());
  std::vector<CString> choices;
  const std::vector<ShownRow> rows =
      Open(dialog, {[&] { dialog.SelectById(G::kFrfFormat); }, Key(VK_RETURN), [&] { choices = ChoiceTexts(dialog); },
                    Key(VK_ESCAPE)},
           "properties-frf-format");
  const auto format = std::find_if(rows.begin(), rows.end(), [](const ShownRow& r) { return r.id == G::kFrfFormat; });
  ASSERT_NE(format, rows.end());
  // Format 1 takes both units straight from the sensors, g over N. The compliance choice below
  // shows µm instead of g, as it relates a displacement to the force.
  EXPECT_EQ(format->value, L"accelerance [g / N]");
  ASSERT_EQ(choices.size(), 7u);
  EXPECT_EQ(choices[0], L"default");
  EXPECT_EQ(choices[3], L"compliance [\u00B5m / N]");
}

TEST_F(GraphPropertiesDlgTest, ALiveSpectrumInTimeViewShowsTheSecondCursorScaleAndView) {
  auto buffer = BufferOf(kMeasSpectrum);
  // View 1 is the time view, which has only three rows; the pick of "amplitude" below brings in
  // the rows of the spectrum.
  EvalOf(*buffer).SetLiveSpectrumView(1);
  Axe time;
  time.SetScale(0.001);
  time.BuildTransform();
  G dialog;
  Graph graph;
  graph.recordMode = false;
  graph.timeAxis = &time;
  Fill(dialog, *buffer, graph);
  std::vector<UINT> afterAmplitude;
  const std::vector<ShownRow> rows =
      Open(dialog, {[&] { dialog.SelectById(G::kLiveSpectrumView); }, Key(VK_RETURN), Pick(dialog, L"amplitude"),
                    [&] {
                      // Read inside the run, because the rows that Open returns date from before
                      // the pick.
                      afterAmplitude = RowIds(dialog);
                      Shot("properties-spectrum");
                    }},
           "properties-spectrum-time");
  EXPECT_EQ(Ids(rows), (std::vector<UINT>{147, 727, 156}));
  // Only the presence of these ids is checked, so neither their order nor further rows matter
  // here.
  for (UINT id : {146u, 148u, 185u, 183u, 161u, 167u, 170u, 171u, 172u, 169u, 181u}) {
    EXPECT_NE(std::find(afterAmplitude.begin(), afterAmplitude.end(), id), afterAmplitude.end()) << id;
  }
}

TEST_F(GraphPropertiesDlgTest, CoupledChoices) {
  // Synch table on: peaks list off.
  {
    auto buffer = BufferOf(kMeasSpectrum);
    // The peaks list starts switched on, so the 0 expected below proves that the synch table
    // turned it off.
    EvalOf(*buffer).SetPeaksList(1);
    G dialog;
    Fill(dialog, *buffer, Graph());
    Open(dialog, {[&] { dialog.SelectById(G::kSynchTable); }, Key(VK_RETURN), Pick(dialog, L"on")});
    EXPECT_EQ(dialog.GetSettings().GetSynchTable(), 1);
    EXPECT_EQ(dialog.GetSettings().GetPeaksList(), 0);
  }
  // One period mark on: the other four off. The bearing marks need a bearing with fault
  // frequencies on the channel.
  {
    // The card and channel counts are set before the bearing is assigned to channel 0.
    GetInstrument().InitCnt(1, 1);
    GetInstrument().InitChannelsCnt(4, 4);
    Bearing bearing;
    bearing.kind = Bearing::kGeometry;
    bearing.entry.ballCount = 9;
    GetInstrument().SetChannelBearing(0, &bearing);
    auto buffer = BufferOf(kMeasTime);
    // Two marks are on at the start, so the case shows that picking one clears more than a single
    // other mark.
    EvalOf(*buffer).SetSpeedMarks(1);
    EvalOf(*buffer).SetBpfoMarks(1);
    G dialog;
    Fill(dialog, *buffer, Graph());
    // The ids of the five period rows are consecutive, in the order of the getters below. Offset 4
    // is therefore the BPFI row, the last 1 in the expected list.
    Open(dialog, {[&] { dialog.SelectById(G::kSpeedPeriod + 4); }, Key(VK_RETURN), Pick(dialog, L"on")});
    const MeasEvalSettings& s = dialog.GetSettings();
    EXPECT_EQ(std::vector<int>({s.GetSpeedMarks(), s.GetFtfMarks(), s.GetBsf2Marks(), s.GetBpfoMarks(), s.GetBpfiMarks()}),
              (std::vector<int>{0, 0, 0, 0, 1}));
    // The instrument outlives this case, so channel 0 gets a default bearing back for the cases
    // that follow.
    bearing.SetDefault();
    GetInstrument().SetChannelBearing(0, &bearing);
  }
  // KLOX has no delta cursor: a stored one reads as periodic.
  {
    auto buffer = BufferOf(kMeasKlox);
    EvalOf(*buffer).SetTimeCursorKind(2);
    G dialog;
    Fill(dialog, *buffer, Graph());
    std::vector<CString> kinds;
    Open(dialog, {[&] { dialog.SelectById(G::kCursorKind); }, Key(VK_RETURN), [&] { kinds = ChoiceTexts(dialog); },
                  Key(VK_ESCAPE)});
    EXPECT_EQ(dialog.GetSettings().GetTimeCursorKind(), 1u);
    EXPECT_EQ(kinds.size(), 2u);
  }
}

TEST_F(GraphPropertiesDlgTest, TheGraphUnitRowOffersTheUnitsOfTheConfiguredSystem) {
  const struct {
    std::int32_t unitsType;
    bool metric;
    bool imperial;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  // The units type is global and is put back at the end. The checks in the loop are EXPECTs, which
  // do not leave the function, so a failed one still reaches that line.
  const std::int32_t saved = GetInstrumentGlobals().unitsType;
  auto buffer = BufferOf(kMeasSpectrum);
  *buffer->GetMeasDef().GetUnit() = m7100::kUnitMmPerS;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitsType);
    GetInstrumentGlobals().unitsType = c.unitsType;
    G dialog;
    Fill(dialog, *buffer, Graph());
    std::vector<CString> units;
    Open(dialog, {[&] { dialog.SelectById(G::kGraphUnit); }, Key(VK_RETURN), [&] { units = ChoiceTexts(dialog); },
                  Key(VK_ESCAPE)});
    // The measurement is in mm/s, yet displacement units are looked for too: µm on the metric side
    // and mil on the imperial side. Type 2 offers both systems.
    auto offered = [&](const wchar_t* unit) { return std::find(units.begin(), units.end(), CString(unit)) != units.end(); };
    EXPECT_TRUE(offered(L"same as meas"));
    EXPECT_EQ(offered(L"mm/s"), c.metric);
    EXPECT_EQ(offered(L"\u00B5m"), c.metric);
    EXPECT_EQ(offered(L"ips"), c.imperial);
    EXPECT_EQ(offered(L"mil"), c.imperial);
  }
  GetInstrumentGlobals().unitsType = saved;
}

TEST_F(GraphPropertiesDlgTest, ATypedFrequencyPicksTheNearerBandTheLowerOnATie) {
  const std::vector<double> bands = {100.0, 200.0, 400.0, 800.0};
  struct Case {
    const wchar_t* typed;
    int index;
  };
  // Distance is measured in Hz, not as a ratio: 150 lies 50 from both 100 and 200 and takes the
  // lower band, though as a ratio it is closer to 200. 160 is 60 from 100 and 40 from 200, so it
  // gives index 1. Values outside the bands end at the first or last one.
  for (const Case& c : {Case{L"140", 0}, Case{L"160", 1}, Case{L"150", 0}, Case{L"400", 2}, Case{L"5", 0},
                        Case{L"9000", 3}}) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    auto buffer = BufferOf(kMeasOctave);
    G dialog;
    Graph graph;
    graph.bands = &bands;
    Fill(dialog, *buffer, graph);
    Open(dialog, TypeInto(dialog, G::kCursor, c.typed, false));
    EXPECT_EQ(dialog.GetCursorIndex(), c.index);
  }
}

TEST_F(GraphPropertiesDlgTest, FrfTablePositionsGrowWhenTypedPastTheEndAndOffCutsThem) {
  Axe axis;
  axis.SetScale(2.0);  // 2 Hz per line
  axis.BuildTransform();
  auto buffer = BufferOf(kMeasFrf);
  // Table positions are line indices, not frequencies: at 2 Hz per line, index 4 stands for 8 Hz.
  EvalOf(*buffer).SetTablePositions({4, 8, 12, 16});
  {
    G dialog;
    Graph graph;
    graph.signalAxis = &axis;
    Fill(dialog, *buffer, graph);
    // Row offset 4 is the first one after the four stored positions. 41 Hz / 2 Hz per line = 20.5,
    // which is rounded up to index 21 and appended.
    Open(dialog, TypeInto(dialog, G::kTable + 4, L"41", true), "properties-frf");
    EXPECT_EQ(dialog.GetSettings().GetTablePositions(), (std::vector<std::uint32_t>{4, 8, 12, 16, 21}));
  }
  {
    G dialog;
    Graph graph;
    graph.signalAxis = &axis;
    Fill(dialog, *buffer, graph);
    // Switching offset 2 off drops that position and the one after it, 12 and 16, so the table has
    // no gap.
    Open(dialog, {[&] { dialog.SelectById(G::kTable + 2); }, Key(VK_RETURN), Pick(dialog, L"off")});
    EXPECT_EQ(dialog.GetSettings().GetTablePositions(), (std::vector<std::uint32_t>{4, 8}));
  }
  // A position typed past the data is held at the last index.
  {
    G dialog;
    Graph graph;
    graph.signalAxis = &axis;
    Fill(dialog, *buffer, graph);
    Open(dialog, TypeInto(dialog, G::kTable + 1, L"100000", true));
    EXPECT_EQ(dialog.GetSettings().GetTablePositions()[1], 100u);
  }
}

TEST_F(GraphPropertiesDlgTest, ADeltaCursorIsPulledBackSoItsPartnerStaysOnTheData) {
  auto buffer = BufferOf(kMeasSpectrum);
  // Cursor mode 3 is the delta cursor, whose partner stands one spacing further on. From 99 with
  // spacing 2 the partner would be at 101, past the last index 100, so the cursor moves back to
  // 98.
  EvalOf(*buffer).SetSpectrumCursorMode(3);
  G dialog;
  Graph graph;
  graph.cursor = 99;
  Fill(dialog, *buffer, graph);  // last index 100, spacing 2
  const std::vector<ShownRow> rows = Open(dialog);
  EXPECT_EQ(dialog.GetCursorIndex(), 98);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, G::kSpacing);
  EXPECT_TRUE(rows[1].enabled);
}

TEST_F(GraphPropertiesDlgTest, AScaleIsTypedInTheDetectionAndStoredAsRms) {
  auto buffer = BufferOf(kMeasOrda);
  EvalOf(*buffer).SetDetection(1);  // zero to peak
  G dialog;
  Fill(dialog, *buffer, Graph());
  CString shown;
  // The typed value is the square root of 2 as a peak; divided by that root it is stored as 1.0
  // RMS. The added last step reads the first row while the dialog is still open, and leaves the
  // text empty if there are no rows.
  Open(dialog, Steps({TypeInto(dialog, G::kScale, L"1.4142135623730951", true),
                      {[&] { shown = RowIds(dialog).empty() ? CString() : Rows(dialog)[0].value; }}}));
  EXPECT_EQ(dialog.GetSettings().GetScaleMode(), 2u);
  EXPECT_NEAR(dialog.GetSettings().GetUserScale(), 1.0, 1e-9);
  EXPECT_EQ(shown.Left(4), CString(L"1.41"));  // shown back in the detection
}

TEST_F(GraphPropertiesDlgTest, RowsByTypeAndMode) {
  struct Case {
    MeasType type;
    bool recordMode;
    bool runUp;
    std::vector<UINT> ids;
  };
  // Each entry fixes the order of the rows as well as their presence. The pairs of one type show
  // what the mode changes: a live kMeasOrda loses row 151, and a live kMeasPhaseShift has no rows
  // except in a run-up.
  const Case cases[] = {
      {kMeasTime, true, false, {146, 148, 158, 168, 157, 193, 175, 176, 177, 178, 179}},
      {kMeasOrbit, true, false, {146, 148, 158, 168, 193, 150, 166, 175}},
      {kMeasOrda, true, false, {158, 151, 170, 165}},
      {kMeasOrda, false, false, {158, 170, 165}},
      {kMeasCenterLine, false, false, {180}},
      {kMeasPhaseShift, false, false, {}},
      {kMeasPhaseShift, false, true, {180}},
      {kMeasPhaseShift, true, false, {158, 153}},
      {kMeasStat, true, false, {158, 173, 161}},
      {kMeasStat, false, false, {161}},
      {kMeasDc, false, false, {180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.recordMode ? " record" : " live") << (c.runUp ? " run-up" : ""));
    auto buffer = BufferOf(c.type);
    G dialog;
    Graph graph;
    graph.recordMode = c.recordMode;
    graph.runUp = c.runUp;
    Fill(dialog, *buffer, graph);
    // Built without running: a list of one row would open its choices at once.
    dialog.RefreshList(false);
    EXPECT_EQ(RowIds(dialog), c.ids);
  }
}

TEST_F(GraphPropertiesDlgTest, WithoutABufferTheDialogStillOpens) {
  G dialog;
  dialog.SetGraph(nullptr, false, nullptr, 0, 0, -3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                  nullptr, true, true, false);
  Open(dialog);
  // The width went in as -3 and comes back as 0; the missing cursor pointer reads as index 0.
  EXPECT_EQ(dialog.GetCursorWidth(), 0);
  EXPECT_EQ(dialog.GetCursorIndex(), 0);
}

}  // namespace
}  // namespace pm::test
