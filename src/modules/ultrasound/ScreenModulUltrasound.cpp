/*
 * Runs the ultrasound page: a level graph above a waveform graph, both fed from one listening
 * engine. StartMeasurement empties the graphs and starts the engine, and a non-null engine_ is
 * what counts as measuring. The poll timer then fetches the engine's values and passes them to
 * TakeReading, which updates the level graph and fills the time buffer; the same tick rebuilds the
 * waveform graph if the buffer is marked as new. Stopping has two steps: StopMeasurement asks the
 * engine to stop, and OnMeasStopped kills the timer, releases the engine and brings keys and
 * header up to date.
 */
#include "modules/ultrasound/ScreenModulUltrasound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "boards/AudioOutput.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/ValueReadings.h"
#include "engine/single/MeasEngineStethoscope.h"
#include "graphs/meters/CGraphUltrasound.h"
#include "modules/ultrasound/UltrasoundDlg.h"
#include "modules/ultrasound/UltrasoundSettings.h"
#include "platform/base/WinTime.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "shell/AudioPageSteps.h"
#include "shell/LayerWndRecPreview.h"

namespace {

constexpr int kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15;
constexpr int kModuleSwitchKey = 7;
constexpr UINT kLevelGraphId = 0x5C1;
constexpr std::uint32_t kTimeBufferId = 1;
// The band-passed signal the engine hands over: 65536 samples at the ultrasound rate.
constexpr float kWaveformRate = 196608.0f;
// At 196608 samples a second, 65536 samples last a third of a second.
constexpr std::int32_t kWaveformSamples = 65536;

// The setters take addresses, so each value needs a named local. The upper band limit of 90000
// stays below half the sampling rate, 98304, as sampling theory demands.
MeasDef WaveformDefinition() {
  MeasDef def = MeasDef::Default();
  def.SetType(kMeasTime);
  const float low = 10000.0f;
  const float high = 90000.0f;
  const float rate = kWaveformRate;
  const std::int32_t samples = kWaveformSamples;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetSamplingFrequency(&rate);
  def.SetSampleCount(&samples);
  return def;
}

// Translates the engine's values into what the level graph takes: the integer flags become
// booleans, and the waveform goes into the first slot of the reading's values.
UltrasoundReading ReadingOf(const UltrasoundValues& v) {
  UltrasoundReading reading;
  reading.level = v.rms;
  reading.shockFactor = v.crest;
  reading.overload = v.overload != 0;
  reading.icpError = v.icpError != 0;
  reading.reference = v.scale;
  reading.values[0] = v.signal;
  return reading;
}

}  // namespace

// The time buffer is made once with the page and kept over all its measurements: a start resets it
// instead of making a new one, so the time graph can stay bound to it.
ScreenModulUltrasound::ScreenModulUltrasound()
    : timeBuffer_(DataBufferHolder::FromMeasDef(WaveformDefinition(), kTimeBufferId)) {
  // The page sets the waveform's bounds itself (ScaleToPeak): the value axis shows the bounds
  // of the waveform at hand, not the widest since the start.
  if (m7100::DataBuffer* buffer = timeBuffer_.Get()) buffer->GetItem().node.measurement.evalSettings.SetScaleMode(1);
}

ScreenModulUltrasound::~ScreenModulUltrasound() = default;

// ---- Life cycle

void ScreenModulUltrasound::Activate() {
  ScreenModul::Activate();
  const RECT area = GetWorkRect();
  // A level graph left from an earlier activation loses its window here, before the assignment
  // below deletes the object.
  if (levelGraph_ != nullptr) levelGraph_->DestroyWindow();
  levelGraph_ = std::make_unique<CGraphUltrasound>();
  levelGraph_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, area, this, kLevelGraphId);
  const UltrasoundSettings& settings = GetUltrasoundSettings();
  levelGraph_->SetRange(settings.dbMin, settings.dbMax);
  // The unit is set before the time graph is bound to the buffer, so the graph meets the sensor's
  // unit from the start.
  TakeSensorUnit();
  timeGraph_.CreateForBuffer(this, timeBuffer_.Get());
  timeGraph_.SetSelected(true, false);
  LayoutGraphs();
  ApplyChannelSelection(&settings.sensor, 1);
  UpdateSoftKeys();
  UpdateHeader();
}

