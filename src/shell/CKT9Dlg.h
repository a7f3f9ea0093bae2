#pragma once
// The program's one top-level window. It holds one current page (the launcher or a module
// page), builds pages from module numbers, routes every key (the PC keys to the page, the
// keypad's F13 to F24 to itself), handles the program's private messages and the USB
// connection, runs the start-up with the data-volume imports, answers the end of the
// session and the power events, and saves the settings once when it closes.
//
// The code is split by concern: CKT9Dlg.cpp (pages, keys, messages, power and clean-up),
// CKT9DlgStartup.cpp (the start-up and the imports) and CKT9DlgAux.cpp (the automatic
// power-off, the shutdown paths and the further imports).

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/BmpWnd.h"
#include "controls/Picture.h"
#include "platform/base/CString.h"
#include "platform/ui/Dialog.h"
#include "shell/ScreenLauncher.h"

class CNotifyWnd;
class OnlineScriptReader;

namespace pm {
class PowerWatcher;
class SessionEndWatcher;
}  // namespace pm

class CKT9Dlg : public CDialog {
 public:
  // The two window forms: the instrument's borderless full-screen window and the desktop's
  // window with a caption (the setting "virtual use window").
  static constexpr UINT kInstrumentTemplate = 102;
  static constexpr UINT kDesktopTemplate = 103;

  // Private messages.
  static constexpr UINT kMeasStoppedMessage = 0x8008;
  static constexpr UINT kBatteryLowMessage = 0x8012;
  static constexpr UINT kPowerOffQuestionMessage = 0x8014;
  static constexpr UINT kReadProgressMessage = 0x8015;
  static constexpr UINT kAutoShutdownMessage = 0x801A;
  static constexpr UINT kViewModeMessage = 0x8020;
  static constexpr UINT kScreenshotMessage = 0x8025;

  // Window timers.
  static constexpr UINT_PTR kAutoPowerOffTimer = 1;
  static constexpr UINT_PTR kCountDownTimer = 2;
  static constexpr UINT_PTR kTestShutdownTimer = 4;
  static constexpr UINT_PTR kShutdownTimeoutTimer = 5;
  static constexpr UINT_PTR kKeypadTimer = 6;
  static constexpr UINT_PTR kEjectRetryTimer = 7;
  static constexpr UINT kEjectRetryMs = 2000;
  // While a page ends the measurement a termination request stopped, the question waits.
  static constexpr UINT_PTR kPowerOffQuestionTimer = 8;
  static constexpr UINT kPowerOffQuestionWaitMs = 125;

  // The power-broadcast event that refreshes the battery indicator: the battery status
  // change, or the power-setting change once the power registration succeeded.
  static constexpr UINT kPowerStatusChange = 10;
  static constexpr UINT kPowerSettingChange = 0x8013;

  // Builds a module's page; the argument is the start argument for the rows that take one
  // and empty for the others.
  using PageFactory = std::function<std::unique_ptr<Screen>(const CString& argument)>;

  // One row of the module table.
  struct ModuleRow {
    int number;
    const wchar_t* logText;
    bool takesArgument;
  };
  // The rows, in number order; numbers outside it open the launcher.
  static const std::vector<ModuleRow>& GetModuleTable();
  static const ModuleRow* FindModuleRow(int number);

  // The layers above install the page of a module at start (tests install theirs); a row
  // without a factory logs "no page for module %d" and opens the launcher.
  static void RegisterModulePage(int number, PageFactory factory);
  static void ClearModulePages();
  static bool HasModulePage(int number);

  explicit CKT9Dlg(UINT templateId = kDesktopTemplate);
  ~CKT9Dlg() override;

  // ---- Pages ----
  void OpenModule(int number, const CString& argument);
  void OpenLauncher();
  ScreenLauncher* GetLauncher() const { return launcher_.get(); }
  Screen* GetModulePage() const { return modulePage_.get(); }
  const CString* GetModuleCaption() const { return moduleCaption_; }

  // ---- Start-up ----
  BOOL OnInitDialog() override;
  // Called once the window has its place and size (the program opens its desktop window
  // there); may be empty.
  std::function<void(CKT9Dlg&)> onPlaced;
  // The folder of the program's own pictures the window reads (the start picture of brand 3,
  // the PC-connection indicator); empty: the layout's pictures folder.
  std::wstring pictureFolder;
  // The name of brand 3's start picture in that folder.
  static constexpr const wchar_t* kSplashPicture = L"StartScreenMorvant.png";
  // The program's icon in that folder, shown by the desktop for the window.
  static constexpr const wchar_t* kIconPicture = L"appicon.png";
  // The disc imports and start-up scripts of the data volume's root.
  void RunStartupScripts(const std::wstring& root);
  void ConvertBearingDatabase(const std::wstring& root);
  // Installs the first "SKIN*" folder of the volume as the user skin.
  void FindSkinFolders(const std::wstring& root);
  void LogHeldKeys();
  void SetProgramIcon();
  // The wait after a cold start: 3000 ms when the computer started less than 30 s ago.
  void StartWait();
  // The warning of a disc more than 80 % full; a negative percentage is unknown.
  void WarnFullDisc(int usedPercent);
  // Opens the first page: the calibration module with the flag, else the setting "open".
  void OpenStartModule(bool calibration, const CString& open);
  // The start-module table's index of a name (0: the launcher).
  static int FindStartModule(const CString& name);

