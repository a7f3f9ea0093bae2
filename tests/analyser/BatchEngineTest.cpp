/*
 * Runs whole batches over small records and projects written into a temporary folder, and checks
 * the code Run returns, the lines in the main log and the records left in the project. The first
 * group of tests gives the batch a scripted engine, so a test picks which buffers are refused and
 * which step fails. The second group wraps the engine made by MakeBatchMeasEngine, runs the batch
 * on its own thread and steps a test clock from the test's thread until it ends. Both fixtures
 * work on the one global instrument, set up before each test and given its hardware source again
 * afterwards.
 */
#include "analyser/BatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "analyser/AnalyserFixture.h"
#include "analyser/BatchMeasEngine.h"
#include "analyser/RecordFixture.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/Instrument.h"
#include "common/SteppedClock.h"
#include "datamodel/records/MeasHeader.h"
#include "core/MainLogCapture.h"
#include "platform/base/FaultHooks.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::MainLogCapture;

// Stands for the measurement engine: accepts or refuses buffers by item id, and on the
// first look at the running engine gives every accepted buffer a record.
class FakeEngine : public BatchMeasEngine {
 public:
  // The defaults let every step succeed, so a test names only what it wants to go wrong. An item
  // id missing from refusals is accepted.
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
  // A refused buffer leaves a text for the batch to log and is not kept, so it never gets values
  // and the project gains no record for it. An accepted one returns 0, the code for no error.
  int AddBuffer(m7100::DataBuffer* buffer, std::vector<CString>& texts) override {
    auto refusal = plan_.refusals.find(buffer->GetItem().id);
    if (refusal != plan_.refusals.end()) {
      texts.push_back(L"Incorrect channels");
      return refusal->second;
    }
    // Only the pointer is kept, so the buffer has to live until IsRunning has written to it.
    accepted_.push_back(buffer);
    return 0;
  }
  // False once every item was refused, which is how the batch comes to its "Nothing to measure"
  // end.
  bool HasWork() override { return !accepted_.empty(); }
  bool EndInitialisation() override { return plan_.ends; }
  bool Start() override { return plan_.starts; }
  // Measuring happens as a side effect of this question: the accepted buffers get their values,
  // and the answer false ends the measurement at the first look. Without the values there would be
  // nothing for the save step to store.
  bool IsRunning() override {
    for (m7100::DataBuffer* buffer : accepted_) pm::test::GiveValues(*buffer, pm::test::Time(77));
    // Armed only now, so the file opens of the earlier steps still work and the fault first meets
    // what follows the measurement, the saving.
    if (plan_.discFullAtEnd) pm::FailCall("_wfopen_s", 1, 112, 1000);
    return false;
  }
  bool IsAnySourceAtEnd() override { return plan_.atEnd; }
  void Close() override {}

 private:
  Plan plan_;
  std::vector<m7100::DataBuffer*> accepted_;
};

// Looks for a whole line, not a part of one, so the expected text must match to the last
// character.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Each test finds a two-block record Rec and a project Point. In Point the place has id 1, and the
// measurements Rms, Spec and Dc have the ids 2, 3 and 4, each at index id - 1 of PointTree.
class BatchEngineTest : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    GetInstrument().InitCnt(1, 1);
    pm::test::RecordShape shape;
    shape.blocks = 2;
    ASSERT_TRUE(pm::test::WriteRecord(Folder(), L"Rec", shape));
    SaveTree(L"Point", pm::test::PointTree());
  }
  // The instrument outlives the fixture, so its source is set again here and not left as the last
  // run had it.
  void TearDown() override { GetInstrument().SetHwSource(); }

  // Every call builds a new batch with a new double and destroys both before it returns, so the
  // tests read the project's files when no batch holds them. The plan comes by value, so a test or
  // table can use the same one again.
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
  // The refused Spec does not end the run: its error line is followed by the text the double gave,
  // and then Dc is taken on.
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
  // Lines outside the expected list are dropped, so the batch may log more than this. A missing,
  // repeated or misplaced expected line still makes the comparison fail.
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  // A record for each measured item, none for the refused one.
  EXPECT_EQ(RecordTimes(L"Point", pm::test::PointTree()[1]).size(), 1u);
  // Index 3 is Dc with id 4, index 2 below is the refused Spec with id 3.
  EXPECT_EQ(RecordTimes(L"Point", pm::test::PointTree()[3]).size(), 1u);
  EXPECT_TRUE(RecordTimes(L"Point", pm::test::PointTree()[2]).empty());
}