// The engine is released before the level graph goes. From then on levelGraph_ is null, which
// LayoutGraphs, RedrawLevel, TakeReading and the timer test for, so a late call finds nothing to
// draw on.
void ScreenModulUltrasound::Close(bool /*force*/) {
  ApplySensorList(&GetUltrasoundSettings().sensor, 1);
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  ReleaseEngine();
  buffering_.reset();
  if (levelGraph_ != nullptr) {
    levelGraph_->DestroyWindow();
    levelGraph_.reset();
  }
  CloseRecPreview();
}

// Stops the poll while the window handle is still there, then gives up the engine and the
// buffering notice before the base class handles the destruction.
void ScreenModulUltrasound::OnDestroy() {
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  ReleaseEngine();
  buffering_.reset();
  ScreenModul::OnDestroy();
}

void ScreenModulUltrasound::ReleaseEngine() { ReleaseAudioEngine(engine_); }

// Divides the work area from top to bottom. CreateRecPreview reports in rest what the record
// preview leaves; the level graph takes its preferred height of that and the waveform the
// remainder. With a rest 400 high and a preferred height of 150 the waveform gets 250; with a rest
// of only 100 the level graph takes it all and the waveform gets a height of 0.
void ScreenModulUltrasound::LayoutGraphs() {
  if (levelGraph_ == nullptr) {
    CloseRecPreview();
    return;
  }
  RECT rest{};
  CreateRecPreview(rest, GetWorkRect());
  const int height = std::min<int>(CGraphUltrasound::GetPreferredHeight(), rest.bottom - rest.top);
  levelGraph_->MoveWindow(rest.left, rest.top, rest.right - rest.left, height, TRUE);
  RedrawLevel();
  const RECT below{rest.left, rest.top + height, rest.right, rest.bottom};
  timeGraph_.PlaceAndShow(below, 0);
  timeGraph_.Rebuild();
}

// Counts only the redraws that reach an existing window; LevelRedraws hands the count out.
void ScreenModulUltrasound::RedrawLevel() {
  if (levelGraph_ == nullptr || levelGraph_->GetSafeHwnd() == nullptr) return;
  levelGraph_->Redraw();
  ++levelRedraws_;
}

// Takes the sensor that the instrument holds for channel 0 back into the module's settings, but
// only while a board is found. Without one the settings keep the sensor they have.
void ScreenModulUltrasound::OnLayout1() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Refresh();
  std::uint32_t board = 0;
  if (GetInstrument().FindHwBoard(board)) {
    if (const AcSensor* sensor = GetInstrument().GetAcSensorConfig(0)) GetUltrasoundSettings().sensor = *sensor;
  }
}

void ScreenModulUltrasound::ResizeGraph() {
  RedrawLevel();
  LayoutGraphs();
}

// ---- Measurement

void ScreenModulUltrasound::StartMeasurement() {
  // One engine at a time: a start during a measurement changes nothing.
  if (engine_ != nullptr) return;
  if (levelGraph_ != nullptr) {
    levelGraph_->ClearReading();
    RedrawLevel();
  }
  // Graph and buffer are emptied before the hardware check, so a start refused there leaves an
  // empty page and no old reading that could pass for a new one.
  timeBuffer_.Get()->Reset();
  // The settings' sensor may have changed since Activate, for example through OnLayout1, so its
  // unit is taken again for each measurement.
  TakeSensorUnit();
  timeGraph_.Rebuild();
  if (!CheckMeasHardware()) return;
  // Only a start that succeeds clears scaled_, which gives the first waveform of the measurement
  // its wider bounds in ScaleToPeak.
  if (StartAudioEngine(*this, engine_, 1, {0}, nullptr, false)) scaled_ = false;
  UpdateSoftKeys();
  UpdateHeader();
}

// The waveform is the ultrasound sensor's signal: its values are in the sensor's unit (a
// sound pressure sensor's in Pa), not in the unit a new definition starts with.
void ScreenModulUltrasound::TakeSensorUnit() {
  m7100::DataBuffer* buffer = timeBuffer_.Get();
  if (buffer == nullptr) return;
  const m7100::Unit unit = GetUltrasoundSettings().sensor.unit;
  buffer->Lock();
  buffer->GetMeasDef().SetUnit(&unit);
  buffer->Unlock();
}

