// The main window: pages, key routing, private messages, the USB connection, the session end,
// power events and the one clean-up.

#include "shell/CKT9Dlg.h"

#include <algorithm>

#include "boards/BoardProcessValues.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/dialogs/BlockingWnd.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/ModalGuards.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/images/WindowCapture.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/widgets/BatteryChecker.h"
#include "core/fs/DataVolume.h"
#include "core/log/Logger.h"
#include "platform/base/WinTime.h"
#include "platform/system/PowerWatcher.h"
#include "platform/system/SessionEndWatcher.h"
#include "platform/system/VolumeEject.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/WndDc.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ScreenModul.h"
#include "shell/ShellState.h"
#include "texts/MeasNames.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr UINT kFirstKeypadKey = VK_F13;  // 124: code 1
constexpr UINT kLastKeypadKey = VK_F24;   // 135: code 12
constexpr int kUsbConnectedCode = 8;
constexpr int kUsbDisconnectedCode = 9;

std::map<int, CKT9Dlg::PageFactory>& Factories() {
  static std::map<int, CKT9Dlg::PageFactory> factories;
  return factories;
}

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

}  // namespace

// ---- Module table ----

const std::vector<CKT9Dlg::ModuleRow>& CKT9Dlg::GetModuleTable() {
  static const std::vector<ModuleRow> rows = {
      {1, L"opening analyzer", true},      {2, L"opening route", true},       {3, L"opening runup", true},
      {4, L"opening balancer", true},      {5, L"opening recorder", true},    {6, L"opening stethoscope", false},
      {7, L"opening gliss", false},        {8, L"opening kovan", false},      {9, L"opening octave", false},
      {10, L"opening calib", false},       {11, L"opening bumptest", false},  {12, L"opening zep", true},
      {13, L"opening tests", false},       {14, L"opening ultrasound", false}, {18, L"opening mcsa", false},
      {19, L"opening advbalancer", true},  {20, L"opening waveform animation", false}};
  return rows;
}

const CKT9Dlg::ModuleRow* CKT9Dlg::FindModuleRow(int number) {
  for (const ModuleRow& row : GetModuleTable()) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

void CKT9Dlg::RegisterModulePage(int number, PageFactory factory) { Factories()[number] = std::move(factory); }

void CKT9Dlg::ClearModulePages() { Factories().clear(); }

bool CKT9Dlg::HasModulePage(int number) {
  auto it = Factories().find(number);
  return it != Factories().end() && it->second;
}

// ---- Life ----

CKT9Dlg::CKT9Dlg(UINT templateId) {
  Log(L"CKT9Dlg::Ctor");
  const MainLayout& layout = GetMainLayout();
  m_template.rect = RECT{0, 0, std::max(layout.width, 1), std::max(layout.height, 1)};
  m_template.centred = false;
  m_template.style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  // The desktop draws the caption and frame of its window around the client area.
  if (templateId == kDesktopTemplate) {
    m_template.style |= WS_SYSMENU | WS_MINIMIZEBOX;
    m_template.caption = L"KT9";
  }
}

CKT9Dlg::~CKT9Dlg() {
  Log(L"CKT9Dlg::Dtor");
  StopSystemWatchers();
  logo_.Clear();
  if (pcIndicator_.GetSafeHwnd() != nullptr) pcIndicator_.DestroyWindow();
  DestroyModulePage();
  DestroyLauncher();
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CKT9Dlg::DestroyLauncher() { RetirePage(std::move(launcher_)); }

void CKT9Dlg::DestroyModulePage() { RetirePage(std::move(modulePage_)); }

void CKT9Dlg::RetirePage(std::unique_ptr<Screen> page) {
  if (!page) return;
  if (page->GetSafeHwnd() != nullptr) page->DestroyWindow();
  // Under a modal window the page's own code may wait below on the stack (a key or a list
  // notice that opened the window): the windows opened for the page end as cancelled, and the
  // object lives on until no modal window runs, so that this code, when its window returns,
  // finds its page's window gone instead of freed memory.
  if (IsModalRunning()) {
    EndModalRuns();
    retiredPages_.push_back(std::move(page));
  }
}

void CKT9Dlg::ReleaseRetiredPages() {
  if (retiredPages_.empty() || IsModalRunning()) return;
  retiredPages_.clear();
  // The ended windows gave the focus to windows that are gone: the page now shown takes it.
  if (CurrentPage != nullptr && CurrentPage->GetSafeHwnd() != nullptr) CurrentPage->SetFocus();
}

// ---- Pages ----

void CKT9Dlg::OpenModule(int number, const CString& argument) {
  DestroyLauncher();
  if (modulePage_) {
    modulePage_->Close(false);
    DestroyModulePage();
  }
  SetCurrentModule(number);
  const ModuleRow* row = FindModuleRow(number);
  if (row == nullptr) {
    moduleCaption_ = nullptr;
    OpenLauncher();
    return;
  }
  Log(row->logText);
  auto it = Factories().find(number);
  std::unique_ptr<Screen> page;
  if (it != Factories().end() && it->second) page = it->second(row->takesArgument ? argument : CString());
  if (!page) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"no page for module %d", number);
    moduleCaption_ = nullptr;
    OpenLauncher();
    return;
  }
  if (!page->CreatePage(this)) {
    const DWORD code = ::GetLastError();
    MainLog.WriteLog(Logger::kDefaultLevel, L"module %d: the page could not be made", number);
    moduleCaption_ = nullptr;
    OpenLauncher();
    // The tile the user chose opened nothing: said over the launcher it came back to.
    CString caption;
    caption.Format(g_TextsMessages.PageNotOpened.GetString(), GetModulCaption(number));
    ShowMessage(caption, GetSystemErrorText(code));
    return;
  }
  modulePage_ = std::move(page);
  moduleCaption_ = &GetModulCaption(number);
  Invalidate();
  modulePage_->OnEnter();
  Invalidate();
}

