// The run path of the module (processors take the positions up to their next event in one call) against the
// reference per-sample path: the same recorded input through both, for every processor type the factory makes,
// must give the same records byte for byte, after every block and in the data files. The board runs at the rate
// the case needs (the ultrasound measurement's bands lie above what 65 536 Hz carries), from a recording made at
// that rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "BufferSnapshot.h"
#include "RecordedInput.h"
#include "ScriptedDevice.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/McaParams.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardTestHelpers.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/SignalSourceRec.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/measdef/SettingViolation.h"
#include "engine/DataProcessor.h"
#include "engine/DataProcessorUltrasound.h"
#include "engine/EngineState.h"
#include "engine/HwModul.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorFactory.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMessages.h"
#include "SpectrumBand.h"

namespace {

using pm::test::FilesIn;
using pm::test::ScriptedDevice;
using pm::test::Snapshot;

// The board's rate for most types, and the top rate for those whose bands lie above what it carries.
constexpr int kRate = 65536;
constexpr int kTopRate = kTopSampleRate;
constexpr int kBlock = 8192;
constexpr int kRecordedBlocks = 6;
// Blocks measured before the source ends at the usual rate: 1.5 s, with records ending everywhere inside blocks.
constexpr int kMeasuredBlocks = 12;
// The ultrasonic tone where the rate carries it (0-P, mV): 40 kHz on channel 0, 1 kHz higher on each next one.
constexpr double kUltrasonicMv = 30.0;

// The octave bank's levels count once it has settled, about 2 s into the measurement: its measurements run 4 s.
constexpr int kSettledBlocks = 32;

// The same time at every rate.
int MeasuredBlocks(int rate, int blocks = kMeasuredBlocks) { return blocks * rate / kRate; }

// The recording repeats; at the usual rate its seam falls inside records. Above it the recording covers the
// whole measurement: the step at the seam would be a spike in the ultrasonic band.
int RecordedBlocks(int rate) { return rate == kRate ? kRecordedBlocks : MeasuredBlocks(rate); }

// The program's own recording of the rate (RecordedInput.h), with an ultrasonic tone where the rate carries it.
std::vector<std::vector<double>> MakeRecording(const std::wstring& folder, int rate) {
  return pm::test::MakeRecordedChannels(folder, rate, RecordedBlocks(rate), rate / 2 > 45000 ? kUltrasonicMv : 0.0);
}

std::string Joined(const std::vector<CString>& texts) {
  std::string joined;
  for (const CString& text : texts) joined += pm::WideToUtf8(text.GetString()) + "; ";
  return joined;
}

std::size_t StoredBytes(const std::map<std::string, std::string>& files) {
  std::size_t stored = 0;
  for (const auto& file : files) stored += file.second.size();
  return stored;
}

// A measurement of the type on AC channels 0, 1 and 2 (as many as it reads), the definition edited.
ProjectItem Item(std::uint32_t id, MeasType type, const std::function<void(MeasDef&)>& edit = {}) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetType(type));
  const std::uint8_t channels[3] = {0, 1, 2};
  def.SetChannel(&channels[0]);
  def.SetSecondChannel(&channels[1]);
  def.SetThirdChannel(&channels[2]);
  if (edit) edit(def);
  // Whatever the board's limits do not allow is put right, as the definition dialog does.
  MeasDefLimits limits;
  limits.acChannelCount = 4;
  limits.dcChannelCount = 4;
  limits.boardCount = 1;
  const ValidationOptions correct(nullptr, true);
  def.Validate(&correct, &limits);
  return item;
}

// An evaluation of the result of buffer source.
ProjectItem Evaluation(MeasType type, std::uint32_t id = 2, std::uint32_t source = 1) {
  return Item(id, type, [source](MeasDef& def) { def.SetSourceId(&source); });
}