TEST_F(BatchEngineTest, SetsTheBoardsUpFromThePointForAnUnattendedRun) {
  // The changed values are in the saved tree only, so finding them in the instrument afterwards
  // shows that the batch carried them over from the project.
  auto items = pm::test::PointTree();
  items[0].node.measPlace.ac[0].sensitivity = 100.0f;
  items[0].node.measPlace.dc[1].sensitivity = 7.0f;
  items[0].node.measPlace.options.runUpMinSpeed = 3.0f;
  SaveTree(L"Setup", items);
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // Each global starts with a value other than the one expected after the run (2 against 0, true
  // against false, false against true), so a batch that leaves them alone fails here.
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
  // The current directory belongs to the whole process, so it is remembered here and put back
  // right after the run, before anything is checked.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(File("sub"));
  SaveTreeIn(Folder() + L"/sub", L"Rel", pm::test::PointTree());
  std::filesystem::current_path(temp.path());
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;
  // The project path has a folder part but no root, so it can only be found through the directory
  // set above.
  const int code = Run(Record(), L"sub/Rel", 1, plan);
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RecordTimes(L"sub/Rel", pm::test::PointTree()[1]).size(), 1u);
}

// The codes follow the order of the steps. Each case gets through the steps before the one it
// breaks, so it must end with that step's code and text and not with a later one.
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
  // All three measurements of Point have to be listed. With one of them left out HasWork would be
  // true and the batch would go past code 7.
  refuseAll.refusals = {{2, 1}, {3, 3}, {4, 12}};
  FakeEngine::Plan noOpen;
  noOpen.opens = false;
  FakeEngine::Plan noEnd;
  noEnd.ends = false;
  FakeEngine::Plan noStart;
  noStart.starts = false;
  SaveTree(L"Locked", pm::test::PointTree());
  // An empty file named lock in the project folder is enough to keep the batch from opening it.
  pm::test::WriteFileBytes(File("Locked/lock"), "");
  // A recorder project that exists but never got a block; the batch must treat it like a record
  // that is not there, with code 2.
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Empty"), m7100::NoError);
  // Codes 1 and 2 belong to the record, 3 and 4 to the project, 5 to the set and 6 to 9 to the
  // engine. A bare name such as Route1 has no folder part and gives 3, while a path with a folder
  // that leads nowhere gives 4. Id 2 exists but is a measurement, and a set is loaded by the id of
  // its place, so it fails like the unknown id 9.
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
    // A new capture for each case, so a line logged by an earlier case cannot satisfy this one.
    MainLogCapture log;
    EXPECT_EQ(Run(c.record, c.project, c.id, c.plan), c.code);
    EXPECT_TRUE(Contains(log.Lines(), std::string("Engine error: ") + c.text));
  }
}

TEST_F(BatchEngineTest, AllRefusedMeasurementsAreEachLoggedBeforeNothingIsLeft) {
  MainLogCapture log;
  FakeEngine::Plan plan;
  // The codes show up as names in the log: 1 for Rms, 9 for Spec, and 12 for Dc, which has no name
  // of its own and becomes BUFFER_ERROR_UNKNOWN.
  plan.refusals = {{2, 1}, {3, 9}, {4, 12}};
  EXPECT_EQ(Run(Record(), Project(), 1, plan), 7);
  const auto lines = log.Lines();
  EXPECT_TRUE(Contains(lines, "Error meas: Rms (BUFFER_ERROR_UNKNOWN_DATA_TYPE)"));
  EXPECT_TRUE(Contains(lines, "Error meas: Spec (BUFFER_ERROR_SIGNAL_SOURCE)"));
  EXPECT_TRUE(Contains(lines, "Error meas: Dc (BUFFER_ERROR_UNKNOWN)"));
  // With no buffer accepted the batch stops before it ends the engine's set-up.
  EXPECT_FALSE(Contains(lines, "InitMeasEngine OK"));
}

TEST_F(BatchEngineTest, AFailingSaveEndsWith10AndKeepsTheProject) {
  // Read before the run, to be compared byte for byte with the script after the failed save.
  const std::string script = pm::test::ReadFileBytes(File("Point/script"));
  pm::FaultScope faults;
  MainLogCapture log;
  FakeEngine::Plan plan;
  plan.refusals[3] = 3;  // what is left saves well without the full disc
  plan.discFullAtEnd = true;
  EXPECT_EQ(Run(Record(), Project(), 1, plan), 10);
  // The checks below read files themselves. With the fault still armed, an empty list of records
  // could come from a failed open and would prove nothing.
  pm::ResetFaults();
  const auto lines = log.Lines();
  EXPECT_TRUE(Contains(lines, "MeasLoop OK"));
  EXPECT_TRUE(Contains(lines, "Engine error: Data could not be saved"));
  EXPECT_FALSE(Contains(lines, "SaveData OK"));
  EXPECT_EQ(pm::test::ReadFileBytes(File("Point/script")), script);
  EXPECT_TRUE(RecordTimes(L"Point", pm::test::PointTree()[1]).empty());
}