void CKT9Dlg::OpenLauncher() {
  DestroyLauncher();
  DestroyModulePage();
  launcher_ = std::make_unique<ScreenLauncher>();
  if (!launcher_->CreatePage(this)) {
    Log(L"the launcher could not be made");
    launcher_.reset();
    return;
  }
  launcher_->OnEnter();
}

// ---- Keys ----

BOOL CKT9Dlg::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return RouteKey(msg) ? TRUE : FALSE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    case WM_MOUSEWHEEL: {
      const POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      WINDOWPLACEMENT placement;
      GetWindowPlacement(&placement);
      if (!CRect(placement.rcNormalPosition).PtInRect(point)) return TRUE;
      if (CWnd* under = CWnd::WindowFromPoint(point)) msg->hwnd = under->GetSafeHwnd();
      return FALSE;
    }
    default:
      return FALSE;
  }
}

bool CKT9Dlg::RouteKey(MSG* msg) {
  const UINT vk = static_cast<UINT>(msg->wParam);
  if (vk >= kFirstKeypadKey && vk <= kLastKeypadKey) {
    const int code = static_cast<int>(vk) - 123;
    MainLog.WriteLog(Logger::kDefaultLevel, L"USB Manager: received F%d (code = %d)", code + 12, code);
    OnKeypadCode(code);
    return true;
  }
  if (vk != VK_RETURN && vk != VK_ESCAPE && IsEditWindow(msg->hwnd)) return false;
  if (countDownActive_ && vk != VK_CAPITAL && vk != VK_NUMLOCK && vk != VK_SCROLL && KillShutdownTimer()) return true;
  if (CurrentPage != nullptr) CurrentPage->OnKey(vk, msg->lParam);
  return true;
}

void CKT9Dlg::OnKeypadCode(int code) {
  if (code >= 1 && code <= 7) {
    GetUsbManager().Confirm(code);
  } else if (code == kUsbConnectedCode) {
    OnUsbConnected();
  } else if (code == kUsbDisconnectedCode) {
    OnUsbDisconnected();
  }
}

bool CKT9Dlg::IsLauncherFocused() const {
  if (!launcher_ || launcher_->GetSafeHwnd() == nullptr) return false;
  CWnd* focus = CWnd::GetFocus();
  return focus != nullptr && (focus == launcher_.get() || launcher_->IsChild(focus));
}

