#pragma once
// A spectrum measured from end to end on a simulated board, over 2 to 200 Hz in 400 lines of
// 0.5 Hz (hanning, 4 averages) at 100 mV per unit. On the math board channel 0 carries 100 mV
// RMS at 30 Hz, so line 60 shows 1; the demonstration board can carry three steady tones
// instead. The engine runs as a page drives it: open, add the buffer, start, then every 125 ms
// lock-all, a look (a graph window's update), unlock-all, until it has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/fft/AnglesCounting.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace pm::test {

class EngineSpectrumRig {
 public:
  static constexpr float kMillivoltsPerUnit = 100.0f;

  EngineSpectrumRig() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(CommittedCoefFolder());
    GetEngineState().Reset();
    WorkLayout();
    instrument.InitCnt(1, 1);
    instrument.boards[0].SetMathSource();
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    InstallAnglesCountingReader();
    context = {&instrument, &GetInstrumentGlobals(), &limits};
  }
  ~EngineSpectrumRig() {
    pm::SetAnglesCountingReader(nullptr);
    for (const std::filesystem::path& file : written_) std::filesystem::remove(file);
  }

  struct Tone {
    double hertz;
    double voltsRms;
  };
  // The demonstration board with three steady tones: its own profile in the demonstration
  // folder and the two extra profiles of the data folder, one tone each.
  void UseDemoTones(const Tone (&tones)[3]) {
    const AppPaths& paths = WorkLayout();
    std::filesystem::create_directories(paths.GetDemoPath());
    const std::filesystem::path files[3] = {std::filesystem::path(paths.GetDemoPath()) / "tones.txt",
                                            std::filesystem::path(paths.DataDir) / "demo1.txt",
                                            std::filesystem::path(paths.DataDir) / "demo2.txt"};
    for (int i = 0; i < 3; ++i) {
      std::ofstream(files[i]) << "0 " << tones[i].hertz << " " << tones[i].voltsRms << "\n";
      written_.push_back(files[i]);
    }
    instrument.boards[0].SetDemoSource(CString(L"tones.txt"));
  }

  // The spectrum buffer of channel 0 (AC coupling, 2 to 200 Hz, 400 lines, hanning, 4 averages).
  std::unique_ptr<m7100::DataBuffer> MakeBuffer(std::uint32_t id = 5) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasSpectrum));
    const std::uint8_t channel = 0;
    const float low = 2.0f;
    const float high = 200.0f;
    const std::int32_t lines = 400;
    const std::uint32_t averages = 4;
    EXPECT_TRUE(def.SetChannel(&channel));
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetLines(&lines);
    def.SetAverageCount(&averages);
    AcSensor sensor = *instrument.GetAcSensor(0);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kMillivoltsPerUnit;
    instrument.SetAcSensor(0, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // Runs the measurement to its end; look runs under the engine's lock every 125 ms.
  void Run(m7100::DataBuffer& buffer, const std::function<void()>& look) {
    MeasEngine engine(context);
    ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    std::uint32_t code = 99;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    ASSERT_TRUE(engine.AddBuffer(&buffer, nullptr, code, errors, warnings));
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) {
      engine.LockAll();
      if (look) look();
      engine.UnlockAll();
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(125));
    }
    ASSERT_FALSE(engine.IsThreadAlive()) << "the measurement did not end within a minute";
    engine.Close();
    if (look) look();  // the page's last look after the stop
  }

  Instrument instrument;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  int polls = 0;

 private:
  std::vector<std::filesystem::path> written_;
};

}  // namespace pm::test
