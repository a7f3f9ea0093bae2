// The motor-current board: condition messages by byte, the table with its guarded slip,
// single-phase measurements without phasors, the message box dropped below its height,
// and bad results drawn as "-".

#include <bit>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <limits>

#include "../engine/SpecialRig.h"
#include "LiveScene.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "engine/DataProcessorMca.h"
#include "graphs/tiles/CGraphMca.h"
#include "settings/texts/TextsModules.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::LiveScene;

// Checks the motor-current board on records packed by hand and on one from the MCSA processor.
// Make builds the buffer for one or three phases, Feed packs a Result into the buffer's floats and
// publishes it, and Show creates, places and rebuilds the graph, in that order. A record fed later
// reaches a graph already shown through another Rebuild. The header row metric is a global that is
// fixed for each test and restored afterwards, since the layout checks depend on the heights.
class LiveMca : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    savedRow_ = GraphMetrics[14];
    GraphMetrics[14] = 84;
  }
  void TearDown() override {
    GraphMetrics[14] = savedRow_;
    LiveScene::TearDown();
  }
  void Make(bool threePhase) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 32;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(kMeasMcsa);
    *def.GetMcsaThreePhasePtr() = threePhase ? 1 : 0;
    // The phase flag is already in the definition at this point, as the buffer is built from the
    // item.
    holder = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(holder, nullptr);
    mca = dynamic_cast<m7100::DataBufferMca*>(holder.get());
    ASSERT_NE(mca, nullptr);
  }
  // A readable record that Feed packs into fourteen floats; the bad-result cases fill it by
  // position. With the defaults the stator is in warning at 90 and the eccentricity in danger at
  // 180, while 20 and 40 stay quiet.
  struct Result {
    BYTE conditions[4] = {20, 90, 180, 40};  // rotor, stator, eccentricity, power quality
    float currents[3] = {4.1f, 4.0f, 4.2f};
    float angles[3] = {120.5f, 119.0f, 120.5f};
    float distortions[3] = {0.021f, 0.034f, 0.018f};
    float lineFrequency = 50.0f;
    float synchronous = 25.0f;
    float rotor = 24.4f;
    float slip = 0.6f;
  };
  void Feed(const Result& r) {
    mca->Lock();
    auto& v = mca->GetResults();
    // Rotor goes into the lowest byte and power quality into the highest: 20, 90, 180 and 40 give
    // 0x28B45A14. The cast keeps the top byte unsigned when it is 128 or more.
    const std::uint32_t bytes = r.conditions[0] | r.conditions[1] << 8 | r.conditions[2] << 16 |
                                static_cast<std::uint32_t>(r.conditions[3]) << 24;
    // Only the bits count in this slot. As a number it means nothing, and four bytes of 255 even
    // make a NaN.
    v[0] = std::bit_cast<float>(bytes);
    for (std::size_t i = 0; i < 3; ++i) {
      // Currents fill slots 1 to 3, angles 4 to 6 and distortions 7 to 9, with the single values
      // from 10 on.
      v[1 + i] = r.currents[i];
      v[4 + i] = r.angles[i];
      v[7 + i] = r.distortions[i];
    }
    v[10] = r.lineFrequency;
    v[11] = r.synchronous;
    v[12] = r.rotor;
    v[13] = r.slip;
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    mca->NewData(header, true, false);
    mca->Unlock();
  }
  void Show(CGraphMca& graph, int height = kCanvasHeight) {
    // The ASSERT ends Show but not the test, which then goes on with a graph that has no window.
    ASSERT_TRUE(graph.CreateForBuffer(&host, mca));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, height), 0);
    graph.Rebuild();
    ui.RunUntilIdle();
  }

  std::unique_ptr<m7100::DataBuffer> holder;
  m7100::DataBufferMca* mca = nullptr;

 private:
  int savedRow_ = 0;
};