struct TypeCase {
  const char* name;
  std::vector<ProjectItem> items;  // measured together on one board
  // Whether a processor of the case takes runs (the others step every position on both paths).
  bool runPath = false;
  // The unit of the sensors where it is not the first measurement's: that of its inner measurements.
  std::uint32_t sensorUnit = m7100::kUnitNone;
  std::uint32_t sensorPrefix = m7100::kNoPrefix;
  // The board's rate.
  int rate = kRate;
  // Where set, checks the first buffer's result after a measurement on either path (the case must store records).
  std::function<void(m7100::DataBuffer&)> measured = {};
  // Blocks measured at the usual rate.
  int blocks = kMeasuredBlocks;
};

// The level of channel 0's ultrasonic tone and the crest factor of a sine, both taken from complete sub-results
// (the last pair: the first holds the start of the band filters).
void UltrasoundMeasured(m7100::DataBuffer& buffer) {
  auto& ultrasound = dynamic_cast<m7100::DataBufferUltrasound&>(buffer);
  auto& peak = dynamic_cast<m7100::DataBufferStatic&>(*ultrasound.GetSubBuffer(0).Get());
  auto& crest = dynamic_cast<m7100::DataBufferStatic&>(*ultrasound.GetSubBuffer(1).Get());
  ASSERT_TRUE(peak.HasData());
  ASSERT_TRUE(crest.HasData());
  const auto& values = ultrasound.GetValues2();
  EXPECT_EQ(values[0], UltrasoundLevel(peak.GetValue()));
  EXPECT_EQ(values[1], crest.GetValue());
  // The noise in the band raises the peak a little; the far stronger tones below the band are gone.
  EXPECT_NEAR(values[0], 20.0 * std::log10(kUltrasonicMv / 0.001), 1.0);
  EXPECT_NEAR(values[1], std::sqrt(2.0), 0.2);
}

// Units of the program's table, by their place in it.
constexpr std::uint32_t kMetrePerSecond = 5;
constexpr std::uint32_t kAmpere = 23;
constexpr std::uint32_t kMilli = 5;

std::function<void(MeasDef&)> Averages(std::uint32_t n) {
  return [n](MeasDef& def) { def.SetAverageCount(&n); };
}

// 2 to 200 Hz in 100 lines, 3 averages overlapping by half.
void Spectrum(MeasDef& def) { pm::test::SetSpectrumBand(def, 2.0f, 200.0f, 100, 3, 50); }

// 2048 samples of 2 to 1000 Hz.
void Waveform(MeasDef& def) {
  const float low = 2.0f;
  const float high = 1000.0f;
  const std::int32_t samples = 2048;
  const std::uint32_t averages = 1;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetSampleCount(&samples);
  def.SetAverageCount(&averages);
}