void CKT9Dlg::OnUsbConnected() {
  UsbConnected = true;
  if (pcIndicator_.GetSafeHwnd() != nullptr) {
    pcIndicator_.ShowWindow(SW_SHOW);
    pcIndicator_.Invalidate();
  }
  Log(L"USB Manager: usb connected");
  GetUsbManager().ConfirmIfCurrent(4);
  const std::wstring disc = FindInstrumentDisc();
  if (disc.empty()) {
    Log(L"KT9_DISC not found");
    GetUsbManager().Register(3, 2);
    return;
  }
  if (!IsLauncherFocused()) return;
  if (!EjectVolume(disc)) {
    Log(L"KT9_DISC not ejected");
    SetTimer(kEjectRetryTimer, kEjectRetryMs);
    return;
  }
  Log(L"KT9_DISC ejected");
  GetUsbManager().Register(3, 2);
  if (FindInstrumentDisc().empty()) {
    BlockingWnd box(g_TextsMessages.ConnectedToPC, false);
    MyDialog::DoModal(box);
  }
}

void CKT9Dlg::OnUsbDisconnected() {
  UsbConnected = false;
  if (pcIndicator_.GetSafeHwnd() != nullptr) pcIndicator_.ShowWindow(SW_HIDE);
  Log(L"USB Manager: usb disconnected");
  GetUsbManager().ConfirmIfCurrent(4);
  GetUsbManager().Register(3, 1);
}

// ---- Messages ----

LRESULT CKT9Dlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Log(L"WM_CLOSE");
      // A close already being answered (its refusal or its question is open) takes no second
      // one: the desktop may send the close twice.
      if (closeAsked_) return 0;
      // Windows open over the page (a list, a box) end first and their callers go on with a
      // cancel; the close comes again once only the main window's own loop runs, so that
      // nothing returns into a page already gone and the program ends.
      if (pm::EndModalLoopsInside(this) > 0) {
        Log(L"WM_CLOSE: the open windows end first");
        PostMessage(WM_CLOSE);
        return 0;
      }
      if (!MayClose()) return 0;
      // The closing steps may open windows of their own (a changed job's copy to the volume):
      // a second close request of the desktop (one click can bring two) finds the program
      // already closing.
      closing_ = true;
      Cleanup();
      EndDialog(IDOK);
      return 0;
    case WM_ENDSESSION:
      MainLog.WriteLog(Logger::kDefaultLevel, L"WM_ENDSESSION wParam=%d lParam=%x ", static_cast<int>(wParam),
                       static_cast<unsigned>(lParam));
      if (wParam == 1) Cleanup();
      return CDialog::WindowProc(message, wParam, lParam);
    case kMeasStoppedMessage:
      progressNotice_.reset();
      if (auto* modul = dynamic_cast<ScreenModul*>(CurrentPage)) modul->OnMeasStopped();
      return 0;
    case Screen::kLeaveMessage:
      return OnLeave(wParam, lParam);
    case UsbManager::kTimerMessage:
      if (wParam == 0) {
        SetTimer(kKeypadTimer, UsbManager::kTickMs);
      } else if (wParam == 1) {
        KillTimer(kKeypadTimer);
      }
      return 0;
    case SoftKeyBar::kRefreshKeysMessage:
      ReleaseRetiredPages();
      if (CurrentPage != nullptr && (wParam != SoftKeyBar::kAfterModalRun || CurrentPage->AreKeysStale())) {
        CurrentPage->UpdateSoftKeys();
      }
      return 0;
    case kViewModeMessage:
      if (CurrentPage != nullptr) CurrentPage->SetViewMode(static_cast<int>(wParam));
      return 0;
    case SoftKeyBar::kRestoreKeysMessage:
      if (CurrentPage != nullptr) CurrentPage->LeaveIfIdle();
      return 0;
    case kScreenshotMessage:
      OnScreenshot();
      return 0;
    case kPowerOffQuestionMessage:
      OnPowerOffQuestion();
      return 0;
    case kBatteryLowMessage:
      OnBatteryLow(wParam);
      return 0;
    case kReadProgressMessage:
      OnReadProgress(wParam);
      return 0;
    case kAutoShutdownMessage:
      Log(L"WM_AUTOSHUTDOWN");
      Cleanup();
      PostMessage(WM_CLOSE);
      return 0;
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

