// The ultrasound page: the waveform's value range after a start and after Auto Scale, bad
// waveforms (empty, samples that are no number), the level graph's range from the settings
// and the boards' own sensor given back when the page closes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "boards/AudioLevel.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/MyStaticDisplay.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "engine/single/UltrasoundValues.h"
#include "modules/ultrasound/ScreenModulUltrasound.h"
#include "modules/ultrasound/UltrasoundSettings.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/TextCodec.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;

// A tone in the band the sensor hears (30 to 50 kHz) of the frequency (Hz) and peak, one
// hand-over long, as the ultrasound chain hands it over: band-passed, and mixed down with the
// chain's 35 kHz sine for the ear.
UltrasoundValues Tone(double hz, double peak) {
  UltrasoundValues values;
  values.rms = peak / std::sqrt(2.0);
  values.crest = std::sqrt(2.0);
  values.signal.resize(65536);
  values.audio.resize(65536);
  for (std::size_t i = 0; i < values.signal.size(); ++i) {
    const double t = static_cast<double>(i) / 196608.0;
    values.signal[i] = peak * std::sin(2.0 * M_PI * hz * t);
    values.audio[i] = values.signal[i] * std::sin(2.0 * M_PI * 35000.0 * t);
  }
  return values;
}

class UltrasoundPage : public pm::test::ScreenScene {
 protected:
  UltrasoundPage() : UltrasoundPage(2, 1225, 864) {}
  UltrasoundPage(int style, int width, int height)
      : ScreenScene(style, width, height), previous_(pm::SetAudioBackend(&device_)) {}
  ~UltrasoundPage() override { pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_); }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    ScreenScene::TearDown();
  }
  void Enter() {
    page_ = std::make_unique<ScreenModulUltrasound>();
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulUltrasound& Page() { return *page_; }
  std::pair<double, double> Bounds() {
    m7100::DataBuffer* buffer = Page().GetTimeBuffer();
    return {buffer->GetMinimum(), buffer->GetMaximum()};
  }
  // The top of the waveform's value axis as the graph shows it (widened to a round number),
  // rebuilt as the poll rebuilds it for new data.
  double ShownTop() {
    Page().GetTimeGraph().Rebuild();
    ui.RunUntilIdle();
    return Page().GetTimeGraph().GetLinearPane().GetOrdinate()->GetShownMax();
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "ultrasound";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<ScreenModulUltrasound> page_;
  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
};

TEST_F(UltrasoundPage, TheFirstWaveformIsShownWithinThreeTimesItsPeakThenEachWithinItsOwn) {
  Enter();
  Page().TakeReading(Tone(40000.0, 2.0));
  EXPECT_NEAR(Bounds().first, -6.0, 1e-3);
  EXPECT_NEAR(Bounds().second, 6.0, 1e-3);
  const double firstTop = ShownTop();
  EXPECT_GE(firstTop, 6.0);
  EXPECT_LT(firstTop, 12.0);
  // The graph follows: the smaller waveform is not shown in the first one's range.
  Page().TakeReading(Tone(45000.0, 0.5));
  EXPECT_NEAR(Bounds().second, 0.5, 1e-3);
  EXPECT_NEAR(Bounds().first, -0.5, 1e-3);
  const double secondTop = ShownTop();
  EXPECT_GE(secondTop, 0.5);
  EXPECT_LT(secondTop, 1.0);
  ui.AdvanceClock(ScreenModul::kPollMs);
  ui.RunUntilIdle();
  Shot("waveform");
  // Auto Scale: three times the last waveform's peak, which then stays.
  Page().OnGraphKey2();
  EXPECT_NEAR(Bounds().second, 1.5, 1e-3);
  EXPECT_EQ(Page().GetTimeBuffer()->GetValueCount(), 65536);

  // An empty waveform leaves buffer and bounds; samples that are no number are passed over;
  // a silent waveform keeps the bounds (no empty range).
  UltrasoundValues empty;
  Page().TakeReading(empty);
  EXPECT_NEAR(Bounds().second, 1.5, 1e-3);
  EXPECT_EQ(Page().GetTimeBuffer()->GetValueCount(), 65536);
  UltrasoundValues odd = Tone(40000.0, 1.0);
  odd.signal[10] = std::numeric_limits<double>::quiet_NaN();
  odd.signal[11] = std::numeric_limits<double>::infinity();
  Page().TakeReading(odd);
  EXPECT_NEAR(Bounds().second, 1.0, 1e-3);
  UltrasoundValues silent;
  silent.signal.assign(1024, 0.0);
  Page().TakeReading(silent);
  EXPECT_NEAR(Bounds().second, 1.0, 1e-3);
  EXPECT_NEAR(Bounds().first, -1.0, 1e-3);
}

// The waveform is the ultrasound sensor's signal: its axis has the sensor's unit (Pa for the
// page's own sound pressure sensor), for whatever sensor the settings hold, and its values are
// the band-passed signal's (a tone of 0.1 Pa RMS reads totRMS 0.100), not the mixed-down one's.
TEST_F(UltrasoundPage, TheWaveformIsInTheSensorsUnit) {
  struct Case {
    m7100::Unit unit;
    const char* shown;
  };
  for (const Case& c : {Case{m7100::kUnitPascal, "Pa"}, Case{m7100::kUnitGAcc, "g"}}) {
    SCOPED_TRACE(c.shown);
    GetUltrasoundSettings().sensor = UltrasoundSettings::DefaultSensor();
    GetUltrasoundSettings().sensor.unit = c.unit;
    Enter();
    Page().TakeReading(Tone(40000.0, 0.1 * std::sqrt(2.0)));
    ShownTop();
    EXPECT_EQ(pm::WideToUtf8(Page().GetTimeGraph().GetOrdinateUnitText().GetString()), c.shown);
    m7100::DataBuffer* buffer = Page().GetTimeBuffer();
    ASSERT_EQ(buffer->GetValueCount(), 65536);
    const double* samples = dynamic_cast<m7100::DataBufferTime*>(buffer)->GetSamples();
    double sum = 0.0;
    for (int i = 0; i < 65536; ++i) sum += samples[i] * samples[i];
    EXPECT_NEAR(std::sqrt(sum / 65536), 0.100, 5e-4) << "the RMS totRMS reads";
    if (c.unit == m7100::kUnitPascal) Shot("waveform-in-pa");
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
  GetUltrasoundSettings().sensor = UltrasoundSettings::DefaultSensor();
}

TEST_F(UltrasoundPage, TheBoardsSensorIsGivenBackWhenThePageCloses) {
  const AcSensor own = *GetInstrument().GetAcSensorConfig(0);
  UltrasoundSettings& settings = GetUltrasoundSettings();
  settings.sensor = UltrasoundSettings::DefaultSensor();
  settings.sensor.sensitivity = own.sensitivity * 3.0 + 1.0;
  Enter();
  EXPECT_EQ(GetInstrument().GetAcSensorConfig(0)->sensitivity, settings.sensor.sensitivity);
  Page().Close(false);
  EXPECT_EQ(GetInstrument().GetAcSensorConfig(0)->sensitivity, own.sensitivity);
  Page().DestroyWindow();
  page_.reset();
}

// The classic style's function buttons: the volume stands in the gap between buttons 11 and 10
// (which step it), from the start, not on button 11.
class UltrasoundButtons : public UltrasoundPage {
 protected:
  UltrasoundButtons() : UltrasoundPage(1, 1140, 800) {}
};

TEST_F(UltrasoundButtons, TheVolumeStandsInTheGapBetweenItsButtons) {
  AudioLevel::Get().SetVolume(-50);
  Enter();
  MyStaticDisplay& upper = GetButtonLabel(1, 1);
  MyStaticDisplay& lower = GetButtonLabel(1, 2);
  CString text;
  upper.GetWindowText(text);
  EXPECT_EQ(pm::WideToUtf8(text.str()), "Volume");
  lower.GetWindowText(text);
  EXPECT_EQ(pm::WideToUtf8(text.str()), "0");
  EXPECT_TRUE(upper.IsWindowVisible() && lower.IsWindowVisible());
  EXPECT_TRUE(GetStandardPanel().GetEntry(11, 0).ShownText().IsEmpty());
  EXPECT_EQ(GetStandardPanel().GetEntry(10, 0).enabled, 0);  // at the bottom already
  Shot("volume-buttons");
  AudioLevel::Get().SetVolume(0);
}

}  // namespace
