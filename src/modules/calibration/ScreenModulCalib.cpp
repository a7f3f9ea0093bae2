/*
 * Runs the calibration page: its settings, the measuring engine, an optional link to a port, the
 * result window and the CSV export. Keys only start things or ask them to stop; OnTimer polls the
 * engine for results, notices when engine and link have ended and calls OnMeasStopped, which
 * tidies up and exports. The link's thread holds plain pointers to the device and the engine, so
 * it has to end before either of them goes. The result window likewise points to config_ and is
 * destroyed before the configuration is replaced.
 */
#include "modules/calibration/ScreenModulCalib.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "boards/CommDevFtdi.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "calibration/CalibCfgFile.h"
#include "calibration/CalibStatistics.h"
#include "calibration/KpEngine.h"
#include "calibration/KpThread.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/io/StreamFile.h"
#include "core/log/Logger.h"
#include "modules/calibration/CalibDialog.h"
#include "modules/calibration/KpWnd.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "texts/ValidationMessages.h"

namespace {

constexpr int kEsc = 10, kEnter = 15;
constexpr int kConnectKey = 0, kIcpKey = 1;
constexpr int kModuleSwitchKey = 7;

// The replaceable ways to make and open the link's device, shared by the two functions below. An
// empty member means the FTDI device is used.
CalibLinkDevices& LinkDevices() {
  static CalibLinkDevices devices;
  return devices;
}

std::unique_ptr<CommDev> MakeLinkDevice() {
  const CalibLinkDevices& devices = LinkDevices();
  if (devices.make) return devices.make();
  return std::make_unique<CommDevFtdi>();
}

// The cast below holds only for the device MakeLinkDevice creates by default. Whoever replaces
// make with another device type has to replace open as well.
void OpenLinkDevice(CommDev& device, KpThread& link, const KpPort& port) {
  const CalibLinkDevices& devices = LinkDevices();
  if (devices.open) return devices.open(device, link, port);
  KpOpenPort(static_cast<CommDevFtdi&>(device), link, port, ScreenModulCalib::kLinkTimeoutMs,
             ScreenModulCalib::kLinkTimeoutMs);
}

// The neutral input: no ICP supply, 1 mV per unit, unit 12 with prefix 5.
AcSensor NeutralSensor() {
  AcSensor sensor;
  sensor.icp = 0;
  sensor.sensitivity = 1.0f;
  sensor.position = std::numeric_limits<float>::max();
  sensor.unit = m7100::Unit{12, 5};
  sensor.dcGapChannel = 255;
  sensor.axis = 0;
  return sensor;
}

}  // namespace

// Takes effect at the next attempt to connect; a device already made stays as it is.
void SetCalibLinkDevices(CalibLinkDevices devices) { LinkDevices() = std::move(devices); }

ScreenModulCalib::ScreenModulCalib() = default;

// The window goes first because it points to config_, then the link because its thread uses the
// engine.
ScreenModulCalib::~ScreenModulCalib() {
  DestroyResultWnd();
  DeleteLink();
  DeleteEngine();
}

// The label says what the next press of the key will do, not the present state: a connected page
// offers to disconnect.
CString ScreenModulCalib::ConnectionLabel(int state) {
  switch (state) {
    case kIdle: return g_TextsCalib.Connect;
    case kConnecting: return CString(L"Stop\n") + g_TextsCalib.Connect;
    case kConnected: return CString(L"Disconnect");
    default: return CString();
  }
}

// ---- Life cycle

void ScreenModulCalib::OnEnter() {
  LoadConfig();
  const std::wstring csv = ResolveInDataFolder(config_.output.csvPath);
  // The question comes only if a path is set and the file holds data. Only the answer 8 goes on to
  // empty the file; after any other, new lines are added behind the old ones.
  if (!config_.output.csvPath.IsEmpty() && GetFileSize64(csv) > 0 &&
      ShowYesNoMessage(CString(), g_TextsCalibDlg.DeleteOldDataQuestion) == 8) {
    m7100::StreamFile file;
    if (!file.Create(csv.c_str())) ShowMessage(g_TextsMessages.Error, g_TextsCalibDlg.DataCouldNotBeDeleted);
  }
  ShowSettings();
}

