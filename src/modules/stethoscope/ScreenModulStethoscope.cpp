/*
 * Plays one or two AC channels on the audio output and shows the channel values on meters.
 * Activate loads the settings, sets up channels_ and creates the graph; StartMeasurement creates
 * engine_, whose existence is the page's measuring state. From then on a poll timer moves values
 * from the engine to the meters and watches for stop requests, until OnMeasStopped releases the
 * engine. Key handlers change channels_ and side_, pass the change to a running engine, and
 * rebuild the keys and header from that state.
 */
#include "modules/stethoscope/ScreenModulStethoscope.h"

#include "boards/AudioOutput.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "engine/single/MeasEngineStethoscope.h"
#include "graphs/meters/CGraphValues.h"
#include "modules/stethoscope/StethoscopeDialog.h"
#include "modules/stethoscope/StethoscopeSettings.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "shell/AudioPageSteps.h"
#include "shell/LayerWndRecPreview.h"

namespace {

constexpr int kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15;
constexpr int kModuleSwitchKey = 7;
constexpr int kVolumeLayer = 6;
constexpr UINT kGraphId = 0x5B1;
constexpr int kMaxChannels = 4;

const CString kChannelKeyTexts[kMaxChannels] = {CString(L" 1"), CString(L" 2"), CString(L" 3"), CString(L" 4")};

// The page has keys for four channels: a board with 6 counts as 4 here, and with 2 the keys for
// the third and fourth are disabled.
int AcCount() { return std::min(GetInstrument().GetAcChannelCount(), kMaxChannels); }

}  // namespace

ScreenModulStethoscope::ScreenModulStethoscope() = default;

ScreenModulStethoscope::~ScreenModulStethoscope() = default;

// ---- Life cycle

void ScreenModulStethoscope::Activate() {
  ScreenModul::Activate();
  // The settings must be loaded before RebuildChannels, which reads the stereo flag from them.
  LoadStethoscope(GetSettingsStore(), true);
  RebuildChannels();
  graph_ = std::make_unique<CGraphValues>();
  // A negative count would turn into a huge unsigned number, hence the lower bound of 0.
  graph_->SetBarCount(static_cast<unsigned>(std::max(GetInstrument().GetAcChannelCount(), 0)));
  const RECT area = GetWorkRect();
  graph_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, area, this, kGraphId);
  UpdateSideLabel();
  ShowRecPreviewAndRefresh(graph_.get(), area);
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulStethoscope::Close(bool /*force*/) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  // The engine goes before the graph that shows its values, and the graph's window is destroyed
  // before its object is freed.
  ReleaseEngine();
  buffering_.reset();
  if (graph_ != nullptr) {
    graph_->DestroyWindow();
    graph_.reset();
  }
  CloseRecPreview();
}

void ScreenModulStethoscope::OnDestroy() {
  // The timer is stopped while the window handle still exists, before the base class completes the
  // destruction.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  ReleaseEngine();
  buffering_.reset();
  ScreenModul::OnDestroy();
}

void ScreenModulStethoscope::ReleaseEngine() { ReleaseAudioEngine(engine_); }

RECT ScreenModulStethoscope::GraphArea() { return GetWorkRect(); }

// ---- Channels and sides

void ScreenModulStethoscope::RebuildChannels() {
  // Index 0 is the left side and index 1 the right. The list starts again from the first channels,
  // so channels picked earlier with the keys are dropped.
  channels_ = GetStethoscopeSettings().stereo ? std::vector<BYTE>{0, 1} : std::vector<BYTE>{0};
}

CString ScreenModulStethoscope::UpdateSideLabel() {
  const int sides = static_cast<int>(channels_.size());
  // OpenModuleMenu only counts side_ up, so the wrap happens here: in stereo 0 goes to 1, then 2
  // becomes 0; in mono 1 falls back to 0 at once. It also corrects side_ after stereo is switched
  // off.
  if (side_ >= sides) side_ = 0;
  CString label;
  if (sides == 2) label = side_ == 0 ? g_TextsStethoscope.Left : g_TextsStethoscope.Right;
  if (graph_ != nullptr && graph_->caption != label) {
    graph_->caption = label;
    if (graph_->GetSafeHwnd() != nullptr) graph_->Redraw();
  }
  return label;
}