// Calls the static BuildMessage directly, so no buffer or window is involved. A byte warns from 85
// and means danger from 170, with 169 still a warning. The all-clear needs four evaluated bytes
// and none of the doubting status bits, whereas a warning or danger is given even with zeros
// beside it or with such a bit set. Several messages follow one another in the order of the bytes.
TEST_P(LiveMca, MessagesFollowTheConditionBytes) {
  const TextsMCA& t = g_TextsMCA;
  const CString none;
  struct Case {
    std::array<BYTE, 4> bytes;
    std::uint32_t status;
    CString message;
  } cases[] = {
      {{84, 84, 84, 84}, 0, t.MotorOk},
      {{1, 1, 1, 1}, 0x04 | 0x08 | 0x20, t.MotorOk},  // the sensor supply bits doubt nothing
      // A condition not evaluated reads "undef" on its tile: no verdict.
      {{0, 0, 0, 0}, 0, none},
      {{84, 0, 84, 84}, 0, none},  // one phase: no stator condition
      {{0, 84, 0, 84}, 0x80, none},
      // Evaluated on a line frequency or speed the motor did not have: no verdict either.
      {{84, 84, 84, 84}, 0x4000, none},
      {{84, 84, 84, 84}, 0x800, none},
      {{84, 84, 84, 84}, 0x100, none},
      {{85, 0, 0, 0}, 0, t.RotorWarning},
      {{170, 0, 0, 0}, 0x4000, t.RotorDanger},
      {{169, 0, 0, 0}, 0, t.RotorWarning},
      {{0, 85, 170, 255}, 0, t.StatorWarning + L"\n" + t.EccentricityDanger + L"\n" + t.PowerQualityDanger},
  };
  for (const Case& c : cases) {
    // The bytes are printed as int, since a BYTE would go to the stream as a character.
    EXPECT_EQ(CGraphMca::BuildMessage(c.bytes, c.status), c.message)
        << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes[2]) << " " << int(c.bytes[3]) << " status "
        << c.status;
  }
}

TEST_P(LiveMca, ThreePhaseBoardShowsTableTilesPhasorsAndMessages) {
  Make(true);
  Result r;
  Feed(r);
  CGraphMca graph;
  Show(graph);
  ASSERT_TRUE(graph.ShowsMessages());
  // The two quiet conditions add no line of their own.
  EXPECT_EQ(graph.GetMessage(), g_TextsMCA.StatorWarning + L"\n" + g_TextsMCA.EccentricityDanger);
  EXPECT_TRUE(graph.IsPhasorDrawn());
  EXPECT_EQ(graph.GetPhaseCount(), 3);
  // The lines are supply frequency, synchronous speed, rotor speed, slip, slip in percent and
  // distortion in percent.
  const auto& table = graph.GetTableValues();
  EXPECT_EQ(table[0], CString(L"50.00"));
  // 0.6 of 25 is 2.40 %; the largest distortion 0.034 is 3.40 %.
  EXPECT_EQ(table[4], CString(L"2.40"));
  EXPECT_EQ(table[5], CString(L"3.40"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(graph.GetPhaseTile(i).Item(DisplayValue::kValueItem).text, CString(L"-")) << i;
  }
  EXPECT_EQ(graph.GetHeightClass(), 4);
  EXPECT_FALSE(graph.CanShowProperties());
  // The tiles and the box keep apart.
  const CRect box = graph.GetMessageBox().GetRect();
  for (int i = 0; i < 3; ++i) EXPECT_LE(graph.GetPhaseTile(i).GetRect().bottom, box.top);
  // Checks the order from top to bottom: conditions, phases, and the message box under them.
  EXPECT_LE(graph.GetConditionTile(1).GetRect().bottom, graph.GetPhaseTile(0).GetRect().top);
  Shot(graph, "mca");
}

// Every line of the table has its label, and the widest values a motor gives (a 60 Hz supply:
// 3600 RPM, a distortion of 99 %) stay in their column, clear of label and unit.
TEST_P(LiveMca, TheTableKeepsLabelsValuesAndUnitsApart) {
  Make(true);
  Result r;
  r.lineFrequency = 60.0f;
  r.synchronous = 60.0f;
  r.rotor = 59.1f;
  r.slip = 0.9f;
  // The largest distortion is the one shown, so raising a single phase is enough to get 99.00.
  r.distortions[1] = 0.99f;
  Feed(r);
  CGraphMca graph;
  Show(graph);
  const auto& values = graph.GetTableValues();
  for (int k = 0; k < CGraphMca::kTableLines; ++k) {
    SCOPED_TRACE(k);
    const CString label = CGraphMca::GetTableLabel(k);
    EXPECT_FALSE(label.IsEmpty());
    const CRect labelRect = graph.GetTableLabelRect(k);
    const CRect valueRect = graph.GetTableValueRect(k);
    const CRect unitRect = graph.GetTableUnitRect(k);
    // Each text is measured in the font its column uses, as label and value have different ones.
    EXPECT_LE(GetTextSizeInFont(graph.GetTableFont(), label).cx, labelRect.Width());
    EXPECT_LE(GetTextSizeInFont(graph.GetTableValueFont(), values[static_cast<std::size_t>(k)]).cx,
              valueRect.Width())
        << values[static_cast<std::size_t>(k)].str().size();
    // Label and value may touch, but the value must end before the unit begins.
    EXPECT_LE(labelRect.right, valueRect.left);
    EXPECT_LT(valueRect.right, unitRect.left);
    // RPM stands in for the unit on every line, so the room up to the phasor is checked with the
    // same text throughout.
    EXPECT_LE(unitRect.left + GetTextSizeInFont(graph.GetTableFont(), L"RPM").cx, graph.GetPhasor().GetRect().left);
  }
  EXPECT_EQ(values[5], CString(L"99.00"));
  Shot(graph, "mca-table-wide-values");
}

TEST_P(LiveMca, SinglePhaseHasNoPhasorsAndGreyEmptyPhaseTiles) {
  Make(false);
  // The processor leaves the phases it does not measure without a value: the distortion
  // is the measured phase's; with none measured there is none.
  Result r;
  // FLT_MAX is the mark for no value. It must be passed over when the largest distortion is
  // sought, or it would win; what remains is 0.021, shown as 2.10.
  r.distortions[1] = r.distortions[2] = FLT_MAX;
  Feed(r);
  CGraphMca graph;
  Show(graph);
  EXPECT_EQ(graph.GetTableValues()[5], CString(L"2.10"));
  r.distortions[0] = FLT_MAX;
  Feed(r);
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_EQ(graph.GetTableValues()[5], CString(L"-"));
  // All three phases carry values again, yet the last two tiles must stay grey with a dash. The
  // phase count of the measurement decides, not the numbers in the record.
  Feed(Result{});
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_EQ(graph.GetPhaseCount(), 1);
  EXPECT_FALSE(graph.IsPhasorDrawn());
  const COLORREF grey = GetTheme().Colour(12);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(graph.GetPhaseTile(i).GetTextColour(), grey) << i;
    EXPECT_EQ(graph.GetPhaseTile(i).Item(DisplayValue::kValueItem).text, CString(L"-")) << i;
  }
  EXPECT_NE(graph.GetPhaseTile(0).GetTextColour(), grey);
  EXPECT_NE(graph.GetPhaseTile(0).Item(DisplayValue::kValueItem).text, CString(L"-"));
  Shot(graph, "mca-single-phase");
}