  // ---- Power, session end and clean-up ----
  void Cleanup();
  // A close from the desktop: false while a measurement runs (the user is told) or when the
  // page's question about data not stored is cancelled.
  bool MayClose();
  // Tells why a close is not carried out now (the box of the close is open meanwhile); a
  // reason given closes the box once it no longer holds.
  void RefuseClose(const CString& caption, const CString& text, std::function<bool()> reason = {});
  bool IsCleanupDone() const { return cleanupDone_; }
  bool IsPowerOffQuestionPending() const { return powerOffQuestion_; }
  UINT GetPowerEventCode() const { return powerEventCode_; }

  // ---- Automatic power-off and shutdown paths (nothing in the program starts them) ----
  // The starter of timer 1: the seconds of the count-down and the delay before the notice.
  void StartAutoPowerOff(int seconds, UINT delayMs);
  bool KillShutdownTimer();
  void ClearCountDownFlag() { countDownActive_ = false; }
  void TryShutdown(bool reboot);
  void TryShutdown2();
  bool IsShutdownStarted() const { return shutdownStarted_; }
  CNotifyWnd* GetShutdownNotice() const { return shutdownNotice_.get(); }
  CNotifyWnd* GetProgressNotice() const { return progressNotice_.get(); }
  CNotifyWnd* GetBatteryNotice() const { return batteryNotice_.get(); }
  void ImportBalancingTemplates(const std::wstring& folder);
  void ImportDesktopBackground(const std::wstring& folder);
  // The on-line measurement script as route projects "Online_<name>" of the analyser and the
  // run-up, each after a question; then "scriptEx.cfg" is merged into the settings.
  void ImportOnlineScripts();
  // One projects folder; imported is set when the user agreed. A name that is not one entry
  // of the folder is refused (logged) and nothing is deleted.
  void ImportOnlineProject(OnlineScriptReader& reader, const std::wstring& projectsFolder,
                           const std::wstring& discFolder, bool analyser, bool& imported);

  // ---- Parts of the window ----
  BmpWnd& GetPcIndicator() { return pcIndicator_; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnClipboardUpdate() override;
  void OnDestroy() override;
  BOOL OnQueryEndSession() override;
  UINT OnPowerBroadcast(UINT powerEvent, LPARAM eventData) override;

 private:
  void DestroyLauncher();
  void DestroyModulePage();
  // Destroys the page's window, and the object unless a modal window runs (see retiredPages_).
  void RetirePage(std::unique_ptr<Screen> page);
  void ReleaseRetiredPages();
  bool RouteKey(MSG* msg);
  void OnKeypadCode(int code);
  void OnUsbConnected();
  void OnUsbDisconnected();
  bool IsLauncherFocused() const;
  LRESULT OnLeave(WPARAM wParam, LPARAM lParam);
  void OnPowerOffQuestion();
  // Stops every page that measures or records, as its Stop key does, unless already asked to;
  // true while one still does.
  bool StopMeasuringPages();
  void OnCountDownStep();
  void OnBatteryLow(WPARAM wParam);
  void OnReadProgress(WPARAM wParam);
  void OnScreenshot();
  void StartSystemWatchers();
  void StopSystemWatchers();
  void CreatePcIndicator();
  const std::wstring& PictureFolder() const;
  // Brand 3's start picture in instrument mode with the new look: shown for 2000 ms when it loads.
  void ShowSplash();
  void PrepareDisc(bool& calibration);
  void ProbeChannels();

  std::unique_ptr<CNotifyWnd> progressNotice_;
  std::unique_ptr<CNotifyWnd> batteryNotice_;
  bool powerOffQuestion_ = false;
  bool stoppedForQuestion_ = false;  // the pages were told to stop; the question waits for them
  bool cleanupDone_ = false;
  bool closeAsked_ = false;  // the page's question of a close is open
  bool closing_ = false;     // a close was agreed and its steps run
  bool shutdownStarted_ = false;
  std::unique_ptr<ScreenLauncher> launcher_;
  const CString* moduleCaption_ = nullptr;
  std::unique_ptr<Screen> modulePage_;
  // Pages whose window is gone while a modal window ran: kept until none runs.
  std::vector<std::unique_ptr<Screen>> retiredPages_;
  BmpWnd pcIndicator_;
  Picture logo_;
  Picture splash_;  // only while the start-up runs
  int countDown_ = 0;
  std::unique_ptr<CNotifyWnd> shutdownNotice_;
  bool countDownActive_ = false;
  UINT powerEventCode_ = kPowerStatusChange;
  std::unique_ptr<pm::PowerWatcher> powerWatcher_;
  std::unique_ptr<pm::SessionEndWatcher> sessionWatcher_;
};

