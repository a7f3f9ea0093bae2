// The board leaves its tacho undecoded when nothing of the measurement reads it: which sets decide so, and that a
// set that skips the tacho measures, bit for bit, what it measures with the tacho decoded.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BufferSnapshot.h"
#include "ScriptedDevice.h"
#include "SpectrumBand.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/McaParams.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/BoardModulDevice.h"
#include "engine/EngineState.h"
#include "engine/HwModul.h"
#include "engine/MeasEngine.h"
#include "engine/PacedRecord.h"
#include "files/ProjectItem.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::ScriptedDevice;

// The page's buffers by id, as evaluations find their sources.
class BufferList : public m7100::IDataBufferById {
 public:
  explicit BufferList(const std::vector<std::unique_ptr<m7100::DataBuffer>>& buffers) : buffers_(buffers) {}
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    for (const auto& buffer : buffers_)
      if (buffer->GetItem().id == id) return buffer.get();
    return nullptr;
  }

 private:
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& buffers_;
};

using Edit = std::function<void(MeasDef&)>;

// A spectrum from 2 Hz to the top frequency, averages overlapping by half.
void SpectrumUpTo(MeasDef& def, float high, std::int32_t lines, std::uint32_t averages) {
  pm::test::SetSpectrumBand(def, 2.0f, high, lines, averages, 50);
}

void Spectrum(MeasDef& def) { SpectrumUpTo(def, 1000.0f, 400, 4); }

// 10 to 1000 Hz, 3 averages.
void Overall(MeasDef& def) {
  const float low = 10.0f;
  const float high = 1000.0f;
  const std::uint32_t averages = 3;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetAverageCount(&averages);
}

// 4096 samples of 2 to 1000 Hz.
void Waveform(MeasDef& def) {
  const float low = 2.0f;
  const float high = 1000.0f;
  const std::int32_t samples = 4096;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetSampleCount(&samples);
}

struct Measurement {
  MeasType type;
  Edit edit = {};
  std::uint32_t source = 0;   // the buffer an evaluation reads
  bool speedSource = false;  // a speed source of its own (a fixed value)
};

class TachoDecoding : public ::testing::Test {
 public:
  TachoDecoding() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    pm::test::WorkLayout();
    GetEngineState().Reset();
    SetCurrentModule(0);
    GetSpeedCheckParams() = McaParams();
    instrument.InitCnt(1, 1);
    instrument.boards[0].sourceKind = kSourceMath;
    instrument.boards[0].setup.saveStreamSpeed = 0;
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &globals, &limits};
    for (int c = 0; c < 4; ++c) {
      AcSensor sensor = *instrument.GetAcSensor(c);
      sensor.sensitivity = 100.0f;
      instrument.SetAcSensor(c, &sensor);
    }
  }
  ~TachoDecoding() override {
    GetEngineState().Reset();
    SetCurrentModule(0);
  }

  // The buffers of the measurements, ids from 1 in their order, on AC channel 0 (1 and 2 where a type reads more)
  // in the unit of each sensor.
  std::vector<std::unique_ptr<m7100::DataBuffer>> Make(const std::vector<Measurement>& set) {
    std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
    std::uint32_t id = 0;
    for (const Measurement& m : set) {
      ProjectItem item;
      item.MakeMeasurement();
      item.id = ++id;
      MeasDef& def = item.node.measurement.definition;
      EXPECT_TRUE(def.SetType(m.type));
      const std::uint8_t channels[3] = {0, 1, 2};
      def.SetChannel(&channels[0]);
      def.SetSecondChannel(&channels[1]);
      def.SetThirdChannel(&channels[2]);
      if (m.source != 0) def.SetSourceId(&m.source);
      if (m.edit) m.edit(def);
      const ValidationOptions correct(nullptr, true);
      def.Validate(&correct, &limits);
      if (m.speedSource) {
        auto param = std::make_unique<m7100::SpeedSourceValueParam>();
        param->value = 12.5;
        item.node.measurement.speedSource = std::move(param);
      }
      // The sensors in the unit the measurement takes.
      if (m.type == kMeasDc) {
        DcSensor sensor = *instrument.GetDcSensor(0);
        sensor.unit = def.GetUnitOrDefault();
        instrument.SetDcSensor(0, &sensor);
      } else if (m.source == 0) {
        for (int c = 0; c < 3; ++c) {
          AcSensor sensor = *instrument.GetAcSensor(c);
          sensor.unit = def.GetUnitOrDefault();
          instrument.SetAcSensor(c, &sensor);
        }
      }
      buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
    }
    return buffers;
  }

  // Empty when every buffer was taken and the initialisation ended; else why not. beforeEnd runs between the
  // two, where a page sets the board's run options.
  std::string Initialise(MeasEngine& engine, const std::vector<std::unique_ptr<m7100::DataBuffer>>& buffers,
                         const std::function<void()>& beforeEnd = {}) {
    if (!engine.Open(nullptr)) return "not opened";
    BufferList all(buffers);
    for (const auto& buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      if (!engine.AddBuffer(buffer.get(), &all, code, errors, warnings))
        return "type " + std::to_string(buffer->GetMeasDef().type) + " refused, code " + std::to_string(code);
    }
    if (beforeEnd) beforeEnd();
    std::vector<CString> errors;
    if (!engine.EndInitialisation(errors, 0))
      return errors.empty() ? std::string("no initialisation") : pm::WideToUtf8(errors[0].GetString());
    return std::string();
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
};