// The sensors are neutralised before the keys are updated, since the ICP key is enabled by what
// the instrument's sensors say.
void ScreenModulCalib::Activate() {
  GetInstrument().SetHwSource();
  SetIcpOff();
  SetFocus();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulCalib::Close(bool /*force*/) {
  // The link's thread may start the engine, and the engine's loop reads the sensors being
  // put back below: both end first, and no timer may bring them back.
  EndLinkAndEngine();
  DestroyResultWnd();
  SaveConfig();
  // The page measured the hardware; the other pages measure the source the user chose (kept
  // in the settings file whenever it is chosen).
  GetInstrument().LoadSignalSources(GetSettingsStore().GetOpenFile().GetString());
  LoadAcSensors(GetSettingsStore(), true);
  // SetIcpOff had put the neutral sensor on the boards as well, so the sensors just loaded must be
  // sent to them again.
  SendChannelSetToBoards();
}

// Ends the same things as Close, for a window destroyed without it. After a Close there is nothing
// left to end and the calls do no harm. This runs before the base class, while the window handle
// is still there for KillTimer.
void ScreenModulCalib::OnDestroy() {
  EndLinkAndEngine();
  DestroyResultWnd();
  ScreenModul::OnDestroy();
}

void ScreenModulCalib::EndLinkAndEngine() {
  if (GetSafeHwnd() != nullptr) {
    KillTimer(kConnectTimer);
    KillTimer(MeasProgressUi::kTimerId);
  }
  // The progress display is shared by the program, so it is taken down only if this page has an
  // engine it could belong to.
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && engine_ != nullptr) {
    MeasProgressUi::Destroy();
  }
  DeleteLink();
  DeleteEngine();
}

// The thread is asked to stop and then stopped before the device is closed, as it works on that
// device. May be called with no link or with a device alone.
void ScreenModulCalib::DeleteLink() {
  if (link_ != nullptr) {
    link_->RequestStop();
    link_->Stop();
    link_.reset();
  }
  if (device_ != nullptr) device_->Close();
  device_.reset();
}

// A running link must be gone before this, since its thread could still reach the engine.
void ScreenModulCalib::DeleteEngine() {
  if (engine_ == nullptr) return;
  engine_->Stop();
  engine_->StopMeasLoop();
  engine_.reset();
}

void ScreenModulCalib::DestroyResultWnd() {
  if (resultWnd_ != nullptr && resultWnd_->GetSafeHwnd() != nullptr) resultWnd_->DestroyWindow();
  resultWnd_.reset();
}

// ---- Configuration

void ScreenModulCalib::LoadConfig() {
  port_ = KpPort();
  ReadCalibCfg(AppPaths::Get().GetCalibCfgPath(), config_, port_);
}

void ScreenModulCalib::SaveConfig() {
  const std::wstring path = AppPaths::Get().GetCalibCfgPath();
  // A failed write is only reported; the page goes on with the configuration in memory.
  if (!WriteCalibCfg(path, config_, port_)) TellSettingsNotSaved(CString(path.c_str()), ::GetLastError());
}

void ScreenModulCalib::ShowSettings() {
  CString caption;
  MakeSingleLine(g_TextsCalib.Settings, caption);
  {
    // The block ends the caption before UpdateHeader below writes the page's own header.
    StatusBarCaption shown(caption);
    CalibDialog dialog;
    dialog.SetConfig(config_);
    if (dialog.DoModal(false)) {
      // The window reads config_ through a pointer and took its units, colour and buffers from the
      // old settings, so it goes before they are overwritten. A new one is made below.
      DestroyResultWnd();
      // The stamp marks a measurement, not a setting: OnRestart sets it. The current one is
      // therefore kept over the one in the copy the dialog was given.
      const std::uint32_t stamp = config_.stamp;
      config_ = dialog.GetConfig();
      config_.stamp = stamp;
      // Results measured under the old settings are dropped, or the new window would show them
      // with the new unit and channel.
      results_.stamp = 0;
      results_.Clear();
      SaveConfig();
    }
  }
  // Also reached when the dialog was cancelled, so that the first visit to the page gets its
  // window either way.
  if (resultWnd_ == nullptr) CreateResultWnd();
  UpdateSoftKeys();
  UpdateHeader();
}

bool ScreenModulCalib::OpenToolsMenu() {
  ShowSettings();
  return true;
}

// ---- Result window and input