// Tries both ends of the code ranges: 11 still has its own text, while 12 and -1 fall back to the
// unknown one instead of reaching outside the known codes.
TEST(BatchEngineTexts, NamesEveryCodeAndEveryBufferResult) {
  EXPECT_STREQ(BatchEngine::GetErrorText(0), L"No error");
  EXPECT_STREQ(BatchEngine::GetErrorText(10), L"Data could not be saved");
  EXPECT_STREQ(BatchEngine::GetErrorText(11), L"Record damaged");
  EXPECT_STREQ(BatchEngine::GetErrorText(12), L"Unknown error");
  EXPECT_STREQ(BatchEngine::GetErrorText(-1), L"Unknown error");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(0), L"BUFFER_ERROR_OK");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(8), L"BUFFER_ERROR_MORE_CHANNELS_OR_IMPROPER_FREQ_RANGES");
  EXPECT_STREQ(BatchEngine::GetBufferErrorName(10), L"BUFFER_ERROR_UNKNOWN");
}


// ---- The program's engine on damaged records

// Stands between the batch and the program's engine: once the test clock has run past
// the limit it reports the engine stopped, so that a batch that would never end fails
// instead of hanging.
class GuardedEngine : public BatchMeasEngine {
 public:
  // limitMs is compared with the clock's reading itself, not with the time since construction. The
  // flag is a reference because the batch owns this object and destroys it before the test looks
  // at the flag.
  GuardedEngine(std::uint64_t limitMs, std::atomic<bool>& gaveUp)
      : engine_(MakeBatchMeasEngine()), limitMs_(limitMs), gaveUp_(gaveUp) {}
  bool Open(const CString& name) override { return engine_->Open(name); }
  int AddBuffer(m7100::DataBuffer* buffer, std::vector<CString>& texts) override {
    return engine_->AddBuffer(buffer, texts);
  }
  bool HasWork() override { return engine_->HasWork(); }
  bool EndInitialisation() override { return engine_->EndInitialisation(); }
  bool Start() override { return engine_->Start(); }
  bool IsRunning() override {
    // Below the limit the real engine answers. From the limit on it is no longer asked, and the
    // flag tells this forced stop from a true end of the measurement.
    if (pm::SteadyMs() < limitMs_) return engine_->IsRunning();
    gaveUp_ = true;
    return false;
  }
  bool IsAnySourceAtEnd() override { return engine_->IsAnySourceAtEnd(); }
  void Close() override { engine_->Close(); }

 private:
  std::unique_ptr<BatchMeasEngine> engine_;
  std::uint64_t limitMs_;
  std::atomic<bool>& gaveUp_;
};

ProjectItem DcValue(std::uint32_t id, std::uint32_t averages) { return pm::test::DcMeasurement(id, "Dc", averages); }

// 0.5 s an average.
ProjectItem Spectrum(std::uint32_t id, std::uint32_t averages) {
  // With the 1000 averages the fixture asks for, that makes 500 s, far beyond a record of 3 s.
  return pm::test::SpectrumMeasurement(id, "Spec", 0, 100, averages);
}

// Replays records through the real engine into a project with one DC value (id 2) and one spectrum
// (id 3). Neither can finish within the record, so what is stored was cut short by the record's
// end or by the damage.
class DamagedRecordBatch : public pm::test::AnalyserFolder {
 protected:
  // Read on the test clock, which moves 100 ms a step, so a batch that hangs is given up after
  // about 600 steps.
  static constexpr std::uint64_t kGiveUpMs = 60000;
  static constexpr int kBlocks = 24;  // 3 s at 65 536 Hz
  // Blocks count from 0, so 16 blocks of 0.125 s come before the damage. That is 2 s of signal,
  // enough for several spectrum averages, so there is something to keep.
  static constexpr int kDamaged = 16;

  void SetUp() override {
    SetFilterCoefFolder(L"" PM_COEF_DIR);  // the filter stages' coefficient files of the source tree
    GetInstrument().InitCnt(1, 1);
    MinInitSeconds = 0;
    // A DC value and a spectrum that both outlast the record.
    items_ = {pm::test::Item(1, 0, kNodeMeasPlace, "Point"), DcValue(2, 100000), Spectrum(3, 1000)};
    // Every AC channel takes the spectrum's unit and DC channel 0 that of the DC value, so sensors
    // and measurements agree on their units.
    MeasPlaceSetup& place = items_[0].node.measPlace;
    for (AcSensor& sensor : place.ac) {
      sensor.sensitivity = 100.0f;
      sensor.unit = items_[2].node.measurement.definition.GetUnitOrDefault();
    }
    place.dc[0].unit = items_[1].node.measurement.definition.GetUnitOrDefault();
    SaveTree(L"Point", items_);
  }
  void TearDown() override { GetInstrument().SetHwSource(); }