TEST_P(LiveMca, JustBelowTheHeaderHeightThereIsNoMessageBox) {
  Make(true);
  Feed(Result{});
  CGraphMca probe;
  // Asked of a graph without a window, so the needed height does not depend on a placement.
  const int needed = probe.GetHeaderHeight();
  // The plot starts below the header line and the frame; the height is what LayoutSignalWindows gets.
  for (const bool room : {true, false}) {
    CGraphMca graph;
    ASSERT_TRUE(graph.CreateForBuffer(&host, mca));
    // Placed at full height first, to learn how much of the window the plot area leaves to header
    // and frame.
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), 0);
    ui.RunUntilIdle();
    const RECT plot = graph.GetPlotRect();
    const int inner = (plot.bottom - 1) - plot.top;  // the frame takes the last row
    // Takes the surplus off the canvas height. With a canvas of 600, an inner height of 560 and
    // 400 needed, the window becomes 440 high and just has room; at 439 the box must go.
    const int height = kCanvasHeight - (inner - needed) - (room ? 0 : 1);
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, height), 0);
    graph.Rebuild();
    ui.RunUntilIdle();
    EXPECT_EQ(graph.ShowsMessages(), room) << height;
    if (!room) {
      // The default record has two messages, so the empty text comes from the missing room and not
      // from the data.
      EXPECT_TRUE(graph.GetMessage().IsEmpty());
      // The phase row sits on the bottom.
      EXPECT_EQ(graph.GetPhaseTile(0).GetRect().bottom, graph.GetPlotRect().bottom - 2);
    }
    // Each pass gets a fresh window, so the second starts again from the full canvas.
    graph.DestroyWindow();
  }
}