// What a set reads of the tacho decides whether the board decodes it: kinds that read their trigger bytes only
// through a gate that a free run keeps open, and record no speed, let the board skip it; a waveform keeps the
// tacho marks, orders, phases, revolutions, speeds and recordings read the speed or the pulses, and a triggered
// run, a completion by speed, the run-up's window and a speed source of the board or of a result read it too.
TEST_F(TachoDecoding, TheSetDecidesWhetherTheBoardDecodesTheTacho) {
  struct Case {
    const char* what;
    std::vector<Measurement> set;
    bool decoded;
    std::function<void(BoardConfig&)> board = {};
  };
  const Measurement spectrum{kMeasSpectrum, Spectrum};
  const Measurement overall{kMeasStat, Overall};
  const Measurement dc{kMeasDc};
  const Measurement waveform{kMeasTime, Waveform};
  const Case cases[] = {
      {"a spectrum, an overall value and a DC value", {spectrum, overall, dc}, false},
      {"a zoom spectrum", {{kMeasSpectrum, [](MeasDef& def) {
         SpectrumUpTo(def, 200.0f, 100, 3);
         def.settings.spectrum.zoom = 1;
       }}},
       false},
      {"a cepstrum", {{kMeasCepstrum}}, false},
      {"the minimum and maximum of a spectrum", {{kMeasMinMax, [](MeasDef& def) { def.innerType = kMeasSpectrum; }}},
       false},
      {"the same set recording the speed of the stream", {spectrum, overall, dc}, true,
       [](BoardConfig& board) { board.setup.saveStreamSpeed = 1; }},
      {"a waveform beside them keeps the tacho marks", {spectrum, overall, waveform}, true},
      {"an envelope waveform", {{kMeasEnvTime}}, true},
      // Counted on the tacho trigger, without which it is refused.
      {"an overall value over revolutions", {{kMeasStat, [](MeasDef& def) { def.settings.stat.triggerControl = 1; }}},
       true, [](BoardConfig& board) { board.setup.options.trigger = MeasPlaceOptions::kTacho; }},
      {"an order spectrum", {spectrum, {kMeasOrderSpectrum}}, true},
      {"an order analysis", {{kMeasOrda}}, true},
      {"a phase shift", {{kMeasPhaseShift}}, true},
      {"a speed", {{kMeasSpeed}}, true},
      {"a recording", {{kMeasRecord}}, true},
      {"an evaluation of the spectrum", {spectrum, {kMeasUnbalance, {}, 1}}, true},
      {"a spectrum with a speed source of its own", {{kMeasSpectrum, Spectrum, 0, true}}, true},
      {"a triggered run", {spectrum, overall}, true, [](BoardConfig& board) { board.run.trigger = 1; }},
      {"a waveform triggered by the tacho input", {waveform}, true, [](BoardConfig& board) {
         board.run.trigger = 1;
         board.run.triggerMode = 1;
       }},
      {"a completion by a step of the speed", {spectrum}, true, [](BoardConfig& board) { board.trigMode = 4; }},
      {"a completion by time or speed", {spectrum}, true, [](BoardConfig& board) { board.trigMode = 7; }},
      {"a speed source of the board", {spectrum}, true,
       [](BoardConfig& board) { board.setup.speedSource = std::make_unique<m7100::SpeedSourceNoSpeedParam>(); }},
      // The run-up module compares the speed with its window whatever it measures.
      {"the run-up module", {spectrum, overall}, true, [](BoardConfig&) { SetCurrentModule(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardConfig& board = instrument.boards[0];
    board.setup.saveStreamSpeed = 0;
    board.setup.speedSource.reset();
    board.setup.options.trigger = MeasPlaceOptions::kFreerun;
    board.run.trigger = 0;
    board.trigMode = 2;
    GetEngineState().Reset();
    SetCurrentModule(0);
    // Before the buffers too: their processors take the recorded speed setting when they are set up.
    if (c.board) c.board(board);
    auto buffers = Make(c.set);
    std::vector<ScriptedDevice*> devices;
    MeasEngine engine(context, [&devices](const ProcessorSetupContext& setup) {
      auto device = std::make_unique<ScriptedDevice>();
      devices.push_back(device.get());
      return std::make_unique<HwModul>(setup, std::move(device));
    });
    ASSERT_EQ(Initialise(engine, buffers, [&] {
                if (c.board) c.board(board);
              }),
              "");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->channelUse.tacho, c.decoded);
    engine.Close();
  }
  instrument.boards[0].setup.speedSource.reset();
  instrument.boards[0].run.trigger = 0;
}

// What the module reads of the tacho in one block: the tacho bytes, the speed marks, the trigger bytes, the speeds
// and the speed flag, as bytes, with the loop cycle of the block and whether the decoder skipped the tacho.
struct TachoView {
  int cycle = 0;
  bool skipped = false;
  bool pulses = false;  // a tacho byte is set
  std::string bytes;
};

// The board's device loop that keeps the tacho view of every block (initial and data blocks) and, after every
// data block, the records of the watched buffers; with full set, it decodes the tacho whatever the set reads.
class WatchedDevice : public BoardModulDevice {
 public:
  WatchedDevice(bool full, const std::vector<std::unique_ptr<m7100::DataBuffer>>& watched)
      : full_(full), watched_(watched) {}
  bool SetChannelUse(const ChannelUse& use) override {
    ChannelUse wanted = use;
    wanted.tacho = wanted.tacho || full_;
    return BoardModulDevice::SetChannelUse(wanted);
  }
  void SetTachoRead(bool read) override { BoardModulDevice::SetTachoRead(read || full_); }
  void OnSetup() override {
    BoardModulDevice::OnSetup();
    std::lock_guard<std::mutex> guard(lock_);
    ++cycles_;
  }
  void OnInitBlock() override {
    Keep();
    BoardModulDevice::OnInitBlock();
  }
  void OnFinished() override {
    Keep();
    BoardModulDevice::OnFinished();
    std::string records;
    for (const auto& buffer : watched_) records += pm::test::Snapshot(*buffer);
    std::lock_guard<std::mutex> guard(lock_);
    published_.push_back(std::move(records));
  }

  // Read once the loop has ended.
  std::vector<TachoView> Views() {
    std::lock_guard<std::mutex> guard(lock_);
    return views_;
  }
  std::vector<std::string> Published() {
    std::lock_guard<std::mutex> guard(lock_);
    return published_;
  }

 private:
  void Keep() {
    const BoardBlockView& view = GetBlockView();
    const auto n = static_cast<std::size_t>(std::max(view.sampleCount, 0));
    TachoView kept;
    kept.skipped = GetConditioner().GetDecoder().IsTachoSkipped();
    kept.pulses = view.tachoBytes != nullptr && std::any_of(view.tachoBytes, view.tachoBytes + n,
                                                            [](BYTE b) { return b != 0; });
    auto add = [&kept](const void* bytes, std::size_t size) {
      if (bytes != nullptr) kept.bytes.append(static_cast<const char*>(bytes), size);
    };
    add(view.tachoBytes, n);
    add(view.secondMarks, n);
    add(view.triggerMarks, n);
    add(view.values, n * sizeof(double));
    kept.bytes += static_cast<char>(view.speedValid);
    std::lock_guard<std::mutex> guard(lock_);
    kept.cycle = cycles_;
    views_.push_back(std::move(kept));
  }

  bool full_;
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& watched_;
  std::mutex lock_;
  int cycles_ = 0;
  std::vector<TachoView> views_;
  std::vector<std::string> published_;
};

// A record with a tacho pulse every 2 731 samples (24 Hz at 65536 Hz), made by the recorder's writer: 3 s, AC
// channels 0 and 1 and DC channel 0.
bool WriteTachoRecord(const std::wstring& folder) {
  pm::test::PacedRecordSpec spec;
  spec.blocks = 24;
  spec.acMask = 0b0011;
  spec.dc0 = true;
  spec.tachoPeriod = 2731;
  spec.signal = [](int c, int, double t) {
    const double pi = std::acos(-1.0);
    return 300.0 * std::sin(2.0 * pi * (24.0 + 7.0 * c) * t) + 40.0 * std::cos(2.0 * pi * (333.0 + 11.0 * c) * t);
  };
  return pm::test::WritePacedRecord(folder, L"tacho", spec);
}

// What a session left: the tacho view of every block, the watched records after every data block, and at the
// end each buffer's record and the data files.
struct Session {
  std::vector<TachoView> views;
  std::vector<std::string> published;
  std::vector<std::string> records;
  std::map<std::string, std::string> files;
};

// One session of the set over the record, started once per entry of runs, which changes the board's options
// before its start (the first before the initialisation's end too, as a page sets them); each start replays
// the record from its beginning to its end, without pacing.
Session Replay(TachoDecoding& test, const std::wstring& folder, const std::vector<Measurement>& set, bool full,
               const std::vector<std::function<void(BoardConfig&)>>& runs, const std::string& name) {
  Session session;
  // The stream's start and the results' times come from the clock: the same for every session.
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  auto player = std::make_shared<RecordPlayer>();
  EXPECT_TRUE(player->OpenRecord(folder, L"tacho"));
  BoardConfig& board = test.instrument.boards[0];
  board.SetRecSource(player);
  auto buffers = test.Make(set);
  const std::filesystem::path results = std::filesystem::path(folder) / name;
  std::filesystem::create_directories(results);
  for (const auto& buffer : buffers) buffer->OpenOutputFile(results.wstring());
  WatchedDevice* device = nullptr;
  MeasEngine engine(test.context, [&device, &buffers, full](const ProcessorSetupContext& setup) {
    auto made = std::make_unique<WatchedDevice>(full, buffers);
    device = made.get();
    return std::make_unique<HwModul>(setup, std::move(made));
  });
  const std::string failure = test.Initialise(engine, buffers, [&] {
    if (!runs.empty() && runs[0]) runs[0](board);
  });
  EXPECT_EQ(failure, "");
  if (!failure.empty() || device == nullptr) return session;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    if (run > 0 && runs[run]) runs[run](board);
    player->SetReplayMode(RecordPlayer::kFromBeginning);
    EXPECT_TRUE(engine.Start());
    // A guard only: the replay ends with the record.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(engine.IsThreadAlive());
  }
  session.views = device->Views();
  session.published = device->Published();
  engine.Close();
  for (const auto& buffer : buffers) session.records.push_back(pm::test::Snapshot(*buffer));
  session.files = pm::test::FilesIn(results);
  return session;
}

// Where two lists of strings first differ, for the failure message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return std::to_string(a.size()) + " against " + std::to_string(b.size()) + " entries";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto at = std::mismatch(a[i].begin(), a[i].end(), b[i].begin(), b[i].end());
    return "entry " + std::to_string(i) + " from byte " + std::to_string(at.first - a[i].begin());
  }
  return "none";
}