std::vector<TypeCase> FactoryTypes() {
  const auto averages = Averages;
  const auto spectrum = Spectrum;
  const auto waveform = Waveform;
  std::vector<TypeCase> cases = {
      {"overall value", {Item(1, kMeasStat, averages(3))}, true},
      {"overall value over revolutions", {Item(1, kMeasStat, [](MeasDef& def) { def.settings.stat.triggerControl = 1; })}},
      {"waveform", {Item(1, kMeasTime, waveform)}, true},
      {"waveform over revolutions", {Item(1, kMeasTime, [&](MeasDef& def) {
         waveform(def);
         const std::uint8_t on = 1;
         def.SetTriggerControl(&on);
       })}},
      {"orbit", {Item(1, kMeasOrbit)}},
      {"spectrum", {Item(1, kMeasSpectrum, spectrum)}, true},
      {"zoom spectrum", {Item(1, kMeasSpectrum, [&](MeasDef& def) {
         spectrum(def);
         def.settings.spectrum.zoom = 1;
       })}, true},
      {"full spectrum", {Item(1, kMeasSpectrum, [&](MeasDef& def) {
         spectrum(def);
         def.settings.spectrum.fullSpectrum = 1;
       })}, true},
      {"speed", {Item(1, kMeasSpeed)}},
      {"klox", {Item(1, kMeasKlox)}},
      {"order analysis", {Item(1, kMeasOrda)}},
      {"auto power spectrum", {Item(1, kMeasAps)}},
      {"frequency response", {Item(1, kMeasFrf)}},
      {"envelope value", {Item(1, kMeasEnvStat, averages(2))}, true},
      {"envelope spectrum", {Item(1, kMeasEnvSpectrum, averages(2))}, true},
      {"envelope waveform", {Item(1, kMeasEnvTime, averages(2))}, true},
      {"DC value", {Item(1, kMeasDc, averages(3))}, true},
      {"centre line", {Item(1, kMeasCenterLine)}},
      {"smax", {Item(1, kMeasSmax)}},
      {.name = "octave", .items = {Item(1, kMeasOctave)}, .blocks = kSettledBlocks},
      {.name = "sound level", .items = {Item(1, kMeasSoundLevel)}, .blocks = kSettledBlocks},
      {.name = "equivalent sound level", .items = {Item(1, kMeasEqSoundLevel)}, .blocks = kSettledBlocks},
      {"cepstrum", {Item(1, kMeasCepstrum)}},
      {"kovan", {Item(1, kMeasKovan)}, false, kMetrePerSecond, kMilli},
      {"phase shift", {Item(1, kMeasPhaseShift)}},
      {"record", {Item(1, kMeasRecord)}},
      {"filtered orbit", {Item(1, kMeasFilteredOrbit)}},
      {"order spectrum", {Item(1, kMeasOrderSpectrum)}},
      {"motor current", {Item(1, kMeasMcsa)}, false, kAmpere},
      {"complex smax", {Item(1, kMeasComplexSmax)}},
      {"density", {Item(1, kMeasDensity)}},
      {"minimum and maximum of a spectrum", {Item(1, kMeasMinMax, [&](MeasDef& def) {
         def.innerType = kMeasSpectrum;
       })}, true},
      {.name = "ultrasound",
       .items = {Item(1, kMeasUltrasound)},
       .sensorUnit = m7100::kUnitPascal.id,
       .rate = kTopRate,
       .measured = UltrasoundMeasured},
  };
  for (MeasType type : {kMeasIsoMach, kMeasUnbalance, kMeasLooseness, kMeasMisalignment, kMeasOther,
                        kMeasMedSpectrum, kMeasBear}) {
    cases.push_back({"evaluation of a spectrum", {Item(1, kMeasSpectrum, spectrum), Evaluation(type)}, true});
  }
  for (MeasType type : {kMeasSeverity1, kMeasLongTermAvg, kMeasSeverity2}) {
    cases.push_back({"evaluation of an overall value", {Item(1, kMeasStat, averages(3)), Evaluation(type)}, true});
  }
  return cases;
}


// The page's buffers by id, as evaluations find their sources.
class BufferList : public m7100::IDataBufferById {
 public:
  explicit BufferList(const std::vector<std::unique_ptr<m7100::DataBuffer>>& buffers) : buffers_(buffers) {}
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    for (const auto& buffer : buffers_) {
      if (buffer->GetItem().id == id) return buffer.get();
    }
    return nullptr;
  }

 private:
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& buffers_;
};

// How the board runs: free, or behind the trigger with a pre-trigger part (a negative one delays the record
// after the trigger). The stream carries trigger marks every 5 003 samples, and on the first and the last
// position of every third block, in every scene (a free run must ignore them).
struct Scene {
  const char* name;
  bool trigger;
  int preTrigger;
};

constexpr Scene kScenes[] = {{"free run", false, 0}, {"pre-trigger", true, 25}, {"post-trigger delay", true, -20}};

