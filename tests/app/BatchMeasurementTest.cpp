// The real program measures a route point from a stored record end to end: the engine
// replays the record through the board, the point's measurements run, and the results
// are saved into the project.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "analyser/RecordFixture.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "projects/ProjectAnalyser.h"

namespace {

// Writes a record and a route project to disk, starts the real program on them and checks what it
// leaves behind: its exit code, its log lines and the results stored in the project. The base
// fixture's SetUp makes one record and one project and keeps the items, so a test can save another
// mix of them under another name. Records and logs lie under work_, projects under temp. Record
// and project must be complete before Run; only after it can the log be read and the project be
// opened again for its stored values.
constexpr unsigned kTimeoutMs = 120000;
constexpr std::int16_t kDcWord = 1360;  // about 1000 mV

// The setters take pointers, so each value needs a named local. A refused setting is reported by
// EXPECT_TRUE but the item is still returned, because a function with a return value cannot use
// the fatal ASSERT macros.
ProjectItem TimeWaveform(std::uint32_t id, const char* name, std::uint8_t channel) {
  ProjectItem item = pm::test::Measurement(id, 1, name, kMeasTime);
  MeasDef& def = item.node.measurement.definition;
  const float low = 2.0f;
  const float high = 200.0f;
  const std::int32_t samples = 1024;
  const std::uint32_t averages = 1;  // a time waveform averages only with a tacho trigger
  EXPECT_TRUE(def.SetChannel(&channel));
  EXPECT_TRUE(def.SetLowFrequency(&low));
  EXPECT_TRUE(def.SetHighFrequency(&high));
  EXPECT_TRUE(def.SetSampleCount(&samples));
  EXPECT_TRUE(def.SetAverageCount(&averages));
  return item;
}

ProjectItem DcValue(std::uint32_t id, const char* name, std::uint32_t averages = 1) {
  return pm::test::DcMeasurement(id, name, averages);
}

ProjectItem Spectrum(std::uint32_t id, const char* name, std::uint8_t channel, std::uint32_t averages) {
  return pm::test::SpectrumMeasurement(id, name, channel, 400, averages);
}

// The band from 2 to 200 Hz takes in the recorded 30 Hz cosine, so the value expected from it is
// its full RMS.
ProjectItem Rms(std::uint32_t id, const char* name) {
  ProjectItem item = pm::test::Measurement(id, 1, name, kMeasStat);
  MeasDef& def = item.node.measurement.definition;
  const std::uint8_t channel = 0;
  const float low = 2.0f;
  const float high = 200.0f;
  EXPECT_TRUE(def.SetChannel(&channel));
  EXPECT_TRUE(def.SetLowFrequency(&low));
  EXPECT_TRUE(def.SetHighFrequency(&high));
  return item;
}

// The fixture owns two separate folders: work_ goes to the program as its work folder, while temp
// from the base class holds the projects and reaches the program only through the -proj argument.
class BatchMeasurement : public pm::test::AnalyserFolder {
 protected:
  // The ASSERT here is fatal: if the record cannot be written, the test body does not run at all.
  void SetUp() override {
    records_ = work_.path() + "/data/KT9recorder";
    std::filesystem::create_directories(records_);
    pm::test::RecordShape shape;
    shape.dcWord = kDcWord;
    ASSERT_TRUE(pm::test::WriteRecord(pm::Utf8ToWide(records_), L"Rec", shape));
    // Tests pick these items by position, so the order matters: 0 is the point, 1 the waveform, 2
    // the DC value and 3 the waveform on channel 3, which the program refuses. Each id is the
    // position plus one.
    items_ = {pm::test::Item(1, 0, kNodeMeasPlace, "Point"), TimeWaveform(2, "Wave", 0), DcValue(3, "Dc"),
              TimeWaveform(4, "Wave3", 3)};
    // The sensors measure in the measurements' own units, 100 mV per unit.
    MeasPlaceSetup& place = items_[0].node.measPlace;
    // At 100 mV per unit the recorded peak of 141.42 mV reads as 1.4142 units. Changing the
    // sensitivity changes the peak and RMS values expected further down.
    for (AcSensor& sensor : place.ac) {
      sensor.sensitivity = 100.0f;
      sensor.unit = items_[1].node.measurement.definition.GetUnitOrDefault();
    }
    // Only the unit is set here, not a sensitivity; the DC results are expected as plain
    // millivolts, 1360 * kDcStep.
    place.dc[0].unit = items_[2].node.measurement.definition.GetUnitOrDefault();
    SaveTree(L"Route", items_);
  }