void ScreenModulStethoscope::SetChannel(int index) {
  // This call comes first because it brings side_ into the range of channels_, which the next line
  // indexes. In stereo with side_ 1, index 2 turns {0, 1} into {0, 2}.
  UpdateSideLabel();
  channels_[static_cast<std::size_t>(side_)] = static_cast<BYTE>(index);
  if (engine_ != nullptr) engine_->SetChannels(channels_);
  UpdateSoftKeys();
  UpdateHeader();
}

bool ScreenModulStethoscope::OpenModuleMenu() {
  // No menu opens here: the key moves the editing to the other side, and the channel keys then act
  // on that one.
  ++side_;
  UpdateSideLabel();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

// ---- Measurement

void ScreenModulStethoscope::StartMeasurement() {
  // A second start while an engine exists is ignored, so a running measurement is not replaced.
  if (engine_ != nullptr || !CheckMeasHardware()) return;
  // The lambda hands the engine the playback speed from the current settings. The result is not
  // needed, because the keys and header below are rebuilt from engine_ either way.
  const bool started = StartAudioEngine(
      *this, engine_, 0, channels_,
      [](MeasEngineStethoscope& engine) { engine.SetAudioSettings(GetStethoscopeSettings().playbackSpeed); }, true);
  (void)started;
  UpdateSoftKeys();
  UpdateHeader();
}

bool ScreenModulStethoscope::IsMeasurementEnding() { return engine_ != nullptr && engine_->IsStopRequested(); }

void ScreenModulStethoscope::StopMeasurement() {
  // engine_ stays set after the stop, so IsMeasuring remains true until OnMeasStopped has run;
  // IsMeasurementEnding tells this phase apart.
  if (engine_ != nullptr) engine_->Stop();
}

void ScreenModulStethoscope::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  // Bounded to 0 to 4, because values_ and hold have room for four entries.
  const int count = std::min(std::max(GetInstrument().GetAcChannelCount(), 0), kMaxChannels);
  if (graph_ != nullptr && engine_ != nullptr) {
    // hold only takes the getter's second set of values; the meters are fed from values_ alone.
    std::array<ValueWithText, 4> hold{};
    engine_->GetChannelValues(values_.data(), hold.data(), count);
    graph_->SetValues(values_.data(), static_cast<unsigned>(count));
    graph_->Redraw();
  }
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  RefreshVolumeLabel();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // A stop asked for in the progress display is noticed by polling, so it takes effect on a
    // timer tick.
    if (progress->IsStopRequested() && engine_ != nullptr) engine_->Stop();
  }
  if (engine_ != nullptr) ShowSoundState(*this, *engine_, buffering_, toldSilent_);
}

void ScreenModulStethoscope::OnMeasStopped() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // The engine is released before the keys and header are rebuilt, since IsMeasuring goes by
  // engine_. How it ended is kept in a local for the message at the end, which must not depend on
  // the page.
  const AudioEnd end = ReleaseEndedAudioEngine(engine_, toldSilent_);
  buffering_.reset();
  if (graph_ != nullptr) {
    graph_->ClearValues();
    graph_->Redraw();
  }
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
  // Last: the page may be gone when a box returns (Home).
  TellAudioEnd(end);
}

// ---- Playback settings

