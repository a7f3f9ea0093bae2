// The analyser page's CSV exports with the program's own converters, on buffers measured by the
// engine on the demonstration source: "Export to csv" of each graph and "Export to csv (all)" of
// the marked graphs write, value for value, what the graphs show of the array buffers the page
// measures from accelerometers alone (waveform, spectrum, cepstrum, orbit, octave); read back by
// Python's csv module.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ModulePages.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/fs/DataVolume.h"
#include "core/values/ValueFunctions.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserExporters.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/AnalyserPageScene.h"
#include "records/RecordFixtures.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Item;
using pm::test::Measurement;

ProjectItem OfChannels(ProjectItem item, std::uint8_t first, int second = -1) {
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetChannel(&first));
  if (second >= 0) {
    const auto b = static_cast<std::uint8_t>(second);
    EXPECT_TRUE(def.SetSecondChannel(&b));
  }
  return item;
}

ProjectItem Waveform(std::uint32_t id, const char* name, MeasType type) {
  ProjectItem item = OfChannels(Measurement(id, 1, name, type), 0);
  MeasDef& def = item.node.measurement.definition;
  const float high = 200.0f;
  const std::int32_t samples = 1024;
  const std::uint32_t averages = 1;
  EXPECT_TRUE(def.SetHighFrequency(&high));
  EXPECT_TRUE(def.SetSampleCount(&samples));
  EXPECT_TRUE(def.SetAverageCount(&averages));
  return item;
}

ProjectItem Cepstrum(std::uint32_t id) {
  ProjectItem item = OfChannels(Measurement(id, 1, "Cepstrum", kMeasCepstrum), 0);
  MeasDef& def = item.node.measurement.definition;
  const float high = 800.0f;
  const std::int32_t lines = 400;
  EXPECT_TRUE(def.SetHighFrequency(&high));
  EXPECT_TRUE(def.SetLines(&lines));
  return item;
}

// One measurement of each kind of array buffer the analyser page measures on AC 0 (and the
// silent AC 1 where a kind takes two channels) without a tacho or a force sensor.
std::vector<ProjectItem> EveryKind() {
  return {Item(1, 0, kNodeMeasPlace, "Kinds"),
          Waveform(2, "Time", kMeasTime),
          OfChannels(Measurement(3, 1, "EnvTime", kMeasEnvTime), 0),
          pm::test::SpectrumMeasurement(4, "Spectrum", 0, 400, 1),
          OfChannels(Measurement(5, 1, "EnvSpectrum", kMeasEnvSpectrum), 0),
          Cepstrum(6),
          OfChannels(Measurement(7, 1, "Orbit", kMeasOrbit), 0, 1),
          OfChannels(Measurement(8, 1, "Octave", kMeasOctave), 0)};
}

// The arrays a graph of the buffer draws, in the order of the file's value columns.
std::vector<const double*> ShownArrays(m7100::DataBuffer& buffer) {
  if (auto* time = dynamic_cast<m7100::DataBufferTime*>(&buffer)) return {time->GetSamples()};
  if (auto* spec = dynamic_cast<m7100::DataBufferSpec*>(&buffer)) return {spec->GetArrayA(), spec->GetArrayB()};
  if (auto* ceps = dynamic_cast<m7100::DataBufferCeps*>(&buffer)) return {ceps->GetCepstrum()};
  if (auto* orbit = dynamic_cast<m7100::DataBufferOrbit*>(&buffer))
    return {orbit->GetChannelA(), orbit->GetChannelB(), orbit->GetX(), orbit->GetY()};
  if (auto* octave = dynamic_cast<m7100::DataBufferOctave*>(&buffer)) return {octave->GetBands()};
  return {};
}

double Rms(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v * v;
  return values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
}

class AnalyserCsvExport : public pm::test::AnalyserPageScene {
 protected:
  void SetUp() override {
    AnalyserPageScene::SetUp();
    SetTryExternalFlash(false);
    disc_ = fs::path(WaitForFlashDisc());
    InstallAnalyserExporters();
    // Accelerometers on AC 0 and AC 1, at right angles: the envelope kinds take accelerations,
    // an orbit two sensors at their angles.
    for (int channel : {0, 1}) {
      AcSensor sensor = *GetInstrument().GetAcSensorConfig(channel);
      sensor.unit = m7100::Unit{8, m7100::kNoPrefix};
      sensor.position = 90.0f * static_cast<float>(channel);
      GetInstrument().SetAcSensorConfig(channel, &sensor);
    }
    WriteProject(AppPaths::Get().AnalyserDir, L"Kinds", EveryKind());
  }
  void TearDown() override {
    SetAnalyserExporters(AnalyserExporters());
    fs::remove_all(disc_);
    AnalyserPageScene::TearDown();
  }