  // Puts the program path and the work folder in front of the test's own arguments and returns the
  // exit code. The vector is a copy, so the caller's arguments stay as they were.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {PM_PROGRAM_PATH, "-workdir:" + work_.path()});
    return pm::test::RunProgram(args, kTimeoutMs, true);
  }
  // Reads the whole log folder, so the lines of an earlier run in the same test show up too unless
  // the folder is removed between the runs.
  std::vector<std::string> LogLines() const { return pm::test::LogFolderLines(work_.path() + "/data/KT9log"); }

  pm::test::TempDir work_;
  std::string records_;
  std::vector<ProjectItem> items_;
};

TEST_F(BatchMeasurement, MeasuresThePointFromTheRecordAndSavesTheResults) {
  const std::string project = temp.path() + "/Route";
  const std::string record = records_ + "/Rec";
  // The refused Wave3 does not spoil the exit code: 0 is expected as long as other measurements of
  // the point give results.
  EXPECT_EQ(Run({"-proj:" + project, "-record:" + record, "-id:1"}), 0);
  const std::vector<std::string> expected = {"Engine started (rec: " + record + "; proj: " + project + "; id: 1)",
                                             "OpenRecord OK",
                                             "OpenProject OK",
                                             "LoadSet OK",
                                             "SetEnviroment OK",
                                             "Error meas: Wave3 (BUFFER_ERROR_CHANNELS_SETTINGS)",
                                             "InitMeasEngine OK",
                                             "StartMeasuring OK",
                                             "MeasLoop OK",
                                             "SaveData OK"};
  std::vector<std::string> seen;
  // Keeps only the lines named in the expected list, in log order. Other log lines may come and go
  // freely, but a missing, repeated or misplaced step makes the two lists differ.
  for (const std::string& line : LogLines()) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, expected);

  // Reopened: one record per measured item, none for the refused one.
  m7100::ProjectAnalyser tree;
  // The buffers made below are given a pointer to this tree. It is declared before them and is
  // therefore destroyed after them.
  ASSERT_EQ(tree.Open(temp.wpath(), L"Route", false), m7100::NoError);
  auto readBack = [&](std::uint32_t id) {
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(tree.FindItem(id), &tree);
    EXPECT_NE(buffer, nullptr);
    buffer->OpenFile(temp.wpath() + L"/Route/data", std::wstring());
    return buffer;
  };
  auto wave = readBack(2);
  ASSERT_EQ(wave->GetIndex().Count(), 1);
  // The waveform's samples are read through GetValues once its record is selected, whereas the DC
  // value further down is taken straight from the index entry.
  ASSERT_TRUE(wave->SelectRecord(0));
  ASSERT_GT(wave->GetValueCount(), 0);
  double peak = 0.0;
  // Samples swing to both sides of zero, so the absolute value is compared; the tolerance below is
  // about one percent of the peak.
  for (int i = 0; i < wave->GetValueCount(); ++i) peak = std::max(peak, std::abs(wave->GetValues()[i]));
  EXPECT_NEAR(peak, 1.41421356, 0.014);  // 141.42 mV at 100 mV per unit
  auto dc = readBack(3);
  ASSERT_EQ(dc->GetIndex().Count(), 1);
  const auto& values = dc->GetIndex().Entry(0).values;
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values[0], kDcWord * pm::test::kDcStep, 1.0);
  EXPECT_EQ(readBack(4)->GetIndex().Count(), 0);
}

TEST_F(BatchMeasurement, ARecordThatEndsFirstEndsTheMeasurementWithItsStatus) {
  // The new item keeps id 3 and position 2, so the lookup after the run still finds it; 100000
  // averages are far more than the record can feed.
  items_[2] = DcValue(3, "Dc", 100000);
  // Drops Wave3, leaving the point, the waveform and the DC value.
  items_.resize(3);
  SaveTree(L"Long", items_);
  const std::string project = temp.path() + "/Long";
  // Running out of record is no failure when there is something to store: the exit code stays 0,
  // unlike the cut record further down, which ends with 10.
  EXPECT_EQ(Run({"-proj:" + project, "-record:" + records_ + "/Rec", "-id:1"}), 0);
  const auto lines = LogLines();
  const auto loop = std::find(lines.begin(), lines.end(), "MeasLoop OK");
  ASSERT_NE(loop, lines.end());
  // Guards the dereference below, since MeasLoop OK could be the last line of the log.
  ASSERT_NE(loop + 1, lines.end());
  EXPECT_EQ(*(loop + 1), "END OF RECORD!!!");
  // The search starts at the loop's line, so saving has to be logged after the measuring loop and
  // not merely somewhere.
  EXPECT_NE(std::find(loop, lines.end(), "SaveData OK"), lines.end());
  m7100::ProjectAnalyser tree;
  ASSERT_EQ(tree.Open(temp.wpath(), L"Long", false), m7100::NoError);
  std::unique_ptr<m7100::DataBuffer> dc = m7100::CreateDataBufferForItem(tree.FindItem(3), &tree);
  dc->OpenFile(temp.wpath() + L"/Long/data", std::wstring());
  ASSERT_EQ(dc->GetIndex().Count(), 1);
  // The unfinished DC value is stored all the same, and its header status tells that the record
  // ended before the averages were complete.
  EXPECT_EQ(dc->GetIndex().Entry(0).header.status, 0x10000u);
}