void ScreenModulCalib::CreateResultWnd() {
  // Any window still there is replaced rather than updated, because KpWnd takes its units and
  // buffers from the configuration only once.
  DestroyResultWnd();
  if (GetSafeHwnd() == nullptr) return;
  resultWnd_ = std::make_unique<KpWnd>(&config_);
  const RECT area = GetWorkRect();
  if (!resultWnd_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, area, this, static_cast<UINT>(-1))) {
    // A failed creation leaves no window object; the callers check for null and carry on without
    // one.
    resultWnd_.reset();
    return;
  }
  // A new window starts empty, so the latest results are handed over at once.
  resultWnd_->ShowResults(results_);
}

void ScreenModulCalib::ResizeGraph() {
  // A new window takes its size from the current work area. Before the first one exists there is
  // nothing to fit.
  if (resultWnd_ != nullptr) CreateResultWnd();
}

void ScreenModulCalib::SetIcpOff() {
  const AcSensor neutral = NeutralSensor();
  GetInstrument().SetAcSensorAll(&neutral);
  SendChannelSetToBoards();
}

void ScreenModulCalib::PrepareInstrument() { GetInstrument().ResetBoards(); }

// ---- Keys

bool ScreenModulCalib::OnStartKey() {
  // An open progress display takes the key press for itself; the same press does not start or stop
  // anything.
  if (CloseMeasProgress()) return true;
  if (IsMeasuring()) {
    StopMeasurement();
  } else if (state_ == kIdle) {
    OnRestart(false);
  }
  return true;
}

bool ScreenModulCalib::OnStopKey() {
  CloseProgressAndStop();
  return true;
}

bool ScreenModulCalib::OnGraphKey1() {
  SetIcpOff();
  UpdateSoftKeys();
  return true;
}

