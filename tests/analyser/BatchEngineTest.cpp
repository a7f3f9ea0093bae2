#include "analyser/BatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analyser/AnalyserFixture.h"
#include "analyser/BatchMeasEngine.h"
#include "analyser/RecordFixture.h"
#include "boards/Instrument.h"
#include "core/MainLogCapture.h"
#include "platform/base/FaultHooks.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::MainLogCapture;

// Stands for the measurement engine: accepts or refuses buffers by item id, and on the
// first look at the running engine gives every accepted buffer a record.
class FakeEngine : public BatchMeasEngine {
 public:
  struct Plan {
    std::map<std::uint32_t, int> refusals;  // item id -> result code
    bool atEnd = true;
    bool opens = true;
    bool ends = true;
    bool starts = true;
    bool discFullAtEnd = false;  // every file open fails once the measurement ran
  };
  explicit FakeEngine(Plan plan) : plan_(std::move(plan)) {}

  bool Open(const CString&) override { return plan_.opens; }
  int AddBuffer(m7100::DataBuffer* buffer, std::vector<CString>& texts) override {
    auto refusal = plan_.refusals.find(buffer->GetItem().id);
    if (refusal != plan_.refusals.end()) {
      texts.push_back(L"Incorrect channels");
      return refusal->second;
    }
    accepted_.push_back(buffer);
    return 0;
  }
  bool HasWork() override { return !accepted_.empty(); }
  bool EndInitialisation() override { return plan_.ends; }
  bool Start() override { return plan_.starts; }
  bool IsRunning() override {
    for (m7100::DataBuffer* buffer : accepted_) pm::test::GiveValues(*buffer, pm::test::Time(77));
    if (plan_.discFullAtEnd) pm::FailCall("_wfopen_s", 1, 112, 1000);
    return false;
  }
  bool IsAnySourceAtEnd() override { return plan_.atEnd; }
  void Close() override {}

 private:
  Plan plan_;
  std::vector<m7100::DataBuffer*> accepted_;
};

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class BatchEngineTest : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    GetInstrument().InitCnt(1, 1);
    pm::test::RecordShape shape;
    shape.blocks = 2;
    ASSERT_TRUE(pm::test::WriteRecord(Folder(), L"Rec", shape));
    SaveTree(L"Point", pm::test::PointTree());
  }
  void TearDown() override { GetInstrument().SetHwSource(); }

  int Run(const std::wstring& record, const std::wstring& project, std::uint32_t id, FakeEngine::Plan plan = {}) {
    BatchEngine engine(CString(record), CString(project), id, std::make_unique<FakeEngine>(std::move(plan)));
    return engine.Run();
  }
  std::wstring Record() const { return Folder() + L"/Rec"; }
  std::wstring Project() const { return Folder() + L"/Point"; }
};

TEST_F(BatchEngineTest, MeasuresThePointAndLogsEveryStepInOrder) {
  MainLogCapture log;
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;
  ASSERT_EQ(Run(Record(), Project(), 1, plan), 0);
  const std::vector<std::string> expected = {
      "Engine started (rec: " + pm::WideToUtf8(Record()) + "; proj: " + pm::WideToUtf8(Project()) + "; id: 1)",
      "OpenRecord OK",
      "OpenProject OK",
      "LoadSet OK",
      "SetEnviroment OK",
      "Meas OK: Rms",
      "Error meas: Spec (BUFFER_ERROR_CHANNELS_SETTINGS)",
      "Incorrect channels",
      "Meas OK: Dc",
      "InitMeasEngine OK",
      "StartMeasuring OK",
      "MeasLoop OK",
      "END OF RECORD!!!",
      "SaveData OK"};
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  // A record for each measured item, none for the refused one.
  EXPECT_EQ(RecordTimes(L"Point", pm::test::PointTree()[1]).size(), 1u);
  EXPECT_EQ(RecordTimes(L"Point", pm::test::PointTree()[3]).size(), 1u);
  EXPECT_TRUE(RecordTimes(L"Point", pm::test::PointTree()[2]).empty());
}

TEST_F(BatchEngineTest, SetsTheBoardsUpFromThePointForAnUnattendedRun) {
  auto items = pm::test::PointTree();
  items[0].node.measPlace.ac[0].sensitivity = 100.0f;
  items[0].node.measPlace.dc[1].sensitivity = 7.0f;
  items[0].node.measPlace.options.runUpMinSpeed = 3.0f;
  SaveTree(L"Setup", items);
  InstrumentGlobals& globals = GetInstrumentGlobals();
  globals.recPlaySpeed = 2;
  globals.alwaysAllChannels = true;
  globals.fastMultipleChannels = false;
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;  // the double gives a spectrum no lines to store
  ASSERT_EQ(Run(Record(), Folder() + L"/Setup", 1, plan), 0);
  EXPECT_EQ(GetInstrument().GetAcSensor(0)->sensitivity, 100.0f);
  EXPECT_EQ(GetInstrument().GetDcSensor(1)->sensitivity, 7.0f);
  EXPECT_EQ(GetInstrument().GetMeasSettings(0)->options.runUpMinSpeed, 3.0f);
  EXPECT_EQ(globals.recPlaySpeed, 0u);
  EXPECT_FALSE(globals.alwaysAllChannels);
  EXPECT_TRUE(globals.fastMultipleChannels);
}