TEST_F(BatchMeasurement, EndsWith7WhenNothingCanBeMeasuredAnd10WhenTheResultsCannotBeSaved) {
  // Only the refused waveform is left under the point, so no measurement remains to run and the
  // program ends with 7 instead of passing over the refusal.
  SaveTree(L"Nothing", {items_[0], items_[3]});
  const std::string record = "-record:" + records_ + "/Rec";
  EXPECT_EQ(Run({"-proj:" + temp.path() + "/Nothing", record, "-id:1"}), 7);
  auto lines = LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error meas: Wave3 (BUFFER_ERROR_CHANNELS_SETTINGS)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Engine error: Nothing to measure"), lines.end());

  // A file where the project's "data" folder belongs: the measurement runs, its results cannot be stored.
  pm::test::WriteFileBytes(File("Route/data"), "not a folder");
  // Without this the lines of the first run would still be in the folder and mix with those of the
  // second.
  std::filesystem::remove_all(work_.path() + "/data/KT9log");
  EXPECT_EQ(Run({"-proj:" + temp.path() + "/Route", record, "-id:1"}), 10);
  lines = LogLines();
  // Shows that the run got through the measuring and failed only at the saving.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MeasLoop OK"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Engine error: Data could not be saved"), lines.end());
  // The file in the way must survive unchanged: the program may neither replace it nor write into
  // it.
  EXPECT_EQ(pm::test::ReadFileBytes(File("Route/data")), "not a folder");
}

// A record cut from 40 blocks to 300 001 bytes ends before the time waveform has its
// samples: the run stores nothing, so it does not end as a measured point would.
TEST_F(BatchMeasurement, ARecordThatEndsBeforeAnyResultStoresNothingAndEndsWith10) {
  SaveTree(L"Short", {items_[0], items_[1]});
  pm::test::RecordShape shape;
  shape.blocks = 11;
  // A block takes 1024 * 25 + 16 = 25616 bytes and eleven take 281776, so the tail is 18225 bytes,
  // a twelfth block that is not whole.
  shape.tailBytes = 300001 - 11 * (1024 * 25 + 16);
  ASSERT_TRUE(pm::test::WriteRecord(pm::Utf8ToWide(records_), L"Cut", shape));
  ASSERT_EQ(std::filesystem::file_size(records_ + "/Cut/data"), 300001u);
  EXPECT_EQ(Run({"-proj:" + temp.path() + "/Short", "-record:" + records_ + "/Cut", "-id:1"}), 10);
  const auto lines = LogLines();
  auto logged = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  EXPECT_TRUE(logged("END OF RECORD!!!"));
  EXPECT_TRUE(logged("SaveData: the record ended before any measurement was finished; nothing was stored"));
  EXPECT_TRUE(logged("Engine error: Data could not be saved"));
  EXPECT_FALSE(logged("SaveData OK"));
  m7100::ProjectAnalyser tree;
  ASSERT_EQ(tree.Open(temp.wpath(), L"Short", false), m7100::NoError);
  std::unique_ptr<m7100::DataBuffer> wave = m7100::CreateDataBufferForItem(tree.FindItem(2), &tree);
  ASSERT_NE(wave, nullptr);
  wave->OpenFile(temp.wpath() + L"/Short/data", std::wstring());
  EXPECT_EQ(wave->GetIndex().Count(), 0);
}