LRESULT CKT9Dlg::OnLeave(WPARAM wParam, LPARAM lParam) {
  const int number = static_cast<int>(lParam);
  if (number != 0 || (!launcher_ && wParam != 1)) {
    OpenModule(number, CString());
  } else {
    PostMessage(WM_CLOSE);
  }
  return 0;
}

void CKT9Dlg::OnScreenshot() {
  const std::uint32_t setting = GetInstrumentGlobals().screenshotOnBattery;
  CWnd* target = setting == 1 ? static_cast<CWnd*>(CurrentPage) : setting == 2 ? static_cast<CWnd*>(this) : nullptr;
  if (target == nullptr) return;
  if (CurrentPage != nullptr) CurrentPage->BeforeScreenshot();
  SaveWindowImage(target, CString());
}

void CKT9Dlg::OnClipboardUpdate() {
  SaveClipboardImage();
  if (CurrentPage != nullptr) CurrentPage->AfterScreenshot();
}

void CKT9Dlg::OnSysCommand(UINT id, LPARAM lParam) {
  if (id >= 0x0010 && id <= 0x001F) return;
  if ((id & 0xFFF0) == SC_CLOSE && closing_) {
    Log(L"WM_CLOSE: the program is already closing");
    return;
  }
  // A modal window greys Close: the program cannot end under it. The desktop's button still
  // asks, so the user is told what to do instead of seeing nothing happen.
  if ((id & 0xFFF0) == SC_CLOSE && !cleanupDone_ && pm::IsCloseGreyed(this)) {
    Log(L"WM_CLOSE: a modal window is open");
    if (!closeAsked_) RefuseClose(g_TextsMessages.Warning, g_TextsMessages.CloseWindowFirst);
    return;
  }
  CDialog::OnSysCommand(id, lParam);
}

void CKT9Dlg::OnDestroy() {
  Log(L"OnDestroy");
  FreeButtonBitmaps();
  CDialog::OnDestroy();
}

BOOL CKT9Dlg::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void CKT9Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush]);
  const MainLayout& layout = GetMainLayout();
  if (layout.type > 1 && layout.topBarHeight > 0 && logo_.HasImage()) {
    const int w = logo_.GetWidth();
    const int h = logo_.GetHeight();
    const int left = (client.Width() - w) / 2;
    logo_.Draw(&dc, CRect(left, 0, left + w, h), GetSkin().transparentColour);
  }
  if (splash_.HasImage()) {
    splash_.DrawAt(&dc, PageArea.left, PageArea.top);
  }
}

void CKT9Dlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kAutoPowerOffTimer: {
      Log(L"Timer shutdown 1 elapsed");
      KillTimer(kAutoPowerOffTimer);
      shutdownNotice_ = std::make_unique<CNotifyWnd>(g_TextsMessages.AutoPowerOff, false, false);
      shutdownNotice_->SetSecondLine(FormatSeconds(countDown_));
      SetTimer(kCountDownTimer, 1000);
      break;
    }
    case kCountDownTimer: OnCountDownStep(); break;
    case kTestShutdownTimer:
      Log(L"test shutdown");
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kBatteryLowMessage, 1, 0);
      break;
    case kShutdownTimeoutTimer:
      Log(L"Shutdown timeout");
      TryShutdown2();
      break;
    case kPowerOffQuestionTimer:
      KillTimer(kPowerOffQuestionTimer);
      OnPowerOffQuestion();
      break;
    case kKeypadTimer: GetUsbManager().Tick(); break;
    case kEjectRetryTimer:
      Log(L"Timer Eject Flash");
      GetUsbManager().Register(4, 1);
      KillTimer(kEjectRetryTimer);
      break;
    default: CDialog::OnTimer(id); break;
  }
}

// ---- Session end and power ----

BOOL CKT9Dlg::OnQueryEndSession() {
  Log(L"OnQueryEndSession");
  CDialog::OnQueryEndSession();
  if (cleanupDone_) return TRUE;
  if (!powerOffQuestion_) {
    powerOffQuestion_ = true;
    PostMessage(kPowerOffQuestionMessage);
  }
  BringWindowToTop();
  return FALSE;
}