  // The set measured once on the demonstration source, its graphs showing the result.
  void Measure() {
    Enter(1, L"Kinds");
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    ASSERT_TRUE(Page().OnStartKey());
    RunToEnd();
    ui.RunUntilIdle();
    Shot("csv-export-measured");
  }
  Json::Value Rows(const fs::path& file) {
    const Json::Value csv = pm::test::RunReader("read_csv.py", file.string(), tmp_);
    EXPECT_TRUE(csv["bom"].asBool()) << file;
    return csv["rows"];
  }
  // The file holds the buffer's current record as its graph shows it: one row per value after
  // the header and the column names, each channel's column the graph's array, to six digits.
  void ExpectShown(const fs::path& file, m7100::DataBuffer& buffer) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<const double*> arrays = ShownArrays(buffer);
    ASSERT_FALSE(arrays.empty()) << "a kind this test does not know";
    const auto count = static_cast<std::size_t>(buffer.GetHeader().valueCount);
    ASSERT_GT(count, 0u);
    const Json::Value rows = Rows(file);
    ASSERT_EQ(rows.size(), 2 + count);
    ASSERT_GE(rows[1].size(), 1 + arrays.size());
    for (std::size_t c = 0; c < arrays.size(); ++c) {
      SCOPED_TRACE("column " + rows[1][Json::ArrayIndex(c + 1)].asString());
      std::vector<double> shown, written;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string cell = rows[Json::ArrayIndex(2 + i)][Json::ArrayIndex(c + 1)].asString();
        const double value = arrays[c][i];
        if (!m7100::IsDefined(value)) {
          EXPECT_EQ(cell, "-") << i;
          continue;
        }
        shown.push_back(value);
        written.push_back(std::strtod(cell.c_str(), nullptr));
        ASSERT_NEAR(written.back(), value, 5e-6 * std::fabs(value) + 1e-12) << "value " << i << ": " << cell;
      }
      EXPECT_NEAR(Rms(written), Rms(shown), 1e-5 * Rms(shown) + 1e-12);
    }
  }

  fs::path disc_;
  pm::test::TempDir tmp_;
};

TEST_F(AnalyserCsvExport, EachGraphAndAllMarkedGraphsWriteWhatTheGraphsShow) {
  Measure();
  CGraphWnd& graphs = *Page().GetGraphWindow();
  std::vector<CGraph*> marked;
  graphs.CollectMarkedGraphs(marked);
  ASSERT_EQ(marked.size(), EveryKind().size() - 1);
  std::map<int, m7100::DataBuffer*> byPosition;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    m7100::DataBuffer* buffer = marked[i]->GetBuffer();
    SCOPED_TRACE(testing::Message() << "type " << buffer->GetMeasDef().type);
    ASSERT_TRUE(buffer->HasData());
    byPosition[static_cast<int>(i) + 1] = buffer;
    // "Export to csv" of the graph, under a name of the test's.
    ASSERT_TRUE(graphs.SelectGraph(static_cast<int>(i)));
    ASSERT_EQ(graphs.GetSelectedBuffer(), buffer);
    std::vector<std::string> proposed;
    const std::wstring name = L"graph" + std::to_wstring(i + 1);
    ScriptPrompt(proposed, name);
    ScriptSavingEnd();
    Tools(kToolCsv);
    ExpectShown(disc_ / "csv" / (name + L".csv"), *buffer);
  }
  // "Export to csv (all)": one file of each marked graph, numbered by its place.
  std::vector<std::string> proposed;
  ScriptPrompt(proposed, L"All");
  ScriptSavingEnd();
  Tools(kToolCsvAll);
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(disc_ / "csv" / "All")) {
    const std::string stem = entry.path().stem().string();
    const int position = std::stoi(stem.substr(stem.rfind('_') + 1));
    ASSERT_EQ(byPosition.count(position), 1u) << stem;
    ExpectShown(entry.path(), *byPosition[position]);
    ++files;
  }
  EXPECT_EQ(files, marked.size());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  Shot("csv-export-every-kind");
}

}  // namespace