// The point of the route: a 400-line spectrum and an RMS value on AC channel 0, a DC value
// on DC channel 0 and a spectrum on AC channel 3, which the record does not hold.
class BatchSpectrum : public BatchMeasurement {
 protected:
  // Reuses the point from SetUp with its sensor settings. The averages go to both spectra only;
  // the RMS and DC values keep their own.
  void SaveRoute(const std::wstring& name, std::uint32_t averages) {
    std::vector<ProjectItem> items = {items_[0], Spectrum(2, "Spec", 0, averages), Rms(3, "Rms"), DcValue(4, "Dc"),
                                      Spectrum(5, "Spec3", 3, averages)};
    SaveTree(name, items);
  }
  // The name must be that of the project opened in tree: the item comes from the tree, but its
  // data is read from the folder built from the name.
  std::unique_ptr<m7100::DataBuffer> ReadBack(const std::wstring& name, m7100::ProjectAnalyser& tree,
                                              std::uint32_t id) {
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(tree.FindItem(id), &tree);
    EXPECT_NE(buffer, nullptr);
    if (buffer) buffer->OpenFile(temp.wpath() + L"/" + name + L"/data", std::wstring());
    return buffer;
  }
};

TEST_F(BatchSpectrum, MeasuresASpectrumAndAnRmsValueOfTheRecordedCosine) {
  SaveRoute(L"Spectra", 2);
  const std::string project = temp.path() + "/Spectra";
  const std::string record = records_ + "/Rec";
  EXPECT_EQ(Run({"-proj:" + project, "-record:" + record, "-id:1"}), 0);
  const std::vector<std::string> expected = {"Engine started (rec: " + record + "; proj: " + project + "; id: 1)",
                                             "OpenRecord OK",
                                             "OpenProject OK",
                                             "LoadSet OK",
                                             "SetEnviroment OK",
                                             "Error meas: Spec3 (BUFFER_ERROR_CHANNELS_SETTINGS)",
                                             "InitMeasEngine OK",
                                             "StartMeasuring OK",
                                             "MeasLoop OK",
                                             "SaveData OK"};
  std::vector<std::string> seen;
  for (const std::string& line : LogLines()) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, expected);

  m7100::ProjectAnalyser tree;
  ASSERT_EQ(tree.Open(temp.wpath(), L"Spectra", false), m7100::NoError);
  auto spectrum = ReadBack(L"Spectra", tree, 2);
  ASSERT_EQ(spectrum->GetIndex().Count(), 1);
  ASSERT_TRUE(spectrum->SelectRecord(0));
  const double* lines = spectrum->GetValues();
  const int count = spectrum->GetValueCount();
  ASSERT_GT(count, 60);
  EXPECT_EQ(std::max_element(lines, lines + count) - lines, 60);  // 30 Hz at 0.5 Hz a line
  auto rms = ReadBack(L"Spectra", tree, 3);
  ASSERT_EQ(rms->GetIndex().Count(), 1);
  ASSERT_FALSE(rms->GetIndex().Entry(0).values.empty());
  // A cosine with a peak of 1.4142 units has an RMS of 1.4142 / sqrt(2) = 1.0.
  EXPECT_NEAR(rms->GetIndex().Entry(0).values[0], 1.0, 0.01);
  auto dc = ReadBack(L"Spectra", tree, 4);
  ASSERT_EQ(dc->GetIndex().Count(), 1);
  EXPECT_NEAR(dc->GetIndex().Entry(0).values.at(0), kDcWord * pm::test::kDcStep, 1.0);
  EXPECT_EQ(ReadBack(L"Spectra", tree, 5)->GetIndex().Count(), 0);
}

TEST_F(BatchSpectrum, ThousandAveragesOutlastTheRecord) {
  SaveRoute(L"Long", 1000);
  EXPECT_EQ(Run({"-proj:" + temp.path() + "/Long", "-record:" + records_ + "/Rec", "-id:1"}), 0);
  const auto lines = LogLines();
  const auto loop = std::find(lines.begin(), lines.end(), "MeasLoop OK");
  ASSERT_NE(loop, lines.end());
  ASSERT_NE(loop + 1, lines.end());
  EXPECT_EQ(*(loop + 1), "END OF RECORD!!!");
  m7100::ProjectAnalyser tree;
  ASSERT_EQ(tree.Open(temp.wpath(), L"Long", false), m7100::NoError);
  auto spectrum = ReadBack(L"Long", tree, 2);
  ASSERT_EQ(spectrum->GetIndex().Count(), 1);
  // The same status as for the unfinished DC value: a spectrum short of its 1000 averages is
  // stored and marked.
  EXPECT_EQ(spectrum->GetIndex().Entry(0).header.status, 0x10000u);
}

}  // namespace