bool ScreenModulStethoscope::OpenToolsMenu() {
  {
    StatusBarCaption caption(g_TextsStethoscope.PlaybackSettings);
    StethoscopeDialog dialog;
    dialog.SetSettings(GetStethoscopeSettings(), GetInstrument().HasRecSource());
    if (dialog.DoModal(false)) ApplyPlaybackSettings(dialog.GetSettings());
  }
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

void ScreenModulStethoscope::ApplyPlaybackSettings(const StethoscopeSettings& edited) {
  StethoscopeSettings& settings = GetStethoscopeSettings();
  // settings refers to the global object that the next line overwrites, so the old values are
  // copied first for the comparisons.
  const StethoscopeSettings before = settings;
  settings = edited;
  SaveStethoscope(GetSettingsStore());
  // Rebuilding only on a real change keeps the channels the user has picked; RebuildChannels would
  // reset them to the first ones.
  if (settings.stereo != before.stereo) {
    RebuildChannels();
    UpdateSideLabel();
    if (engine_ != nullptr) engine_->SetChannels(channels_);
  }
  // Without a running engine nothing is lost: StartMeasurement reads the speed from the settings.
  if (settings.playbackSpeed != before.playbackSpeed && engine_ != nullptr) {
    engine_->SetAudioSettings(settings.playbackSpeed);
  }
}

// ---- Keys

bool ScreenModulStethoscope::OnStartKey() {
  // When this closes a progress display the key press is used up and neither starts nor stops
  // anything.
  if (CloseMeasProgress()) return true;
  if (engine_ != nullptr) {
    StopMeasurement();
  } else {
    StartMeasurement();
  }
  return true;
}

bool ScreenModulStethoscope::OnStopKey() {
  MeasProgressUi* progress = MeasProgressUi::Get();
  // The key has two uses: it stops the measurement while the progress notice is up, and otherwise
  // selects the third AC channel.
  if (progress != nullptr && progress->HasNotifyWnd()) {
    HideMeasProgress();
    StopMeasurement();
  } else {
    SetChannel(2);
  }
  return true;
}

// The handlers do not follow the channel numbers: graph key 4 selects the first channel, key 1 the
// second, the stop key the third and key 2 the fourth.
bool ScreenModulStethoscope::OnGraphKey1() {
  SetChannel(1);
  return true;
}

bool ScreenModulStethoscope::OnGraphKey2() {
  SetChannel(3);
  return true;
}

bool ScreenModulStethoscope::OnGraphKey3() { return ToggleRecPreview(); }

bool ScreenModulStethoscope::OnGraphKey4() {
  SetChannel(0);
  return true;
}

bool ScreenModulStethoscope::OnArrowKey(int vk) {
  return AudioPageArrowKey(*this, vk, [this] { ToggleMute(); });
}

void ScreenModulStethoscope::ResizeGraph() {
  if (graph_ != nullptr) graph_->Redraw();
  ResizeGraph2();
}

void ScreenModulStethoscope::ResizeGraph2() {
  if (graph_ != nullptr) ShowRecPreviewAndRefresh(graph_.get(), GraphArea());
}

void ScreenModulStethoscope::UpdateHeader() {
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  // A result of 0 leaves the first pane as it is, and 1 leaves the second pane as it is; with
  // other results the page writes both.
  if (written != 0) bar.SetPaneTextAndPaint(g_TextsModuls.Stethoscope, 0, CMyStatusBar::kMainText);
  if (written == 1) return;
  CString routing;
  // Channels are stored from 0 but shown from 1, so {0, 2} reads as 1 on the left and 3 on the
  // right.
  if (channels_.size() == 2) {
    routing.Format(L"L: %s %d, R: %s %d", g_TextsMenuSensors.Ac, channels_[0] + 1, g_TextsMenuSensors.Ac,
                   channels_[1] + 1);
  } else {
    routing.Format(L"%s %d", g_TextsMenuSensors.Ac, channels_[0] + 1);
  }
  bar.SetPaneText(routing, 1, CMyStatusBar::kMainText);
}

void ScreenModulStethoscope::SetModuleSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  // Key 6 is left alone while a list window is open.
  if (GetListWindow() == nullptr) {
    const CString sides = g_TextsStethoscope.Left + CString(L" /\n") + g_TextsStethoscope.Right;
    bar.SetKeyLabel(6, sides, channels_.size() == 2, nullptr, &ftModuleMenu);
  }
  // Switching the module and opening the main menu are blocked during a measurement. The playback
  // settings stay open to the user, as their changes can be passed to a running engine.
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  bar.SetKey(8, &g_TextsMenu.PlaybackSettings, true, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

void ScreenModulStethoscope::SetupSoftKeys() {
  // The first state that applies decides the keys: progress display, menu list, list window,
  // preview mode, volume layer, then the normal page. Each of the earlier ones returns, so the
  // order is their priority.
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetModuleSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetModuleSoftKeys();
    return;
  }
  const bool measuring = IsMeasuring();
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStartMeas);
  bar.SetKey(kUp, nullptr, CanVolumeUp(), nullptr, &ftVolumeUp);
  bar.SetKey(kDown, nullptr, CanVolumeDown(), nullptr, &ftVolumeDown);
  bar.ClearKey(kLeft);
  bar.ClearKey(kRight);
  // The cast gives both branches of the conditional the common type Ftion*.
  bar.SetKey(kEsc, nullptr, true, nullptr, measuring ? static_cast<Ftion*>(&ftStopMeas) : &ftExitToParent);
  LayerWndRecPreview* preview = GetRecPreview();
  if (GetViewMode() == 1) {
    ScreenModul::SetPreviewSoftKeys(preview);
    return;
  }
  if (GetViewMode() == kVolumeLayer) {
    bar.ClearKeys0To5();
    bar.SetScrollKeyPair(2, GetVolumeKeyText(), CanVolumeUp(), &ftVolumeUp, CanVolumeDown(), &ftVolumeDown);
    bar.SetKey(6, IsSpeakerMuted() ? &g_TextsStethoscope.Unmute : &g_TextsStethoscope.Mute, true, nullptr, &ftMute);
    for (int key : {7, 8, 9}) bar.ClearKey(key);
    return;
  }
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, preview != nullptr, nullptr,
             &ftMode1);
  Ftion* channelKeys[kMaxChannels] = {&ftAc1, &ftAc2, &ftAc3, &ftAc4};
  // All four keys are set each time; those beyond the board's channel count stay visible but
  // disabled.
  for (int k = 0; k < kMaxChannels; ++k) {
    bar.SetKeyLabel(1 + k, g_TextsMenuSensors.Ac + kChannelKeyTexts[k], AcCount() > k, nullptr, channelKeys[k]);
  }
  bar.SetKey(5, &g_TextsStethoscope.Volume, true, nullptr, &ftMode6);
  SetModuleSoftKeys();
}

