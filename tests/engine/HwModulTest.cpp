// The module of a board over a scripted board device, with real processors, stream manager and buffers.

#include "engine/HwModul.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ScriptedDevice.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/McaParams.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessor.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::ScriptedDevice;

constexpr double kAmplitude = 141.4213562373095;
constexpr float kAcSensitivity = 2.5f;
constexpr float kDcSensitivity = 4.0f;
const double kDcRaw = 1359.0 * 24100.0 / 32768.0;

double Rms(const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += values[i] * values[i];
  }
  return n > 0 ? std::sqrt(sum / n) : 0.0;
}

class ModulTest : public ::testing::Test {
 protected:
  ModulTest() {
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
  ~ModulTest() override { GetSpeedCheckParams() = McaParams(); }

  MeasEngine::ModulFactory Factory() {
    return [this](const ProcessorSetupContext& c) {
      auto device = std::make_unique<ScriptedDevice>();
      configure(*device);
      devices.push_back(device.get());
      auto modul = std::make_unique<HwModul>(c, std::move(device));
      moduls.push_back(modul.get());
      return modul;
    };
  }

  // A time waveform on AC channel 3: band 1 to 1000 Hz, 8192 samples, one average.
  std::unique_ptr<m7100::DataBuffer> Waveform(std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const std::uint8_t channel = 3;
    EXPECT_TRUE(def.SetChannel(&channel));
    const float low = 1.0f;
    const float high = 1000.0f;
    EXPECT_TRUE(def.SetLowFrequency(&low));
    EXPECT_TRUE(def.SetHighFrequency(&high));
    const std::int32_t samples = 8192;
    EXPECT_TRUE(def.SetSampleCount(&samples));
    const std::uint32_t averages = 1;
    def.SetAverageCount(&averages);
    AcSensor sensor = *instrument.GetAcSensor(3);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kAcSensitivity;
    instrument.SetAcSensor(3, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // A DC value on DC channel 0, three averages.
  std::unique_ptr<m7100::DataBuffer> DcValue(std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasDc));
    const std::uint8_t channel = 0;
    EXPECT_TRUE(def.SetChannel(&channel));
    const std::uint32_t averages = 3;
    EXPECT_TRUE(def.SetAverageCount(&averages));
    DcSensor sensor = *instrument.GetDcSensor(0);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kDcSensitivity;
    sensor.offset = 0.0f;
    instrument.SetDcSensor(0, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool AddAll(MeasEngine& engine, std::vector<m7100::DataBuffer*> buffers) {
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      if (!engine.AddBuffer(buffer, nullptr, code, errors, warnings)) {
        ADD_FAILURE() << "buffer " << buffer->GetItem().id << " code " << code << " errors " << errors.size()
                      << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
        return false;
      }
    }
    return true;
  }

  // The page's poll: lock-all, a read, unlock-all until the thread has ended (at most a minute).
  bool Poll(MeasEngine& engine, const std::function<void()>& read = {}) {
    for (int i = 0; i < 6000 && engine.IsThreadAlive(); ++i) {
      engine.LockAll();
      if (read) {
        read();
      }
      engine.UnlockAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !engine.IsThreadAlive();
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  // As the frame decoder delivers them: AC samples in the sensor's unit, DC values in millivolts.
  std::function<void(ScriptedDevice&)> configure = [](ScriptedDevice& device) {
    device.amplitude = kAmplitude / kAcSensitivity;
    device.dc[0] = kDcRaw;
  };
  std::vector<ScriptedDevice*> devices;
  std::vector<HwModul*> moduls;
};

TEST_F(ModulTest, AMeasurementFillsBothBuffersWithFinalRecordsAndEndsByItself) {
  auto waveform = Waveform(1);
  auto dc = DcValue(2);
  MeasEngine engine(context, Factory());
  ASSERT_TRUE(engine.Open(nullptr));
  ASSERT_TRUE(AddAll(engine, {waveform.get(), dc.get()}));
  ASSERT_TRUE(engine.HasWork());
  ASSERT_EQ(moduls.size(), 1u);
  std::vector<CString> errors;
  ASSERT_TRUE(engine.EndInitialisation(errors, 0));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));
  engine.Close();

  ASSERT_TRUE(waveform->IsFinal());
  EXPECT_EQ(waveform->GetHeader().averages, 1u);
  auto& time = static_cast<m7100::DataBufferTime&>(*waveform);
  ASSERT_EQ(time.GetValueCount(), 8192);
  EXPECT_NEAR(Rms(time.GetValues(), time.GetValueCount()), kAmplitude / std::sqrt(2.0) / kAcSensitivity,
              0.01 * kAmplitude / std::sqrt(2.0) / kAcSensitivity);
  ASSERT_TRUE(dc->IsFinal());
  EXPECT_EQ(dc->GetHeader().averages, 3u);
  EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*dc).GetValue(), kDcRaw / kDcSensitivity, 1e-9);
}

}  // namespace