  // The number of blocks and the DC word are set here whatever the caller's shape says; only the
  // damage and the tail are the caller's choice. The failure check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  std::wstring WriteRecord(const std::wstring& name, pm::test::RecordShape shape) {
    shape.blocks = kBlocks;
    shape.dcWord = 1360;
    EXPECT_TRUE(pm::test::WriteRecord(Folder(), name, shape));
    return Folder() + L"/" + name;
  }

  struct Outcome {
    // No batch code is negative, so -1 still standing here means that Run never returned.
    int code = -1;
    std::uint64_t clockMs = 0;
    bool gaveUp = false;
  };
  // The batch with the program's engine on its own thread, while the test clock steps
  // 100 ms at a time; the clock at the batch's end.
  Outcome Measure(const std::wstring& record) {
    pm::test::SteppedClock clock;
    // In place before the thread starts and until after the join, so the batch never sees another
    // clock.
    pm::ClockScope scope(clock);
    std::atomic<bool> gaveUp{false};
    std::atomic<bool> done{false};
    Outcome outcome;
    // The lambda works on this function's locals by reference, which holds only because the thread
    // is joined before they go out of scope.
    std::thread batch([&] {
      BatchEngine engine(CString(record), CString(ProjectPath(L"Point")), 1,
                         std::make_unique<GuardedEngine>(kGiveUpMs, gaveUp));
      outcome.code = engine.Run();
      outcome.clockMs = clock.SteadyMs();
      // Set last, when the code and the time are stored: from then on the loop below stops moving
      // the clock.
      done = true;
    });
    while (!done) {
      clock.AdvanceMs(100);
      // Real time for the batch's thread to react to each step. The test clock thus runs at most
      // five times as fast as real time, 100 ms for every 20 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    batch.join();
    outcome.gaveUp = gaveUp;
    return outcome;
  }

  // What tells one stored record from another here: two entries are the same record when status
  // and time both agree.
  struct Entry {
    std::uint32_t status;
    std::uint64_t time;
    bool operator==(const Entry&) const = default;
  };
  // Reads the records of one item back from the project's data folder through a new buffer. Ids
  // start at 1 and the items are in id order, so id 2 is items_[1]. If no buffer can be made the
  // list is empty, which the callers' size checks notice.
  std::vector<Entry> Entries(std::uint32_t id) {
    std::vector<Entry> entries;
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&items_[id - 1], nullptr);
    if (!buffer) return entries;
    buffer->OpenFile(ProjectPath(L"Point") + L"/data", std::wstring());
    for (const auto& entry : buffer->GetIndex().Entries())
      entries.push_back({entry.header.status, FileTimeToU64(entry.header.time)});
    return entries;
  }
  // Every file of the project's data folder.
  std::map<std::string, std::string> DataFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(File("Point/data")))
      files[entry.path().filename().string()] = pm::test::ReadFileBytes(entry.path().string());
    return files;
  }

  std::vector<ProjectItem> items_;
};