// True from the request to stop until OnMeasStopped gives up the engine; IsMeasuring stays true
// for that time as well.
bool ScreenModulUltrasound::IsMeasurementEnding() { return engine_ != nullptr && engine_->IsStopRequested(); }

// Passes the request on and leaves engine_ in place. The page goes on counting as measuring until
// OnMeasStopped releases the engine, so nothing that needs it gone may follow directly.
void ScreenModulUltrasound::StopMeasurement() {
  if (engine_ != nullptr) engine_->Stop();
}

void ScreenModulUltrasound::TakeReading(const UltrasoundValues& values) {
  values_ = values;
  if (levelGraph_ != nullptr) {
    levelGraph_->SetReading(ReadingOf(values_));
    RedrawLevel();
  }
  // The sensor's band-passed signal: the mixed-down one (what the ear gets) is its product with
  // the unit sine of the mixer, whose RMS would read 1/sqrt 2 of the sensor's.
  const std::vector<double>& wave = values_.signal;
  // Values without a waveform still update the level graph above; the time buffer then keeps its
  // last waveform.
  if (wave.empty()) return;
  auto* buffer = dynamic_cast<m7100::DataBufferTime*>(timeBuffer_.Get());
  if (buffer == nullptr) return;
  const int n = static_cast<int>(wave.size());
  buffer->Lock();
  // If the allocation fails, nothing is written and no new data is announced. Otherwise the buffer
  // has one status byte for each sample, and all n are cleared along with the samples'
  // replacement.
  if (buffer->Allocate(n)) {
    std::memset(buffer->GetStatusBytes(), 0, static_cast<std::size_t>(n));
    std::copy(wave.begin(), wave.end(), buffer->GetSamples());
    MeasHeader header;
    header.itemId = kTimeBufferId;
    header.time = GetLocalFileTime();
    header.measTime = header.time;
    header.valueCount = static_cast<std::uint32_t>(n);
    header.averages = 1;
    buffer->NewData(header, false, false);
    // ScaleToPeak reads the count and the samples back from the buffer, so it must follow their
    // writing, and it takes no lock itself: both of its callers hold the buffer's lock.
    ScaleToPeak();
  }
  buffer->Unlock();
}

// The bounds follow the waveform's peak: three times the first one after a reset, so that
// the start of a signal is seen whole, then each waveform's own. Samples that are no number
// are passed over; a peak of 0 or none leaves the bounds as they are.
void ScreenModulUltrasound::ScaleToPeak() {
  auto* buffer = dynamic_cast<m7100::DataBufferTime*>(timeBuffer_.Get());
  if (buffer == nullptr) return;
  const int n = buffer->GetValueCount();
  const double* samples = buffer->GetSamples();
  double peak = 0.0;
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(samples[i])) peak = std::max(peak, std::fabs(samples[i]));
  }
  if (!(peak > 0.0) || !std::isfinite(peak)) return;
  if (!scaled_) {
    // With a first peak of 0.5 the axis runs from -1.5 to 1.5; a second waveform with the same
    // peak narrows it to -0.5 to 0.5.
    peak *= 3.0;
    scaled_ = true;
  }
  buffer->SetExtremes(-peak, peak);
}

void ScreenModulUltrasound::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  // The reading is taken before the buffer is tested for new data below, so a waveform fetched in
  // this tick is also drawn in this tick.
  if (levelGraph_ != nullptr && engine_ != nullptr) {
    UltrasoundValues values;
    engine_->GetUltrasoundValues(values);
    TakeReading(values);
  }
  m7100::DataBuffer& buffer = *timeBuffer_.Get();
  buffer.Lock();
  // Test, rebuild and clearing of the mark happen under one lock. If the lock were given up in
  // between, data written meanwhile could lose its mark without having been drawn.
  if (buffer.IsNewData()) {
    timeGraph_.Rebuild();
    buffer.SetNewData(false);
  }
  buffer.Unlock();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  RefreshVolumeLabel();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // A stop asked for in the progress display reaches the engine only through this poll, so it
    // takes effect at the next tick.
    if (progress->IsStopRequested() && engine_ != nullptr) engine_->Stop();
  }
  if (engine_ != nullptr) ShowSoundState(*this, *engine_, buffering_, toldSilent_);
}