struct Outcome {
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;  // as the measurement left them
  std::vector<std::vector<std::string>> blocks;  // per buffer, the snapshot after each block
  std::map<std::string, std::string> files;     // the data files the final records went to
  std::vector<std::string> processors;          // the processor type of each buffer
  int runPaths = 0;                             // processors with a run path
};

class SampleRunIdentity : public ::testing::Test {
 protected:
  SampleRunIdentity() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetEngineState().Reset();
    GetSpeedCheckParams() = McaParams();
    instrument.InitCnt(1, 1);
    instrument.boards[0].sourceKind = kSourceMath;
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &globals, &limits};
  }
  ~SampleRunIdentity() override {
    GetSpeedCheckParams() = McaParams();
    instrument.boards[0].run.trigger = 0;
  }

  static void SetUpTestSuite() {
    pm::test::WorkLayout();
    static pm::test::TempDir dir;
    recordings = new std::map<int, Recording>();
    for (int rate : {kRate, kTopRate}) (*recordings)[rate] = MakeRecording(dir.wpath(), rate);
  }
  static void TearDownTestSuite() {
    delete recordings;
    recordings = nullptr;
  }

  // Each rate's recording was made whole, every channel.
  static void ExpectRecordings() {
    ASSERT_NE(recordings, nullptr);
    for (const auto& [rate, recording] : *recordings) {
      ASSERT_EQ(recording.size(), static_cast<std::size_t>(kBoardAcChannels)) << rate;
      for (const auto& channel : recording) {
        ASSERT_EQ(channel.size(), static_cast<std::size_t>(RecordedBlocks(rate) * kBlock)) << rate;
      }
    }
  }

  // The stream's arrays from the recording at the rate (repeated as often as the measurement needs), with the
  // scene's trigger marks and a tacho pulse every 2 731 samples at 24 Hz.
  static std::function<void(std::int64_t, ScriptedDevice::BlockArrays&)> Signal(int rate) {
    const Recording& recording = recordings->at(rate);
    return [&recording](std::int64_t first, ScriptedDevice::BlockArrays& arrays) {
      const auto length = static_cast<std::int64_t>(recording[0].size());
      for (int i = 0; i < kBlock; ++i) {
        const std::int64_t n = first + i;
        for (int c = 0; c < kBoardAcChannels; ++c) arrays.channels[c][i] = recording[c][n % length];
        arrays.tachoMarks[i] = n % 2731 == 0 ? 1 : 0;
        arrays.speeds[i] = 24.0;
        const bool edge = (n / kBlock) % 3 == 1 && (i == 0 || i == kBlock - 1);
        arrays.triggerMarks[i] = n % 5003 == 4000 || edge ? 1 : 0;
      }
    };
  }

  // The buffers measured on one board at the rate with the run path on or off, until the source ends after
  // blocks.
  using Buffers = std::vector<std::unique_ptr<m7100::DataBuffer>>;
  Outcome Measure(const std::function<Buffers()>& make, const Scene& scene, bool runs, int rate, int blocks,
                  const std::filesystem::path& folder) {
    Buffers buffers = make();
    Outcome outcome;
    outcome.blocks.resize(buffers.size());
    std::vector<HwModul*> moduls;
    MeasEngine engine(context, [&](const ProcessorSetupContext& c) {
      auto device = std::make_unique<ScriptedDevice>();
      device->rate = rate;
      device->maxRate = rate;
      device->dc[0] = 1000.0;
      device->speed = 24.0;
      device->abortAfter = blocks;
      device->signal = Signal(rate);
      device->beforeBlock = [&](int block) {
        if (block == 0) return;
        for (std::size_t b = 0; b < buffers.size(); ++b) outcome.blocks[b].push_back(Snapshot(*buffers[b]));
      };
      auto modul = std::make_unique<HwModul>(c, std::move(device));
      modul->SetSampleRuns(runs);
      moduls.push_back(modul.get());
      return modul;
    });
    EXPECT_TRUE(engine.Open(nullptr));
    // As a page does, the run block is set before the buffers, whose set-up checks their trigger against it:
    // the tacho trigger, which every type takes (a speed or a phase refuses the external one).
    instrument.boards[0].run.trigger = scene.trigger ? MeasPlaceOptions::kTacho : MeasPlaceOptions::kFreerun;
    instrument.boards[0].run.triggerMode = 1;
    instrument.boards[0].run.preTrigger = scene.preTrigger;
    instrument.boards[0].trigMode = 2;
    std::filesystem::create_directories(folder);
    BufferList all(buffers);
    for (const auto& buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      EXPECT_TRUE(engine.AddBuffer(buffer.get(), &all, code, errors, warnings))
          << "type " << buffer->GetMeasDef().type << " code " << code << " " << Joined(errors);
      buffer->OpenOutputFile(folder.wstring());
    }
    std::vector<CString> errors;
    EXPECT_TRUE(engine.EndInitialisation(errors, 0))
        << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
    for (HwModul* modul : moduls) {
      for (const auto& processor : modul->GetProcessors()) {
        outcome.processors.push_back(typeid(*processor).name());
        outcome.runPaths += processor->HasRunPath() ? 1 : 0;
      }
    }
    EXPECT_TRUE(engine.Start());
    // A guard only: a sanitizer build on a busy machine takes minutes where an optimised one takes seconds.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(engine.IsThreadAlive());
    engine.Close();
    for (std::size_t b = 0; b < buffers.size(); ++b) outcome.blocks[b].push_back(Snapshot(*buffers[b]));
    outcome.files = FilesIn(folder);
    outcome.buffers = std::move(buffers);
    return outcome;
  }

  // The sensors of all channels in the unit the case measures, at 90 degree steps around the shaft.
  void UseSensorsFor(const TypeCase& c, const m7100::DataBuffer& first) {
    for (int ch = 0; ch < 4; ++ch) {
      AcSensor sensor = *instrument.GetAcSensor(ch);
      sensor.unit = first.GetMeasDef().GetUnitOrDefault();
      if (c.sensorUnit != m7100::kUnitNone) {
        sensor.unit = m7100::Unit();
        sensor.unit.id = c.sensorUnit;
        sensor.unit.prefix = c.sensorPrefix;
      }
      sensor.sensitivity = 1.0f;
      sensor.position = 90.0f * ch;
      instrument.SetAcSensor(ch, &sensor);
      DcSensor dc = *instrument.GetDcSensor(ch);
      dc.unit = sensor.unit;
      dc.sensitivity = 4.0f;
      dc.position = 90.0f * ch;
      instrument.SetDcSensor(ch, &dc);
    }
  }

  using Recording = std::vector<std::vector<double>>;  // per AC channel, in mV
  static std::map<int, Recording>* recordings;  // by rate
  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
};