// A record does not heal: the batch keeps what was measured before the damaged block,
// flagged incomplete as at the end of a record, saves it, and ends with code 11 well
// within 10 s of the test clock, the project's earlier data untouched.
TEST_F(DamagedRecordBatch, ADamagedRecordEndsTheBatchWithCode11AndKeepsWhatWasMeasured) {
  using Damage = pm::test::RecordShape::Damage;
  // An undamaged run comes first. It shows that the set-up works and leaves one record for each
  // measurement, the earlier data that the damaged runs must not touch.
  const Outcome first = Measure(WriteRecord(L"Whole", {}));
  ASSERT_EQ(first.code, 0);
  ASSERT_FALSE(first.gaveUp);
  const std::vector<Entry> dcBefore = Entries(2);
  const std::vector<Entry> specBefore = Entries(3);
  ASSERT_EQ(dcBefore.size(), 1u);
  ASSERT_EQ(specBefore.size(), 1u);
  const std::map<std::string, std::string> before = DataFiles();
  // A copy to start every case from; the cases themselves change Point.
  std::filesystem::copy(File("Point"), File("Earlier"), std::filesystem::copy_options::recursive);

  struct Case {
    const char* what;
    Damage damage;
    int block;  // where the replay finds it
  };
  // The damaged block is 16 in every shape, but a header that disagrees with the data shows at the
  // first block already, so that case reports block 0 and has nothing to save.
  const Case cases[] = {
      {"wrong checksum", Damage::kChecksum, kDamaged},
      {"broken sign", Damage::kSign, kDamaged},
      {"packet number jumps", Damage::kNumber, kDamaged},
      {"header names more channels than the data hold", Damage::kChannels, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without going back to the copy, the records added by one case would be counted in the next.
    std::filesystem::remove_all(File("Point"));
    std::filesystem::copy(File("Earlier"), File("Point"), std::filesystem::copy_options::recursive);
    pm::test::RecordShape shape;
    shape.damage = c.damage;
    shape.damagedBlock = kDamaged;
    // The damage's number goes into the name, so each case writes a record of its own.
    const std::wstring record = WriteRecord(L"Damaged" + std::to_wstring(static_cast<int>(c.damage)), shape);
    MainLogCapture log;
    const Outcome outcome = Measure(record);
    EXPECT_EQ(outcome.code, BatchEngine::kRecordDamaged);
    EXPECT_FALSE(outcome.gaveUp);
    EXPECT_LT(outcome.clockMs, 10000u);
    const auto lines = log.Lines();
    EXPECT_TRUE(Contains(lines, "Record damaged at block " + std::to_string(c.block)));
    // "Saved" only where something was.
    EXPECT_EQ(Contains(lines, "SaveData OK"), c.block > 0);
    EXPECT_EQ(Contains(lines, "SaveData: no measurement was finished before the damaged block 0; nothing was stored"),
              c.block == 0);
    EXPECT_TRUE(Contains(lines, "Engine error: Record damaged"));

    // The earlier records stay as they were, byte for byte; a new one is flagged as cut
    // short by the end of its source.
    const std::map<std::string, std::string> after = DataFiles();
    // New records may lengthen a data file, so only its first part, as long as the file was
    // before, has to be equal. The ASSERT comes first because at() throws for a missing name.
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_EQ(after.at(name).substr(0, bytes.size()), bytes) << name;
    }
    // Damage at block 16 gives one earlier and one new record, two in all; damage at block 0
    // leaves just the earlier one.
    for (auto [id, earlier] : {std::pair{2u, dcBefore}, std::pair{3u, specBefore}}) {
      const std::vector<Entry> entries = Entries(id);
      // A damage in block 0 leaves nothing measured.
      EXPECT_EQ(entries.size(), earlier.size() + (c.block > 0 ? 1u : 0u)) << id;
      for (const Entry& entry : entries) {
        // An entry unknown to the earlier list is the one this run added, and only that one has
        // its status checked.
        if (std::find(earlier.begin(), earlier.end(), entry) == earlier.end()) {
          EXPECT_EQ(entry.status, 0x10000u) << id;
        }
      }
      for (const Entry& entry : earlier) EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << id;
    }
  }
}

// A record cut short inside its last block is an ordinary end of the record.
TEST_F(DamagedRecordBatch, ARecordCutInsideABlockEndsAsAWholeOne) {
  pm::test::RecordShape shape;
  shape.tailBytes = 5000;
  MainLogCapture log;
  const Outcome outcome = Measure(WriteRecord(L"Cut", shape));
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(outcome.gaveUp);
  const auto lines = log.Lines();
  EXPECT_TRUE(Contains(lines, "END OF RECORD!!!"));
  EXPECT_TRUE(Contains(lines, "SaveData OK"));
  // Searches for a part of a line, so a damage message is caught whichever block it names.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("damaged") != std::string::npos; }));
  ASSERT_EQ(Entries(2).size(), 1u);
  // The DC value asks for 100000 averages, so the end of the record cuts it short and it gets the
  // same status as after a damage.
  EXPECT_EQ(Entries(2)[0].status, 0x10000u);
}

// Called alone, the measurement loop needs an engine.
TEST_F(DamagedRecordBatch, TheMeasurementLoopWithoutAnEngineIsAnError) {
  MainLogCapture log;
  // Run is not called and the fixture writes no record named Rec; the loop has to stop at the
  // missing engine before a record matters.
  BatchEngine engine(CString(L"Rec"), CString(ProjectPath(L"Point")), 1, nullptr);
  EXPECT_FALSE(engine.MeasLoop());
  EXPECT_EQ(engine.GetError(), BatchEngine::kNotStarted);
  EXPECT_TRUE(Contains(log.Lines(), "Engine error: Measuring could not be started"));
}

}  // namespace