// A spectrum, an overall value and a DC value, measured live over a record with tacho pulses with the tacho
// skipped (as the set decides) and decoded, publish the same records after every block, and leave the same
// records and data files, byte for byte.
TEST_F(TachoDecoding, ASetThatSkipsTheTachoMeasuresWhatFullDecodingMeasures) {
  pm::test::TempDir dir;
  ASSERT_TRUE(WriteTachoRecord(dir.wpath()));
  const std::vector<Measurement> set = {{kMeasSpectrum, Spectrum}, {kMeasStat, Overall}, {kMeasDc}};
  const Session skipped = Replay(*this, dir.wpath(), set, false, {{}}, "skipped");
  const Session full = Replay(*this, dir.wpath(), set, true, {{}}, "full");
  // Both ran the record through; only the full decoding saw its pulses.
  ASSERT_GE(full.views.size(), 10u);
  ASSERT_EQ(skipped.views.size(), full.views.size());
  for (std::size_t b = 0; b < full.views.size(); ++b) {
    EXPECT_TRUE(skipped.views[b].skipped && !skipped.views[b].pulses) << "block " << b;
    EXPECT_TRUE(!full.views[b].skipped && full.views[b].pulses) << "block " << b;
  }
  ASSERT_EQ(skipped.records.size(), 3u);
  for (std::size_t b = 0; b < skipped.records.size(); ++b) {
    EXPECT_GT(skipped.records[b].size(), 3u) << "buffer " << b;
    EXPECT_EQ(skipped.records[b].substr(skipped.records[b].size() - 3, 1), "D") << "buffer " << b << " has a result";
  }
  EXPECT_GE(full.published.size(), 10u);
  EXPECT_TRUE(skipped.published == full.published) << FirstDifference(skipped.published, full.published);
  EXPECT_TRUE(skipped.records == full.records) << FirstDifference(skipped.records, full.records);
  EXPECT_FALSE(full.files.empty());
  EXPECT_TRUE(skipped.files == full.files);
}