std::map<int, SampleRunIdentity::Recording>* SampleRunIdentity::recordings = nullptr;

// Each type alone on the board, in each scene: the record after every block and the data files the same.
TEST_F(SampleRunIdentity, EveryFactoryTypeGivesTheSameRecordsOnBothPaths) {
  ASSERT_NO_FATAL_FAILURE(ExpectRecordings());
  pm::test::TempDir dir;
  int n = 0;
  for (const TypeCase& c : FactoryTypes()) {
    auto make = [&c] {
      Buffers buffers;
      for (const ProjectItem& item : c.items) buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
      return buffers;
    };
    UseSensorsFor(c, *make()[0]);
    for (const Scene& scene : kScenes) {
      // A measurement over revolutions counts trigger pulses: without a trigger it is refused.
      if (!scene.trigger && make()[0]->GetMeasDef().IsTriggerControlled()) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + scene.name);
      const std::filesystem::path base = std::filesystem::path(dir.path()) / std::to_string(++n);
      const int blocks = MeasuredBlocks(c.rate, c.blocks);
      const Outcome reference = Measure(make, scene, false, c.rate, blocks, base / "reference");
      const Outcome runs = Measure(make, scene, true, c.rate, blocks, base / "runs");
      ASSERT_EQ(reference.processors.size(), c.items.size());
      EXPECT_EQ(runs.runPaths > 0, c.runPath);
      ASSERT_EQ(reference.blocks.size(), runs.blocks.size());
      for (std::size_t k = 0; k < reference.blocks.size(); ++k) {
        ASSERT_EQ(reference.blocks[k].size(), static_cast<std::size_t>(blocks));
        for (std::size_t block = 0; block < reference.blocks[k].size(); ++block) {
          ASSERT_TRUE(reference.blocks[k][block] == runs.blocks[k][block]) << "buffer " << k << " after block " << block;
        }
      }
      EXPECT_TRUE(reference.files == runs.files);
      // The types on the run path, and those whose results are checked, stored final records in every scene on
      // both paths: the comparison covered results.
      if (c.runPath || c.measured) {
        EXPECT_GT(StoredBytes(reference.files), 0u);
        EXPECT_GT(StoredBytes(runs.files), 0u);
      }
      if (c.measured) {
        SCOPED_TRACE("results");
        c.measured(*reference.buffers[0]);
        c.measured(*runs.buffers[0]);
      }
    }
  }
}

