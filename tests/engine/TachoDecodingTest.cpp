// The board leaves its tacho undecoded when nothing of the measurement reads it: which sets decide so, and that a
// set that skips the tacho measures, bit for bit, what it measures with the tacho decoded.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BufferSnapshot.h"
#include "ScriptedDevice.h"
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
  const float low = 2.0f;
  const std::uint8_t overlap = 50;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetAverageCount(&averages);
  def.SetOverlap(&overlap);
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
 protected:
  TachoDecoding() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    pm::test::WorkLayout();
    GetEngineState().Reset();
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
  ~TachoDecoding() override { GetEngineState().Reset(); }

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
      {"an overall value over revolutions", {{kMeasStat, [](MeasDef& def) { def.settings.stat.triggerControl = 1; }}},
       true},
      {"an order spectrum", {spectrum, {kMeasOrderSpectrum}}, true},
      {"an order analysis", {{kMeasOrda}}, true},
      {"a phase shift", {{kMeasPhaseShift}}, true},
      {"a speed", {{kMeasSpeed}}, true},
      {"a recording", {{kMeasRecord}}, true},
      {"an evaluation of the spectrum", {spectrum, {kMeasUnbalance, {}, 1}}, true},
      {"a spectrum with a speed source of its own", {{kMeasSpectrum, Spectrum, 0, true}}, true},
      {"a triggered run", {spectrum, overall}, true, [](BoardConfig& board) { board.run.trigger = 1; }},
      {"a completion by a step of the speed", {spectrum}, true, [](BoardConfig& board) { board.trigMode = 4; }},
      {"a completion by time or speed", {spectrum}, true, [](BoardConfig& board) { board.trigMode = 7; }},
      {"a speed source of the board", {spectrum}, true,
       [](BoardConfig& board) { board.setup.speedSource = std::make_unique<m7100::SpeedSourceNoSpeedParam>(); }},
      // The run-up module compares the speed with its window whatever it measures.
      {"the run-up module", {spectrum, overall}, true, [](BoardConfig&) { GetEngineState().currentModule = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardConfig& board = instrument.boards[0];
    board.setup.saveStreamSpeed = 0;
    board.setup.speedSource.reset();
    board.run.trigger = 0;
    board.trigMode = 2;
    GetEngineState().Reset();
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

// The board's device loop that counts the blocks whose tacho bytes hold a pulse; with full set, it decodes the
// tacho whatever the set reads.
class WatchedDevice : public BoardModulDevice {
 public:
  explicit WatchedDevice(bool full) : full_(full) {}
  bool SetChannelUse(const ChannelUse& use) override {
    ChannelUse wanted = use;
    wanted.tacho = wanted.tacho || full_;
    return BoardModulDevice::SetChannelUse(wanted);
  }
  void SetTachoRead(bool read) override { BoardModulDevice::SetTachoRead(read || full_); }
  void OnFinished() override {
    const BoardBlockView& view = GetBlockView();
    if (view.tachoBytes != nullptr && std::any_of(view.tachoBytes, view.tachoBytes + view.sampleCount,
                                                  [](BYTE b) { return b != 0; }))
      ++blocksWithPulses;
    ++blocks;
    BoardModulDevice::OnFinished();
  }

  std::atomic<int> blocks{0};
  std::atomic<int> blocksWithPulses{0};

 private:
  bool full_;
};

// A record with a tacho pulse every 2 731 samples, made by the recorder's writer and replayed through the board's
// device loop: a spectrum, an overall value and a DC value, measured with the tacho skipped (as the set decides)
// and decoded, leave the same records and the same data files, byte for byte.
TEST_F(TachoDecoding, ASetThatSkipsTheTachoMeasuresWhatFullDecodingMeasures) {
  pm::test::TempDir dir;
  pm::test::PacedRecordSpec spec;
  spec.blocks = 24;  // 3 s at 65536 Hz
  spec.acMask = 0b0011;
  spec.dc0 = true;
  spec.tachoPeriod = 2731;
  spec.signal = [](int c, int, double t) {
    const double pi = std::acos(-1.0);
    return 300.0 * std::sin(2.0 * pi * (24.0 + 7.0 * c) * t) + 40.0 * std::cos(2.0 * pi * (333.0 + 11.0 * c) * t);
  };
  ASSERT_TRUE(pm::test::WritePacedRecord(dir.wpath(), L"tacho", spec));
  struct Outcome {
    std::vector<std::string> records;
    std::map<std::string, std::string> files;
    BYTE noTachoDecoding = 0;
    int blocks = 0;
    int blocksWithPulses = 0;
  };
  auto measure = [&](bool full) {
    Outcome outcome;
    // The stream's start and the results' times come from the clock: the same for both.
    pm::ManualClock clock;
    pm::ClockScope scope(clock);
    auto player = std::make_shared<RecordPlayer>();
    EXPECT_TRUE(player->OpenRecord(dir.wpath(), L"tacho"));
    instrument.boards[0].SetRecSource(player);
    auto buffers = Make({{kMeasSpectrum, Spectrum}, {kMeasStat, Overall}, {kMeasDc}});
    const std::filesystem::path folder = std::filesystem::path(dir.path()) / (full ? "full" : "skipped");
    std::filesystem::create_directories(folder);
    for (const auto& buffer : buffers) buffer->OpenOutputFile(folder.wstring());
    WatchedDevice* device = nullptr;
    MeasEngine engine(context, [&device, full](const ProcessorSetupContext& setup) {
      auto made = std::make_unique<WatchedDevice>(full);
      device = made.get();
      return std::make_unique<HwModul>(setup, std::move(made));
    });
    const std::string failure = Initialise(engine, buffers);
    EXPECT_EQ(failure, "");
    if (!failure.empty() || device == nullptr) return outcome;
    EXPECT_TRUE(engine.Start());
    // A guard only: the replay runs unpaced and ends with the record.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(engine.IsThreadAlive());
    outcome.noTachoDecoding = device->settings.noTachoDecoding;
    outcome.blocks = device->blocks;
    outcome.blocksWithPulses = device->blocksWithPulses;
    engine.Close();
    for (const auto& buffer : buffers) outcome.records.push_back(pm::test::Snapshot(*buffer));
    outcome.files = pm::test::FilesIn(folder);
    return outcome;
  };
  const Outcome skipped = measure(false);
  const Outcome full = measure(true);
  EXPECT_EQ(skipped.noTachoDecoding, 1);
  EXPECT_EQ(full.noTachoDecoding, 0);
  // Both ran the record through; only the full decoding saw its pulses.
  EXPECT_GE(full.blocks, 10);
  EXPECT_EQ(skipped.blocks, full.blocks);
  EXPECT_EQ(full.blocksWithPulses, full.blocks);
  EXPECT_EQ(skipped.blocksWithPulses, 0);
  ASSERT_EQ(skipped.records.size(), 3u);
  for (std::size_t b = 0; b < skipped.records.size(); ++b) {
    EXPECT_GT(skipped.records[b].size(), 3u) << "buffer " << b;
    EXPECT_EQ(skipped.records[b].substr(skipped.records[b].size() - 3, 1), "D") << "buffer " << b << " has a result";
    const auto differ = std::mismatch(skipped.records[b].begin(), skipped.records[b].end(), full.records[b].begin(),
                                      full.records[b].end());
    EXPECT_TRUE(skipped.records[b] == full.records[b])
        << "buffer " << b << " from byte " << (differ.first - skipped.records[b].begin()) << " of "
        << skipped.records[b].size();
  }
  EXPECT_FALSE(full.files.empty());
  EXPECT_TRUE(skipped.files == full.files);
}

}  // namespace