TEST_F(BatchEngineTest, ARelativeProjectFolderStartsAtTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(File("sub"));
  SaveTreeIn(Folder() + L"/sub", L"Rel", pm::test::PointTree());
  std::filesystem::current_path(temp.path());
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;
  const int code = Run(Record(), L"sub/Rel", 1, plan);
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RecordTimes(L"sub/Rel", pm::test::PointTree()[1]).size(), 1u);
}

TEST_F(BatchEngineTest, EndsWithTheCodeOfTheFirstFailingStep) {
  struct Case {
    const char* what;
    std::wstring record;
    std::wstring project;
    std::uint32_t id;
    FakeEngine::Plan plan;
    int code;
    const char* text;
  };
  FakeEngine::Plan refuseAll;
  refuseAll.refusals = {{2, 1}, {3, 3}, {4, 12}};
  FakeEngine::Plan noOpen;
  noOpen.opens = false;
  FakeEngine::Plan noEnd;
  noEnd.ends = false;
  FakeEngine::Plan noStart;
  noStart.starts = false;
  SaveTree(L"Locked", pm::test::PointTree());
  pm::test::WriteFileBytes(File("Locked/lock"), "");
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Empty"), m7100::NoError);
  const Case cases[] = {
      {"no record", L"", Project(), 1, {}, 1, "Record path empty"},
      {"no record there", Folder() + L"/Nothing", Project(), 1, {}, 2, "Record could not be opened"},
      {"record without blocks", Folder() + L"/Empty", Project(), 1, {}, 2, "Record could not be opened"},
      {"no project", Record(), L"", 1, {}, 3, "Project path empty"},
      {"project without folder", Record(), L"Route1", 1, {}, 3, "Project path empty"},
      {"missing project", Record(), Folder() + L"/Nowhere", 1, {}, 4, "Project could not be opened"},
      {"locked project", Record(), Folder() + L"/Locked", 1, {}, 4, "Project could not be opened"},
      {"unknown id", Record(), Project(), 9, {}, 5, "Set could not be loaded"},
      {"a measurement's id", Record(), Project(), 2, {}, 5, "Set could not be loaded"},
      {"engine does not open", Record(), Project(), 1, noOpen, 6, "Meas engine begin init error"},
      {"all refused", Record(), Project(), 1, refuseAll, 7, "Nothing to measure"},
      {"engine does not end its set-up", Record(), Project(), 1, noEnd, 8, "Meas engine end init error"},
      {"engine does not start", Record(), Project(), 1, noStart, 9, "Measuring could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainLogCapture log;
    EXPECT_EQ(Run(c.record, c.project, c.id, c.plan), c.code);
    EXPECT_TRUE(Contains(log.Lines(), std::string("Engine error: ") + c.text));
  }
}

TEST_F(BatchEngineTest, AllRefusedMeasurementsAreEachLoggedBeforeNothingIsLeft) {
  MainLogCapture log;
  FakeEngine::Plan plan;
  plan.refusals = {{2, 1}, {3, 9}, {4, 12}};
  EXPECT_EQ(Run(Record(), Project(), 1, plan), 7);
  const auto lines = log.Lines();
  EXPECT_TRUE(Contains(lines, "Error meas: Rms (BUFFER_ERROR_UNKNOWN_DATA_TYPE)"));
  EXPECT_TRUE(Contains(lines, "Error meas: Spec (BUFFER_ERROR_SIGNAL_SOURCE)"));
  EXPECT_TRUE(Contains(lines, "Error meas: Dc (BUFFER_ERROR_UNKNOWN)"));
  EXPECT_FALSE(Contains(lines, "InitMeasEngine OK"));
}

TEST_F(BatchEngineTest, AFailingSaveEndsWith10AndKeepsTheProject) {
  const std::string script = pm::test::ReadFileBytes(File("Point/script"));
  pm::FaultScope faults;
  MainLogCapture log;
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;  // what is left saves well without the full disc
  plan.discFullAtEnd = true;
  EXPECT_EQ(Run(Record(), Project(), 1, plan), 10);
  pm::ResetFaults();
  const auto lines = log.Lines();
  EXPECT_TRUE(Contains(lines, "MeasLoop OK"));
  EXPECT_TRUE(Contains(lines, "Engine error: Data could not be saved"));
  EXPECT_FALSE(Contains(lines, "SaveData OK"));
  EXPECT_EQ(pm::test::ReadFileBytes(File("Point/script")), script);
  EXPECT_TRUE(RecordTimes(L"Point", pm::test::PointTree()[1]).empty());
}

TEST(BatchEngineTexts, NamesEveryCodeAndEveryBufferResult) {
  EXPECT_STREQ(BatchEngine::GetErrorText(0), L"No error");
  EXPECT_STREQ(BatchEngine::GetErrorText(10), L"Data could not be saved");
  EXPECT_STREQ(BatchEngine::GetErrorText(11), L"Unknown error");
  EXPECT_STREQ(BatchEngine::GetErrorText(-1), L"Unknown error");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(0), L"BUFFER_ERROR_OK");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(8), L"BUFFER_ERROR_MORE_CHANNELS_OR_IMPROPER_FREQ_RANGES");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(10), L"BUFFER_ERROR_UNKNOWN");
}

}  // namespace