// Processors with and without a run path side by side on one board, a spectrum with two evaluations of it and an
// order spectrum that takes its speed from the tacho: the runs of the ones end at the events of the others.
TEST_F(SampleRunIdentity, MixedProcessorsOfOneBoardGiveTheSameRecordsOnBothPaths) {
  ASSERT_NO_FATAL_FAILURE(ExpectRecordings());
  const TypeCase mixed{"mixed",
                       {Item(1, kMeasSpectrum, Spectrum), Item(2, kMeasStat, Averages(3)),
                        Item(3, kMeasTime, Waveform), Item(4, kMeasDc, Averages(5)),
                        Item(5, kMeasSpectrum, [](MeasDef& def) {
                          Spectrum(def);
                          def.settings.spectrum.zoom = 1;
                        }),
                        Item(6, kMeasOrderSpectrum), Item(7, kMeasPhaseShift), Item(8, kMeasOctave),
                        Evaluation(kMeasIsoMach, 9, 1), Evaluation(kMeasBear, 10, 1)},
                       true};
  auto make = [&mixed] {
    Buffers buffers;
    for (const ProjectItem& item : mixed.items) buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
    return buffers;
  };
  UseSensorsFor(mixed, *make()[0]);
  pm::test::TempDir dir;
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const std::filesystem::path base = std::filesystem::path(dir.path()) / scene.name;
    const Outcome reference = Measure(make, scene, false, mixed.rate, kSettledBlocks, base / "reference");
    const Outcome runs = Measure(make, scene, true, mixed.rate, kSettledBlocks, base / "runs");
    ASSERT_EQ(reference.processors.size(), mixed.items.size());
    EXPECT_GE(runs.runPaths, 5);
    ASSERT_EQ(reference.blocks.size(), runs.blocks.size());
    for (std::size_t k = 0; k < reference.blocks.size(); ++k) {
      ASSERT_EQ(reference.blocks[k].size(), static_cast<std::size_t>(kSettledBlocks));
      for (std::size_t block = 0; block < reference.blocks[k].size(); ++block) {
        ASSERT_TRUE(reference.blocks[k][block] == runs.blocks[k][block]) << "buffer " << k << " after block " << block;
      }
    }
    EXPECT_TRUE(reference.files == runs.files);
    // Free running, every buffer stored final records (behind the trigger the evaluations wait longer).
    for (const auto& file : reference.files) {
      if (!scene.trigger) {
        EXPECT_FALSE(file.second.empty()) << file.first;
      }
    }
  }
}

}  // namespace
