#pragma once
// A measurement on the demonstration board (its profile starts with 25 Hz on AC input 0; the
// other AC inputs are silent), as a page runs it: the engine opened, the buffers added,
// started, then polled every 125 ms under its lock-all until it ends or two seconds have
// passed, stopped and closed. The buffers: a 1/3-octave spectrum weighted A on AC input 0
// and an orbit of AC inputs 0 and 1 (sensors at 45 and 135 degrees); a recording of AC inputs
// 0 and 1, DC input 0 and the tacho.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/WorkLayout.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace pm::test {

class DemoEngineRig {
 public:
  // Each poll, under the engine's lock-all; and what passes the time between polls.
  using Step = std::function<void()>;
  using Wait = std::function<void(int ms)>;

  DemoEngineRig() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder((std::filesystem::path(PM_DATA_DIR) / "KT9coef").wstring());
    GetEngineState().Reset();
    const std::filesystem::path demo(WorkLayout().GetDemoPath());
    std::filesystem::create_directories(demo);
    std::filesystem::copy_file(std::filesystem::path(PM_DATA_DIR) / "work" / "demo" / "KT9demo.txt",
                               demo / "KT9demo.txt", std::filesystem::copy_options::overwrite_existing);
    instrument.InitCnt(1, 1);
    instrument.boards[0].SetDemoSource(CString(L"KT9demo.txt"));
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &GetInstrumentGlobals(), &limits};
  }

  std::unique_ptr<m7100::DataBuffer> Octave(std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasOctave));
    def.settings.octave.channel = 0;
    def.settings.octave.unit = m7100::kUnitMmPerS;
    def.settings.octave.bandFraction = 1;
    def.settings.octave.weighting = 1;
    def.settings.octave.bandRange = 0;
    // The bank settles for about 3 s: four blocks after it still lie in the profile's steady 25 Hz start.
    def.settings.octave.averages = 4;
    // Levels in decibels: the A-weighted bands of a 25 Hz tone lie far below its linear total.
    item.node.measurement.evalSettings.SetAxisKindY(2);
    item.node.measurement.evalSettings.SetDbRange(80);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }
  std::unique_ptr<m7100::DataBuffer> Orbit(std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasOrbit));
    def.settings.orbit.channel = 0;
    def.settings.orbit.secondChannel = 1;
    def.settings.orbit.sampleCount = 2048;
    Sensor(0, 45.0f);
    Sensor(1, 135.0f);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // A recording of the given length into the records folder (set by the caller).
  std::unique_ptr<m7100::DataBuffer> Recording(std::uint32_t id, float seconds) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasRecord));
    ChannelSetup& channels = def.settings.record.recording;
    channels = ChannelSetup();
    channels.acOn[0] = channels.acOn[1] = 1;
    channels.dcOn[0] = 1;
    channels.tachoOn = 1;
    channels.sampleRate = 65536;
    def.settings.record.extra.lengthMinutes = seconds / 60.0f;
    Sensor(0, 0.0f);
    Sensor(1, 0.0f);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  void Measure(const std::vector<m7100::DataBuffer*>& buffers, const Step& poll, const Wait& wait) {
    MeasEngine engine(context);
    ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    Buffers all(buffers);
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors, warnings;
      ASSERT_TRUE(engine.AddBuffer(buffer, &all, code, errors, warnings))
          << code << " " << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
    }
    std::vector<CString> errors;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    auto pollLocked = [&] {
      engine.LockAll();
      poll();
      engine.UnlockAll();
    };
    // Two seconds of signal at least, and on until every buffer holds data: a busy machine or a
    // sanitizer build may deliver the first result later (five minutes of real time as a guard).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool filled = false;
    for (int n = 0; (n < 16 || !filled) && engine.IsThreadAlive() && std::chrono::steady_clock::now() < guard; ++n) {
      wait(125);
      pollLocked();
      engine.LockAll();
      filled = std::all_of(buffers.begin(), buffers.end(), [](m7100::DataBuffer* b) { return b->HasData(); });
      engine.UnlockAll();
    }
    engine.Stop(0, false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) wait(20);
    ASSERT_FALSE(engine.IsThreadAlive()) << "the measurement did not end";
    // The page's last poll shows what the measurement left.
    pollLocked();
    engine.Close();
  }

  Instrument instrument;
  MeasDefLimits limits;
  ProcessorSetupContext context;

 private:
  class Buffers : public m7100::IDataBufferById {
   public:
    explicit Buffers(std::vector<m7100::DataBuffer*> buffers) : buffers_(std::move(buffers)) {}
    m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
      for (m7100::DataBuffer* b : buffers_) {
        if (b->GetItem().id == id) return b;
      }
      return nullptr;
    }

   private:
    std::vector<m7100::DataBuffer*> buffers_;
  };

  void Sensor(int channel, float position) {
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = m7100::kUnitMmPerS;
    sensor.sensitivity = 100.0f;
    sensor.position = position;
    instrument.SetAcSensor(channel, &sensor);
  }
};

}  // namespace pm::test