// A set that reads nothing of the tacho skips it until the session comes to read it: the board's run options
// change between two starts of the same measurement. The second start decodes the tacho, speed meter and all,
// from its first block on, as a session that decoded it all along does, and measures what that session measures.
TEST_F(TachoDecoding, AReaderThatComesMidSessionHasTheTachoFromItsFirstBlock) {
  pm::test::TempDir dir;
  ASSERT_TRUE(WriteTachoRecord(dir.wpath()));
  const std::vector<Measurement> set = {{kMeasSpectrum, Spectrum}, {kMeasStat, Overall}};
  struct Case {
    const char* what;
    std::function<void(BoardConfig&)> change;
  };
  const Case cases[] = {
      {"a run triggered by the tacho input", [](BoardConfig& board) {
         board.run.trigger = 1;
         board.run.triggerMode = 1;
         board.trigMode = 2;
       }},
      {"the run-up module's speed window", [](BoardConfig& board) {
         SetCurrentModule(3);
         board.run.runUpMinSpeed = 10.0f;
         board.run.runUpMaxSpeed = 40.0f;
         board.trigMode = 2;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Live first (every result starts again when it is complete); the engine's opening resets the board's run
    // options.
    const std::vector<std::function<void(BoardConfig&)>> runs = {[](BoardConfig& live) {
                                                                   SetCurrentModule(0);
                                                                   live.trigMode = 2;
                                                                 },
                                                                  c.change};
    const Session changed = Replay(*this, dir.wpath(), set, false, runs, "changed" + std::to_string(n));
    const Session full = Replay(*this, dir.wpath(), set, true, runs, "full" + std::to_string(n));
    ++n;
    ASSERT_EQ(changed.views.size(), full.views.size());
    std::size_t second = 0;
    for (std::size_t b = 0; b < changed.views.size(); ++b) {
      const TachoView& view = changed.views[b];
      ASSERT_TRUE(view.cycle == 1 || view.cycle == 2) << "block " << b;
      EXPECT_EQ(view.skipped, view.cycle == 1) << "block " << b;
      if (view.cycle == 1) continue;
      ++second;
      EXPECT_TRUE(view.pulses) << "block " << b;
      EXPECT_TRUE(view.bytes == full.views[b].bytes) << "block " << b << " of the second start";
    }
    EXPECT_GE(second, 10u);
    EXPECT_TRUE(changed.published == full.published) << FirstDifference(changed.published, full.published);
    EXPECT_TRUE(changed.records == full.records) << FirstDifference(changed.records, full.records);
    EXPECT_TRUE(changed.files == full.files);
  }
}

}  // namespace