// Finishes a measurement whose engine has ended. The timer is killed before the engine is
// released, and keys and header come after that, because they ask IsMeasuring, which looks at
// engine_.
void ScreenModulUltrasound::OnMeasStopped() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // How the measurement ended is kept in a local, as the engine is gone by the time the user is
  // told of it below.
  const AudioEnd end = ReleaseEndedAudioEngine(engine_, toldSilent_);
  buffering_.reset();
  RedrawLevel();
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
  // Last: the page may be gone when a box returns (Home).
  TellAudioEnd(end);
}

// ---- Settings

bool ScreenModulUltrasound::OpenToolsMenu() {
  {
    // The text also labels a key and may hold line breaks, which the one-line caption replaces
    // with blanks. The surrounding block ends the caption object's life before UpdateHeader writes
    // the status bar.
    CString title = g_TextsUltrasound.UltrasoundSettings;
    title.Replace(L"\n", L" ");
    StatusBarCaption caption(title);
    UltrasoundSettings& settings = GetUltrasoundSettings();
    UltrasoundDlg dialog;
    dialog.SetSettings(settings);
    if (dialog.DoModal(false)) {
      // The settings variable is a reference to the module's own settings, so the old limits must
      // be copied before the dialog's result overwrites them; otherwise the comparison below would
      // never find a change.
      const UltrasoundSettings before = settings;
      settings = dialog.GetSettings();
      if ((settings.dbMin != before.dbMin || settings.dbMax != before.dbMax) && levelGraph_ != nullptr) {
        levelGraph_->SetRange(settings.dbMin, settings.dbMax);
        RedrawLevel();
      }
    }
  }
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

// ---- Keys

bool ScreenModulUltrasound::OnStartKey() {
  // A key press that closes the progress display is used up by that and neither starts nor stops a
  // measurement.
  if (CloseMeasProgress()) return true;
  if (engine_ != nullptr) {
    StopMeasurement();
  } else {
    StartMeasurement();
  }
  return true;
}

// With a notice of the progress display open, the key hides it and stops the measurement; in any
// other case it leaves the page for its parent.
bool ScreenModulUltrasound::OnStopKey() {
  MeasProgressUi* progress = MeasProgressUi::Get();
  if (progress != nullptr && progress->HasNotifyWnd()) {
    HideMeasProgress();
    StopMeasurement();
    return true;
  }
  return ExitToParent();
}

// Scales the waveform at hand afresh. Clearing scaled_ gives it bounds of three times its peak, as
// at a start; if the buffer holds no usable peak, the flag stays cleared and the next waveform
// gets them.
bool ScreenModulUltrasound::OnGraphKey2() {
  timeGraph_.ResetView();
  scaled_ = false;
  m7100::DataBuffer& buffer = *timeBuffer_.Get();
  buffer.Lock();
  ScaleToPeak();
  buffer.Unlock();
  timeGraph_.Rebuild();
  return true;
}

bool ScreenModulUltrasound::OnGraphKey3() {
  if (LayerWndRecPreview* preview = GetRecPreview()) {
    // Showing or hiding the preview changes the room left for the graphs, so they are laid out
    // again right after.
    preview->Show(!IsRecPreviewShown(), true);
    LayoutGraphs();
  }
  return true;
}

bool ScreenModulUltrasound::OnArrowKey(int vk) {
  // The lambda is the page's mute toggle. If the speaker's state can't be read, it leaves the
  // speaker as it is.
  return AudioPageArrowKey(*this, vk, [] {
    bool muted = false;
    if (GetSpeakerMuteState(muted)) SetSpeakerMute(!muted);
  });
}

// The result of UpdateListHeader decides which panes are written here: 0 leaves the main pane
// alone and empties pane 1, 1 writes the title and leaves pane 1 alone, and any other value does
// both.
void ScreenModulUltrasound::UpdateHeader() {
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  if (written != 0) bar.SetPaneTextAndPaint(g_TextsModuls.Ultrasound, 0, CMyStatusBar::kMainText);
  if (written == 1) return;
  bar.SetPaneText(CString(), 1, CMyStatusBar::kMainText);
}

// The first state that applies owns the keys: progress display, menu, list, record preview in view
// mode 1, then the page itself. Each branch returns, so a new state has to be placed by its
// precedence.
void ScreenModulUltrasound::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  const bool list = GetListWindow() != nullptr;
  // Shared by the menu, the list and the page's own keys. Key 6 is set only without a list, so a
  // list keeps what it put there; settings and main menu are blocked while measuring.
  auto moduleKeys = [&] {
    if (!list) {
      bar.SetKey(6, IsSpeakerMuted() ? &g_TextsStethoscope.Unmute : &g_TextsStethoscope.Mute, true, nullptr, &ftMute);
    }
    bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                    nullptr, &ftButton7);
    bar.SetKey(8, &g_TextsUltrasound.UltrasoundSettings, !measuring, nullptr, &ftToolsMenu);
    bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
  };
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    moduleKeys();
    return;
  }
  if (list) {
    SetListSoftKeys(false);
    moduleKeys();
    return;
  }
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStartMeas);
  for (int key : {kUp, kLeft, kRight, kDown}) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, measuring ? static_cast<Ftion*>(&ftStopMeas) : &ftExitToParent);
  LayerWndRecPreview* preview = GetRecPreview();
  if (GetViewMode() == 1) {
    SetPreviewSoftKeys(preview);
    return;
  }
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, preview != nullptr, nullptr,
             &ftMode1);
  // The lock is held just for the query and not while the keys are set.
  m7100::DataBuffer& buffer = *timeBuffer_.Get();
  buffer.Lock();
  const bool data = buffer.HasData();
  buffer.Unlock();
  // Usable during a measurement even before the first waveform has arrived, since the press then
  // prepares the bounds of the next one.
  bar.SetKey(1, &g_TextsUltrasound.AutoScaleBtn, data || measuring, nullptr, &ftAutoScale);
  bar.ClearKey(2);
  bar.ClearKey(3);
  bar.SetScrollKeyPair(2, GetVolumeKeyText(), CanVolumeUp(), &ftVolumeUp, CanVolumeDown(), &ftVolumeDown);
  moduleKeys();
}