// The slip in percent is a quotient and the weak point here: 0.6 over a synchronous speed of 0,
// NaN over NaN, and infinity over infinity. All three must end as a dash, and no line of the table
// may print the words a formatted non-number would give.
TEST_P(LiveMca, BadResultsShowDashes) {
  Make(true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Result result;
    const wchar_t* slipPercent;
  } cases[] = {
      {"no synchronous speed", {{0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 50.0f, 0.0f, 0.0f, 0.6f}, L"-"},
      {"nan", {{255, 255, 255, 255}, {nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}, nan, nan, nan, nan}, L"-"},
      {"huge",
       {{1, 1, 1, 1}, {FLT_MAX, inf, -inf}, {FLT_MAX, inf, -inf}, {FLT_MAX, inf, FLT_MAX}, FLT_MAX, inf, FLT_MAX, inf},
       L"-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.result);
    CGraphMca graph;
    Show(graph);
    EXPECT_EQ(graph.GetTableValues()[4], CString(c.slipPercent));
    for (const CString& value : graph.GetTableValues()) {
      EXPECT_EQ(value.Find(L"nan"), -1) << value.GetString();
      EXPECT_EQ(value.Find(L"inf"), -1) << value.GetString();
    }
    // No values are compared for these sizes; the board just has to survive being laid out with no
    // room.
    for (const RECT& size : {RECT{0, 0, 0, 0}, RECT{0, 0, 1, 1}, RECT{0, 0, 80, 40}}) {
      graph.PlaceAndShow(size, 0);
      ui.RunUntilIdle();
    }
    graph.DestroyWindow();
  }
}

// The buffer exists but Feed was never called. The table lines are then empty, unlike the dashes
// of a record with bad numbers, while the phase tiles do show a dash.
TEST_P(LiveMca, WithoutValidDataTheTilesShowNoLevelAndTheTableStaysEmpty) {
  Make(true);
  CGraphMca graph;
  graph.frameOn = false;
  Show(graph);
  EXPECT_TRUE(graph.IsDataValid());
  EXPECT_FALSE(graph.IsPhasorDrawn());
  for (const CString& value : graph.GetTableValues()) EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(graph.GetMessage().IsEmpty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(graph.GetPhaseTile(i).Item(DisplayValue::kValueItem).text, CString(L"-"));
  Shot(graph, "mca-empty");
}

// The MCSA processor's own result: 50 Hz supply, the motor at 45 Hz with one pole pair, phase currents of 10, 10
// and 12 A.
TEST_P(LiveMca, TheProcessorsResultFillsTheTableTilesAndMessages) {
  specialtest::Rig rig{16384, 65536};
  // The settings are given to MakeBuffer as a function, so they are in the definition by the time
  // the buffer comes back.
  holder = specialtest::MakeBuffer(kMeasMcsa, [](MeasDef& def) {
    McsaSettings& s = def.settings.mcsa;
    s.threePhase = 1;
    s.lineFrequency = 50.0f;
    s.speedFrequency = 45.0f;
    s.polePairs = 1;
  }, 32);
  mca = dynamic_cast<m7100::DataBufferMca*>(holder.get());
  ASSERT_NE(mca, nullptr);
  for (int i = 0; i < 3; ++i) {
    SpectrumSettings& spectrum = mca->GetPhaseSpectrumBuffer(i)->GetMeasDef().settings.spectrum;
    spectrum.highFrequency = 800.0f;
    // 800 Hz over 1600 lines gives a line every 0.5 Hz, fine enough to tell 45 from 50 Hz. This is
    // set before the processor is bound to the buffer.
    spectrum.lines = 1600;
  }
  DataProcessorMca processor;
  processor.acFactors = {1.0, 1.0, 1.0};
  // Binding, output, feed and PrepareAll come in this order, and the signal is in place before the
  // first run.
  ASSERT_TRUE(processor.BindSubProcessors(mca));
  processor.BindOutput(mca, 1, 0.0);
  rig.feed.Setup(0, 0);
  ASSERT_TRUE(processor.PrepareAll(&rig.feed.streams, 0));
  rig.signal = [](int c, long n) {
    const double rms[3] = {10.0, 10.0, 12.0};
    if (c > 2) return 0.0;
    // The root of two makes the figures RMS currents, and each phase lags the one before by a
    // third of a turn.
    return std::sqrt(2.0) * rms[c] * std::sin(2 * specialtest::kPi * 50.0 * n / 65536 - c * 2 * specialtest::kPi / 3);
  };
  ASSERT_GT(rig.RunUntilNewData(processor, *mca, 200), 0);

  CGraphMca graph;
  Show(graph);
  const auto& table = graph.GetTableValues();
  EXPECT_EQ(table[0], CString(L"50.00"));
  // One pole pair makes the synchronous speed equal to the supply, 50 Hz; less the 45 Hz of the
  // motor that leaves a slip of 5.
  EXPECT_EQ(table[1], CString(L"50.00"));
  EXPECT_EQ(table[2], CString(L"45.00"));
  EXPECT_EQ(table[3], CString(L"5.00"));
  EXPECT_EQ(table[4], CString(L"10.00"));  // 5 of 50 Hz
  // 12 A against a mean of 10.7 A is a stator imbalance far above the danger byte.
  EXPECT_NE(graph.GetMessage().Find(g_TextsMCA.StatorDanger), -1) << graph.GetMessage().GetString();
  EXPECT_TRUE(graph.IsPhasorDrawn());
  const double currents[3] = {10.0, 10.0, 12.0};
  for (int i = 0; i < 3; ++i) {
    const CString text = graph.GetPhaseTile(i).Item(DisplayValue::kValueItem).text;
    // The number is read up to the unit; 0.15 A allows for measuring error but still tells 10 from
    // 12.
    EXPECT_NEAR(std::wcstod(text.GetString(), nullptr), currents[i], 0.15) << text.GetString();
  }
  Shot(graph, "mca-measured");
  graph.DestroyWindow();
}

// Each test runs for the parameters 0 and 1, so the grey is looked up in the theme and not fixed
// in the test.
INSTANTIATE_TEST_SUITE_P(Schemes, LiveMca, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
