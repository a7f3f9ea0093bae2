// From the board to the trend: the measurement engine measures the overall RMS of the math
// board's AC channel 3 (a 14.9 Hz cosine of 141.42 mV, at 141.42 mV per unit) ten times, each
// record goes into the item's data file, and the wideband graph shows the stored records in
// record mode: ten points at 0.707, their statistics, and the read-out at a record.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "TrendScene.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessorWideband.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"
#include "texts/NumberTexts.h"

namespace pm::test {
namespace {

constexpr double kAmplitude = 141.4213562373095;  // mV
constexpr double kRms = 0.7071067811865476;

class NoOtherBuffers : public m7100::IDataBufferById {
 public:
  m7100::DataBuffer* GetDataBufferById(std::uint32_t) override { return nullptr; }
};

class TrendsEndToEnd : public TrendScene {
 protected:
  void SetUp() override {
    TrendScene::SetUp();
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(CommittedCoefFolder());
    GetEngineState().Reset();
    instrument.InitCnt(1, 1);
    instrument.boards[0].SetMathSource();
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &globals, &limits};
  }

  // One measurement of the buffer as a page runs it: open, add, start, poll under the
  // lock-all every 125 ms until the measurement thread has ended, close.
  void Measure(m7100::DataBuffer& buffer) {
    MeasEngine engine(context);
    ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    NoOtherBuffers others;
    std::uint32_t code = 99;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    ASSERT_TRUE(engine.AddBuffer(&buffer, &others, code, errors, warnings)) << code;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) {
      engine.LockAll();
      engine.UnlockAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(125));
    }
    ASSERT_FALSE(engine.IsThreadAlive());
    engine.Close();
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
};

TEST_P(TrendsEndToEnd, TenMeasuredRmsValuesMakeTheTrendOfTheStoredRecords) {
  auto buffer = MakeBuffer(kMeasStat, [](MeasDef& def) {
    std::uint8_t channel = 3;
    def.SetChannel(&channel);
    def.settings.stat.detection = kDetectRms;
    def.settings.stat.lowFrequency = 1.0f;
    def.settings.stat.highFrequency = 1000.0f;
    def.settings.stat.sampleCount = 16384;
  });
  ASSERT_NE(buffer, nullptr);
  AcSensor sensor = *instrument.GetAcSensor(3);
  sensor.unit = buffer->GetMeasDef().GetUnitOrDefault();
  sensor.sensitivity = static_cast<float>(kAmplitude);
  instrument.SetAcSensor(3, &sensor);
  buffer->GetItem().node.measurement.evalSettings.bytes6and7[1] = 1;  // statistics
  for (int i = 0; i < 10; ++i) {
    Measure(*buffer);
    ASSERT_TRUE(buffer->IsFinal()) << i;
    ASSERT_TRUE(buffer->AppendToFile(Folder(), TrendTime(60.0 * i), L"data")) << i;
  }

  BrowseRecords(*buffer, 0, 540, 300);  // record 5
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  const TrendRing* trend = buffer->GetHistoryTrend();
  ASSERT_NE(trend, nullptr);
  ASSERT_EQ(trend->GetCount(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(trend->GetRow(0)[i], kRms, 0.01 * kRms) << i;
  EXPECT_EQ(graph.GetStatistics().GetCell(0, 1), CString(L"10"));
  const CString readout = graph.GetCursorText();
  ASSERT_EQ(readout.Find(L"Y="), 0);
  const double shown = std::wcstod(readout.GetString() + 2, nullptr);
  EXPECT_NEAR(shown, kRms, 0.01 * kRms);
  Shot(graph, "wideband-measured-record");
}

// One measurement run is enough: the light scheme.
INSTANTIATE_TEST_SUITE_P(Schemes, TrendsEndToEnd, ::testing::Values(1));

}  // namespace
}  // namespace pm::test