void ScreenModulUltrasound::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  // Set ahead of the menu and list branches, so these four buttons are there in both cases as
  // well; changing sensors or settings and leaving are blocked while measuring.
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, measuring ? 0 : 1, 0);
  panel.SetButton(7, nullptr, &g_TextsUltrasound.UltrasoundSettings, measuring ? 0 : 1, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, measuring ? 0 : 1, 0);
  panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, measuring ? 0 : 1, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  // Buttons 2 and 4 are switched off here only for a start: both are set again further down, so
  // this loop has to stay in front.
  for (int button : {0, 1, 2, 4}) panel.SetButtonEnabled(button, 0, 0);
  m7100::DataBuffer& buffer = *timeBuffer_.Get();
  buffer.Lock();
  const bool data = buffer.HasData();
  buffer.Unlock();
  panel.SetButton(3, nullptr, &g_TextsUltrasound.AutoScaleBtn, data || measuring ? 1 : 0, 0);
  panel.SetButton(12, GetButtonPicture(measuring ? ButtonPicture::kStop : ButtonPicture::kStart),
                  measuring ? &g_TextsButtons.Stop : &g_TextsButtons.Start, 1, 0);
  panel.SetButton(2, nullptr, &g_TextsMenu.MainScreen, measuring ? 0 : 1, 0);
  SetVolumeButtons();
  panel.SetButtonEnabled(13, 0, 0);
  panel.SetButton(14, nullptr, IsSpeakerMuted() ? &g_TextsStethoscope.Unmute : &g_TextsStethoscope.Mute, 1, 0);
  LayerWndRecPreview* preview = GetRecPreview();
  panel.SetButton(4, nullptr, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr,
                  preview != nullptr ? 1 : 0, 0);
  if (preview != nullptr && IsRecPreviewShown()) preview->UpdateKeys();
}