void CKT9Dlg::OnPowerOffQuestion() {
  // Windows open over the page when the request came (a list, a dialog, a box, an entry) end
  // first, as for a close: their callers go on with a cancel, which stores nothing new and
  // starts no measurement, and the question follows at once instead of after the user's
  // answer to a window the request made pointless.
  if (!stoppedForQuestion_ && pm::EndModalLoopsInside(this) > 0) {
    Log(L"Power Off Question: the open windows end first");
    SetTimer(kPowerOffQuestionTimer, kPowerOffQuestionWaitMs);
    return;
  }
  // The request is never dropped: a running measurement or recording ends and is stored as
  // its Stop key has it, and the question comes once the page has ended it and the boxes of
  // that end are answered.
  if (StopMeasuringPages() || (stoppedForQuestion_ && IsModalRunning())) {
    stoppedForQuestion_ = true;
    SetTimer(kPowerOffQuestionTimer, kPowerOffQuestionWaitMs);
    return;
  }
  // A measurement ended for the question has already had its wait: a second one would bring the
  // question later than the user expects an answer to the request.
  const bool waitedForStop = stoppedForQuestion_;
  stoppedForQuestion_ = false;
  if (!waitedForStop) Sleep(1000);
  Log(L"Power Off Question");
  BringWindowToTop();
  if (ShowYesNoMessage(CString(), g_TextsMessages.PowerOffQuestion) == 8) {
    Log(L"Power Off Question: answered yes");
    PostMessage(WM_CLOSE);
  } else {
    Log(L"Power Off Question: answered no");
    powerOffQuestion_ = false;
  }
}

bool CKT9Dlg::StopMeasuringPages() {
  bool measuring = false;
  for (Screen* page : PageStack) {
    if (!page->IsMeasuring()) continue;
    measuring = true;
    auto* modul = dynamic_cast<ScreenModul*>(page);
    if (modul != nullptr && !stoppedForQuestion_) {
      Log(L"Power Off Question: stopping the measurement");
      modul->StopToEnd();
    }
  }
  return measuring;
}

UINT CKT9Dlg::OnPowerBroadcast(UINT powerEvent, LPARAM eventData) {
  if (powerEvent == powerEventCode_) {
    GetBatteryChecker().Refresh();
  } else if (powerEvent == 7) {
    LastWakeTick = GetTickCount();
    Log(L"waking from stand by...");
  } else if (powerEvent == 4) {
    Log(L"going to stand by...");
  }
  return CDialog::OnPowerBroadcast(powerEvent, eventData);
}

void CKT9Dlg::RefuseClose(const CString& caption, const CString& text, std::function<bool()> reason) {
  closeAsked_ = true;
  ShowMessageWhile(caption, text, std::move(reason));
  closeAsked_ = false;
}

bool CKT9Dlg::MayClose() {
  if (cleanupDone_ || !modulePage_) return true;
  if (closeAsked_) return false;
  if (modulePage_->IsMeasuring()) {
    Log(L"WM_CLOSE: measuring");
    RefuseClose(g_TextsDeviceMsg.Measuring, g_TextsMessages.StopMeasFirst,
                [this] { return modulePage_ != nullptr && modulePage_->IsMeasuring(); });
    return false;
  }
  // The page asks about what it has not stored, as leaving it does; Cancel keeps it open.
  closeAsked_ = true;
  const bool agreed = modulePage_->CanClose();
  closeAsked_ = false;
  if (!agreed) Log(L"WM_CLOSE: cancelled");
  return agreed;
}

void CKT9Dlg::Cleanup() {
  if (cleanupDone_) return;
  Log(L"Cleanup");
  if (modulePage_) modulePage_->Close(true);
  DestroyLauncher();
  DestroyModulePage();
  WINDOWPLACEMENT placement;
  if (GetSafeHwnd() != nullptr && GetWindowPlacement(&placement)) {
    MainLayout& layout = GetMainLayout();
    layout.x = placement.rcNormalPosition.left;
    layout.y = placement.rcNormalPosition.top;
    layout.texts[MainLayout::kScreenX].Format(L"%d", layout.x);
    layout.texts[MainLayout::kScreenY].Format(L"%d", layout.y);
  }
  Log(L"Saving cfg");
  GetSettingsStore().Save();
  Log(L"Cleanup done");
  cleanupDone_ = true;
}