void ScreenModulStethoscope::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  const CString sides = g_TextsStethoscope.Left + CString(L" /\n") + g_TextsStethoscope.Right;
  // Buttons 5 to 9 are set before the checks for a menu or list, so they are filled in those
  // states too.
  panel.SetButtonWithText(5, nullptr, sides, channels_.size() == 2 ? 1 : 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, measuring ? 0 : 1, 0);
  panel.SetButton(7, nullptr, &g_TextsMenu.PlaybackSettings, 1, 0);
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
  for (int k = 0; k < kMaxChannels; ++k) {
    CString text;
    text.Format(L"%s %d", g_TextsMenuSensors.Ac, k + 1);
    panel.SetButtonWithText(k, nullptr, text, AcCount() > k ? 1 : 0, 0);
  }
  // One button serves both start and stop, matching OnStartKey, which toggles by whether an engine
  // exists.
  panel.SetButton(12, GetButtonPicture(measuring ? ButtonPicture::kStop : ButtonPicture::kStart),
                  measuring ? &g_TextsButtons.Stop : &g_TextsButtons.Start, 1, 0);
  SetVolumeButtons();
  panel.SetButtonEnabled(13, 0, 0);
  panel.SetButton(14, nullptr, IsSpeakerMuted() ? &g_TextsStethoscope.Unmute : &g_TextsStethoscope.Mute, 1, 0);
  LayerWndRecPreview* preview = GetRecPreview();
  panel.SetButton(4, nullptr, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr,
                  preview != nullptr ? 1 : 0, 0);
  // This comes last so that the preview's own keys are applied on top of the page's buttons.
  if (preview != nullptr && IsRecPreviewShown()) preview->UpdateKeys();
}