// One key walks through the connection states: start trying, give up trying, or end the connected
// measurement.
bool ScreenModulCalib::OnGraphKey4() {
  switch (state_) {
    case kIdle:
      MainLog.WriteLog(Logger::kDefaultLevel, L"shift kdown: start connecting");
      if (!IsMeasuring()) {
        state_ = kConnecting;
        // Each tick of this timer makes one attempt, until one succeeds or the key is pressed
        // again.
        SetTimer(kConnectTimer, kConnectMs, nullptr);
      }
      break;
    case kConnecting:
      MainLog.WriteLog(Logger::kDefaultLevel, L"shift kdown: stop connecting");
      KillTimer(kConnectTimer);
      state_ = link_ != nullptr ? kConnected : kIdle;
      break;
    case kConnected:
      MainLog.WriteLog(Logger::kDefaultLevel, L"shift kdown: seasuring");
      // This only asks for the stop. The state remains connected until OnTimer sees the link's
      // thread and the engine ended and calls OnMeasStopped.
      StopMeasurement();
      break;
    default:
      break;
  }
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

// ---- Connection

void ScreenModulCalib::TryConnect() {
  // The old link goes before the device it points to is replaced.
  link_.reset();
  device_ = MakeLinkDevice();
  link_ = std::make_unique<KpThread>(device_.get(), engine_.get());
  OpenLinkDevice(*device_, *link_, port_);
  // IsErrorOpen reads the other way round: false means that there is an error to report. The
  // connect timer is still running here, so a failed attempt is repeated at the next tick.
  if (!link_->IsErrorOpen()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"KpThread: %s", link_->GetLastErrorText());
    DeleteLink();
    return;
  }
  KillTimer(kConnectTimer);
  state_ = kConnected;
  OnRestart(true);
  // No engine means that OnRestart gave up, either at the battery check or for want of hardware.
  // In the second case OnMeasStopped has already removed the link, and DeleteLink finds nothing to
  // do.
  if (engine_ == nullptr) {
    DeleteLink();
    state_ = kIdle;
  } else {
    // The link used for opening was given the engine pointer from before OnRestart, which has
    // since made a new engine. The thread that is started therefore needs a new link object with
    // the new pointer, on the device already open.
    link_ = std::make_unique<KpThread>(device_.get(), engine_.get());
    link_->Start();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// ---- Measuring

void ScreenModulCalib::OnRestart(bool connected) {
  if (IsMeasuring() || CheckBattery(true)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  // Set again by PollEngine at the first result that holds values; until then OnMeasStopped
  // exports nothing.
  measured_ = false;
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  if (CheckMeasHardware()) {
    DeleteEngine();
    engine_ = std::make_unique<KpEngine>();
    // The stamp must be set before the configuration is handed over, so that the engine and the
    // page carry the same one.
    config_.stamp = GetTickCount();
    engine_->SetConfig(config_);
    ChooseRecordPlayStart(false);
    MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
    // With a link the engine is only prepared here; starting it is left to the link's thread.
    if (!connected) engine_->Start();
    progress->SetScreen(this, false);
  } else {
    OnMeasStopped();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// Only requests the stop and returns. OnTimer finds both ended later and finishes the measurement.
void ScreenModulCalib::StopMeasurement() {
  if (engine_ != nullptr) engine_->Stop();
  if (link_ != nullptr) link_->RequestStop();
}

// Needs an engine; the callers check for one.
void ScreenModulCalib::PollEngine() {
  bool mismatch = false, newer = false;
  engine_->GetResults(config_, results_, mismatch, newer);
  if (newer && !(results_.frequencies.empty() && results_.amplitudes.empty())) measured_ = true;
  // On a mismatch the whole window is made anew, and that already shows results_, so the other
  // branch is not needed then.
  if (mismatch) {
    CreateResultWnd();
  } else if (newer && !results_.amplitudes.empty() && resultWnd_ != nullptr) {
    resultWnd_->ShowResults(results_);
  }
}

void ScreenModulCalib::OnTimer(UINT_PTR id) {
  if (id == kConnectTimer) {
    // With a link in place there is nothing to try. Ticks of this timer do not poll the engine.
    if (link_ == nullptr) TryConnect();
    return;
  }
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    if (progress->IsStopRequested() && engine_ != nullptr) engine_->Stop();
  }
  if (engine_ != nullptr) PollEngine();
  // False means the link has an error. Both sides are asked to stop, and the checks below complete
  // the end once they have.
  if (link_ != nullptr && !link_->IsErrorOpen()) {
    link_->RequestStop();
    if (engine_ != nullptr) engine_->Stop();
  }
  switch (state_) {
    case kConnecting:
      return;
    case kConnected:
      if (link_ == nullptr || engine_ == nullptr) {
        OnMeasStopped();
        return;
      }
      // While connected, an engine that has stopped does not end the measurement as long as the
      // link's thread runs, since that thread may start it again.
      if (link_->IsRunning()) return;
      break;
    default:
      break;
  }
  if (engine_ != nullptr && !engine_->IsRunning()) OnMeasStopped();
}

// Ends a measurement whether it finished, failed or never started. The link goes first, then the
// engine; the results are shown and exported last, after the final poll.
void ScreenModulCalib::OnMeasStopped() {
  if (MeasProgressUi::Get() != nullptr) {
    MeasProgressUi::Get()->End();
    MeasProgressUi::Destroy();
  }
  // The polling timer is off before the message boxes below, whose message loops could otherwise
  // deliver a tick and enter this method again.
  if (GetSafeHwnd() != nullptr) KillTimer(MeasProgressUi::kTimerId);
  if (link_ != nullptr) {
    link_->RequestStop();
    link_->Stop();
    // The error text belongs to the link, so it is shown before the link is deleted. The engine's
    // text below is handled the same way.
    if (!link_->IsErrorOpen()) ShowMessage(CString(L"KpThread error"), link_->GetLastErrorText());
    DeleteLink();
  }
  if (engine_ != nullptr) {
    engine_->Stop();
    engine_->StopMeasLoop();
    if (engine_->IsErrorOpen() == false) ShowMessage(CString(L"KpEngine error"), engine_->GetErrorText());
    // The last results the engine published before it ended.
    PollEngine();
    engine_.reset();
  }
  if (resultWnd_ != nullptr) resultWnd_->ShowResults(results_);
  if (GetSafeHwnd() != nullptr) KillTimer(kConnectTimer);
  // The link was deleted above, so this comes out as idle.
  state_ = link_ != nullptr ? kConnected : kIdle;
  UpdateSoftKeys();
  UpdateHeader();
  // A measurement that failed before its first result adds no line: an empty list would be
  // stored as a reading of 0, and older results as a new reading.
  if (config_.output.exportCsv && measured_) ExportCsv();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

// ---- CSV export

void ScreenModulCalib::ExportCsv() {
  // Without a file the system's "path not found" would blame a path nobody typed: the box
  // names the setting that is missing.
  if (config_.output.csvPath.IsEmpty()) {
    ShowMessage(CString(L"Error write report"), FormatInvalidValue(g_TextsCalibDlg.CsvPath, L""));
    return;
  }
  {
    // The notice stands for the waiting time and disappears at the end of the block, before the
    // file is written. UpdateWindow paints at once, because no paint messages are handled during
    // the sleep.
    CNotifyWnd notice(g_TextsCalib.ExportToCsv, false, false);
    UpdateWindow();
    pm::CurrentClock().SleepMs(kExportWaitMs);
  }
  std::ostringstream line;
  // View 1 writes the frequencies alone. Otherwise the median comes first: amplitudes of 9.5, 10
  // and 10.2 give "10;9.5;10;10.2;". The stream keeps its default of six significant digits, so
  // 1234.567 is written as 1234.57.
  if (config_.output.view == 1) {
    for (double v : results_.frequencies) line << v << ';';
  } else {
    line << Median(results_.frequencies) << ';';
    for (double v : results_.amplitudes) line << v << ';';
  }
  line << "\r\n";
  const std::string text = line.str();
  const std::wstring path = ResolveInDataFolder(config_.output.csvPath);
  m7100::StreamFile file;
  // Nothing is written if the file does not open; either failure is reported with the system's
  // last error.
  const bool written = file.OpenAppend(path.c_str()) && file.Write(text.data(), static_cast<std::uint32_t>(text.size()));
  if (!written) ShowLastErrorMessage(CString(L"Error write report"));
}

// ---- Keys and header

void ScreenModulCalib::SetCommonSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  // Key 6 is left alone while a list is shown, since the list's keys were set just before this
  // call.
  if (GetListWindow() == nullptr) bar.ClearKey(6);
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  bar.SetKey(8, &g_TextsCalib.Settings, !measuring, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

void ScreenModulCalib::SetupSoftKeys() {
  // The first match wins: progress display, menu, list, then the page's own keys.
  if (SetMeasProgressKeys()) return;
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetCommonSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetCommonSoftKeys();
    return;
  }
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStartLocal);
  bar.SetKey(kEsc, nullptr, measuring, nullptr, &ftStopMeas);
  // Cleared so that labels from a list or menu shown earlier do not stay on keys the page does not
  // use.
  for (int key : {11, 12, 13, 14, 2, 3, 4, 5}) bar.ClearKey(key);
  bar.SetKeyLabel(kConnectKey, ConnectionLabel(state_), true, nullptr, &ftGraph4);
  // Available only while some sensor is still enabled; once SetIcpOff has run there is nothing
  // left to switch off.
  bar.SetKeyLabel(kIcpKey, CString(L"ICP\noff"), !measuring && GetInstrument().AnyAcSensorEnabled(), nullptr,
                  &ftGraph1);
  SetCommonSoftKeys();
}

void ScreenModulCalib::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  // Buttons 5 to 9 are set before the menu and list cases below, so they hold for those as well.
  if (measuring) {
    for (int b = 5; b <= 9; ++b) panel.SetButtonEnabled(b, 0, 0);
  } else {
    panel.SetButtonEnabled(5, 0, 0);
    panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 0, 0);
    panel.SetButton(7, nullptr, &g_TextsCalib.Settings, 1, 0);
    panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
    panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, 1, 0);
  }
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  for (int b : {2, 3, 4, 10, 11, 13, 14}) panel.SetButtonEnabled(b, 0, 0);
  // One button serves as start and stop, with picture and text following the measuring state.
  panel.SetButton(12, GetButtonPicture(measuring ? ButtonPicture::kStop : ButtonPicture::kStart),
                  measuring ? &g_TextsButtons.Stop : &g_TextsButtons.Start, 1, 0);
  panel.SetButtonWithText(1, nullptr, CString(L"ICP\noff"), !measuring && GetInstrument().AnyAcSensorEnabled() ? 1 : 0,
                          0);
  panel.SetButtonWithText(0, nullptr, ConnectionLabel(state_), 1, 0);
}

void ScreenModulCalib::UpdateHeader() {
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  // The return value tells which panes are left to this page: 0 only the right one, 1 only the
  // main one, and other values both. The channel is stored from 0 and shown from 1.
  if (written != 0) {
    CString main;
    main.Format(L"%s (%s %d)", g_TextsModuls.Calibration, g_TextsMenuSensors.Ac, config_.device.input.channel + 1);
    bar.SetPaneTextAndPaint(main, 0, CMyStatusBar::kMainText);
  }
  if (written == 1) return;
  static const wchar_t* const kStates[] = {L"", L"Connecting", L"Connected"};
  // The states index the table directly, so a new state needs its text here and a place in the
  // bounds check.
  const CString right = state_ >= kIdle && state_ <= kConnected ? CString(kStates[state_]) : CString(L"???");
  bar.SetPaneText(right, 0, CMyStatusBar::kRightText);
}
