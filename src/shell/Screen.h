#pragma once
// The base of every full-screen page: the launcher, the module pages and the pages the
// settings menu runs modally. It owns the two status bars, the pop-up menu list and the two
// selection lists, the view mode and the callback objects bound to the keys; it dispatches
// the keys of the classic styles, re-installs the keys after every change and runs the page
// menus, the settings commands, the shared services and the sensor menu.
//
// The code is split by concern: Screen.cpp (life cycle, notices, list windows),
// ScreenKeys.cpp, ScreenMenus.cpp, ScreenServices.cpp and ScreenSensors.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "controls/keys/Ftion.h"
#include "controls/widgets/CMyStatusBar.h"
#include "datamodel/sensors/Sensors.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/ui/Wnd.h"

class MyListBox;
class MySelectDlg;
class LayerWndRecPreview;
class MeasTemplateList;
class RecordPlaylist;
class MultiValueStates;
struct Bearing;
struct ChannelOptions;
struct InstrumentGlobals;
struct MeasPlaceOptions;
class RunupGlobals;
struct SpecSettings;
struct McaParams;
namespace m7100 {
class ProjectRecorder;
}

class Screen;

// The page that got its window last (null when none) and every page with a window, oldest
// first; CurrentPage is always the last of PageStack.
extern Screen* CurrentPage;
extern std::vector<Screen*> PageStack;

// Process-wide values of the shell.
extern bool RestartRequested;     // the program starts again after it closed
extern bool LogOffRequested;      // the user is logged off after the program closed
extern bool RemoteScriptPresent;  // "remote.bat" was on the data volume at start-up
extern bool LogOffAllowed;        // never set: the log-off command stays disabled

// The update the main window starts when the program ends: an argument vector, empty when
// none is pending.
extern std::vector<std::wstring> PendingUpdateCommand;

// One entry of the settings commands' list (the shortcuts dialog and the main menu read it).
struct SettingsItem {
  int id = 0;
  bool enabled = false;
  bool allowed = true;
};

// What the AC-channel dialog edits: one channel (all three records set, no states) or one
// part of every channel (one record and the states).
struct AcPointEdit {
  CString caption;
  int channel = -1;  // -1 for the all-channel forms
  AcSensor* sensor = nullptr;
  Bearing* bearing = nullptr;
  ChannelOptions* options = nullptr;
  MultiValueStates* states = nullptr;
};

// The dialogs and the subsystems the settings commands and the sensor menu reach, one
// function per dialog, installed at start by the program (and by tests). Each dialog edits
// the value it is given and answers true for OK. An entry left empty makes its command log
// "settings command %d not available" and do nothing.
struct SettingsDialogs {
  std::function<bool(InstrumentGlobals&)> globalSettings;                  // command 1
  std::function<bool(InstrumentGlobals&)> touchscreen;                     // command 2
  std::function<bool(InstrumentGlobals&)> keyboard;                        // command 3
  std::function<bool(InstrumentGlobals&)> language;                        // command 4
  // Command 6; style and rightButtons come in as the next start takes them.
  std::function<bool(InstrumentGlobals&, int& style, bool& rightButtons)> appearance;
  // Command 9; on OK the dialog has set the date format and the local time.
  std::function<bool(InstrumentGlobals&)> dateTime;
  // Command 10: the shortcut table, the command list and the key to edit (-1 none).
  std::function<bool(std::vector<std::uint32_t>&, const std::vector<SettingsItem>&, int)> shortcuts;
  std::function<bool(MeasPlaceOptions&)> measSettings;  // command 12
  std::function<bool(RunupGlobals&)> runup;             // command 13
  std::function<bool(SpecSettings&)> spectrum;          // command 14
  std::function<bool(McaParams&)> speedCheck;           // command 15
  // The record properties, read-only.
  std::function<void(m7100::ProjectRecorder&)> recordProperties;
  // The sensor dialogs; states is null for one channel.
  std::function<bool(AcPointEdit&)> acPoint;
  std::function<bool(DcSensor&, MultiValueStates*, const CString& caption)> dcSensor;
  std::function<bool(TachoSensor&, MultiValueStates*, const CString& caption)> tachoSensor;
  // Subsystems not in this layer.
  std::function<void()> copyDataFolders;        // command 27
  std::function<void()> calculator;             // command 28
  std::function<Screen*()> makeStethoscopePage;  // command 30, deleted after its DoModal
  // Sends a changed channel set to the hardware boards.
  std::function<void()> sendChannelSetToBoards;
};
SettingsDialogs& GetSettingsDialogs();

// The service entries: a sound card's id (-1 the system's default card) and the hardware
// configuration number registered for the USB boards.
inline constexpr NumberLimits kSoundCardIdLimits{-1.0, 99.0, true};
inline constexpr NumberLimits kHwCfgNumberLimits{0.0, 99999999.0, true};

class Screen : public CWnd {
 public:
  // Menu kinds (the menu list's control id) and list kinds (a list window's control id).
  enum MenuKind { kModuleMenu = 1, kSensorMenu = 2, kToolsMenu = 3, kSettingsMenu = 4 };
  enum ListKind { kUpdateList = 1, kSourceList = 5, kProfileList = 6 };
  static constexpr UINT kMenuNotice = 0x8005;
  static constexpr UINT kListNotice = 0x8006;
  static constexpr UINT kLeaveMessage = 0x800A;
  static constexpr UINT kGlobalsChangedMessage = 0x8021;
  static constexpr int kViewModes = 7;

  Screen();
  ~Screen() override;

  // ---- Life cycle ----
  BOOL CreatePage(CWnd* parent);
  int DoModal();

  // ---- Virtual operations, in slot order ----
  virtual void OnEnter() {}
  virtual void Activate() = 0;
  virtual bool CanClose() { return true; }
  virtual void Close(bool force) = 0;
  virtual CString GetTitle() = 0;
  virtual bool IsMeasuring() { return false; }
  virtual void SetViewMode(int mode);
  virtual int GetScreenType() { return 2; }
  virtual bool IsItem11Allowed() { return true; }
  virtual bool HasMeasSettings() { return true; }
  virtual bool HasSpecSettings() { return true; }
  virtual bool HasGraphSettings() { return true; }
  virtual void SetupSoftKeys() = 0;
  virtual void SetupButtons() = 0;
  virtual LayerWndRecPreview* GetPreview() { return nullptr; }
  virtual void UpdateHeader() = 0;
  virtual void FillModuleMenu(MyListBox* /*menu*/) {}
  virtual void FillSensorMenu(MyListBox* menu);
  virtual void FillToolsMenu(MyListBox* /*menu*/) {}
  virtual void FillSettingsMenu(MyListBox* menu);
  virtual bool OpenModuleMenu();
  virtual bool OpenSensorMenu();
  virtual bool OpenToolsMenu();
  virtual bool OpenMainMenu();
  virtual bool Exit();
  virtual bool OnStartKey() { return false; }
  virtual bool OnStopKey() { return false; }
  virtual bool OnGraphKey1() { return false; }
  virtual bool OnGraphKey2() { return false; }
  virtual bool OnGraphKey3() { return false; }
  virtual bool OnGraphKey4() { return false; }
  virtual bool OnExtraKey1() { return false; }
  virtual bool OnExtraKey2() { return false; }
  virtual bool OnListAction() { return false; }
  virtual bool DeleteListEntry();
  virtual bool ShowProjectProperties() { return false; }
  virtual bool ShowRecordProperties();
  virtual bool OnArrowKey(int /*vk*/) { return false; }
  virtual bool TogglePause() { return false; }
  virtual bool OnArrowLeft() { return OnArrowKey(37); }
  virtual bool OnArrowRight() { return OnArrowKey(39); }
  virtual bool OnArrowUp() { return OnArrowKey(38); }
  virtual bool OnArrowDown() { return OnArrowKey(40); }
  virtual bool ExitToParent();
  virtual bool ExitAndRestoreKeys();
  // Home: leaves an idle page; under a measurement it refuses with the same box as the window's
  // close, so no way out of the page does nothing.
  bool HomeKey();
  virtual bool IsIdle() { return false; }
  virtual bool HasProject() { return false; }
  virtual void OnModuleMenu(int /*row*/, int /*id*/, CString& /*text*/) {}
  virtual void OnSensorMenu(int row, int id, CString& text);
  virtual void OnToolsMenu(int /*row*/, int /*id*/, CString& /*text*/) {}
  virtual void OnSettingsMenu(int row, int id, CString& text);
  virtual bool UsesWindowImage() { return false; }
  virtual void SaveScreenshot();
  virtual void BeforeScreenshot() {}
  virtual void AfterScreenshot() {}
  virtual void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text);
  virtual void OnSoundCardCommand(int notice, int listKind, int id, int row, CString& text);
  virtual void OnSensorsChanged() {}
  virtual void OnSettingsChanged() {}
  virtual void OnSpecSettingsChanged() {}
  virtual void OnSignalSourceChanged() {}
  virtual bool IsLauncher() { return false; }
  // Layout hooks: the main layout changed (1, 3), the page's graphs were resized (one
  // graph layout, a second one fitted).
  virtual void OnLayout1() {}
  virtual void ResizeGraph() {}
  virtual void OnLayout3() {}
  virtual void ResizeGraph2() {}
  virtual void OnButton0() { OnShortcut(0); }
  virtual void OnButton1() { OnShortcut(1); }
  virtual void OnButton2() { OnShortcut(2); }
  virtual void OnButton3() { OnShortcut(3); }
  virtual void OnButton4() { OnShortcut(4); }
  virtual void OnButton5() { OnShortcut(5); }
  virtual void OnButton6() { OnShortcut(6); }
  virtual void OnButton7() { OnShortcut(7); }
  virtual void OnButton8() { OnShortcut(8); }

  // ---- View modes ----
  void SelectViewMode(int mode);
  void NextViewMode();
  void DoNothing() {}
  int GetViewMode() const { return viewMode_; }
  bool IsViewModeEnabled(int mode) const { return mode >= 0 && mode < kViewModes && modeFlags_[mode]; }
  bool HasExtraModes() const { return extraModes_; }

  // ---- Windows ----
  void RefreshViews();
  void CloseViews();
  void CloseList(bool refresh);
  void CloseSubList(bool refresh);
  bool CheckBattery(bool ask);

  // ---- Keys and list windows ----
  void OnKey(UINT vk, LPARAM keyData);
  bool HandleKey(UINT vk, LPARAM keyData);
  void UpdateSoftKeys();
  // Keys were set while a modal window ran (where the window's end puts older keys back) or
  // could not be set at all: the end of the last modal window sets them again.
  bool AreKeysStale() const { return keysStale_; }
  void LeaveIfIdle();
  void SetDefaultSoftKeys();
  void SetDefaultButtons();
  void SetListSoftKeys(bool clearKeys7To9);
  void SetListButtons();
  bool OpenPopupMenu(int preferredLeft, int rightAnchor, int kind, int softKey);
  MySelectDlg* CreateListWindow(int kind);
  bool OpenList(int kind);
  bool ReplaceList(int kind);
  void ResetList();
  int UpdateListHeader();
  void FindInList(MySelectDlg* list);
  void FindInCurrentList();
  int GetArrowStepCount() const { return arrowStepCount_; }

  // ---- Menus and settings commands ----
  void GetSettingsItems(std::vector<SettingsItem>& items);
  bool IsSettingsItemEnabled(unsigned id);
  void UserExit(bool logOff);
  void OnShortcut(int i);
  void OpenShortcuts(int index);
  void ChooseLanguage();
  void ReloadTexts();

  // ---- Services ----
  void OpenFileList();
  void FillFileList(const CString& folder, int id);
  void FillProfileList();
  CString CreateProfile();
  void ApplyLoadedSettings();
  void ShowRecorderProperties(m7100::ProjectRecorder* project);
  bool EditNotes(const CString& itemFolder, const CString& notesFolder, const CString& file, const CString& caption,
                 bool& changed, const CString& subtitle, FILETIME date);
  bool EditFolderNotes(const CString& folder, int number, const CString& caption, bool& changed,
                       const CString& subtitle, FILETIME date);
  bool ShowNotices(const CString& file, const CString& caption);

  // ---- Sensor menu ----
  void EditChannel(unsigned channel);
  void EditAcSensors();
  void EditChannelSettings();
  void EditChannelOptions();
  void EditDcSensor(unsigned channel);
  void EditDcSensors();
  void EditTachoSensor(unsigned board);
  void EditTachoSensors();
  void EditSettlingProlongation();

  // ---- State ----
  bool IsModal() const { return modal_; }
  MyListBox* GetMenuList() const { return menuList_; }
  MySelectDlg* GetListWindow() const { return listWindow_; }
  MySelectDlg* GetSecondList() const { return secondList_; }
  const CString& GetHeaderText() const { return headerText_; }
  CMyStatusBar& StatusBar() { return statusBar_; }
  CMyStatusBar& StatusBarNew() { return statusBarNew_; }

  // Callback objects, bound at construction.
  FtionBool<Screen> ftModuleMenu, ftSensorMenu, ftToolsMenu, ftMainMenu, ftExit, ftStart, ftStop, ftGraph1, ftGraph2,
      ftGraph3, ftGraph4, ftExtra1, ftExtra2, ftListAction, ftDeleteEntry, ftProjectProperties, ftRecordProperties,
      ftPause, ftLeft, ftRight, ftUp, ftDown;
  FtionVoid<Screen> ftMode0, ftNextMode, ftMode1, ftMode2, ftMode3, ftMode4, ftMode5, ftMode6, ftNothing;
  FtionBool<Screen> ftExitToParent, ftExitAndRestoreKeys, ftHomeKey;
  FtionVoid<Screen> ftFind;
  FtionVoid<Screen> ftButton0, ftButton1, ftButton2, ftButton3, ftButton4, ftButton5, ftButton6, ftButton7,
      ftButton8;

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnNcDestroy() override;

  LRESULT OnMenuClosed(WPARAM notice, LPARAM kind);
  LRESULT OnListNotice(WPARAM notice, LPARAM kind);

  // The page installed the keys of this record-preview overlay (remembered, so that
  // the next re-installation without them switches its keys off).
  void MarkPreviewKeys(LayerWndRecPreview* preview) {
    previewKeys_ = true;
    preview_ = preview;
  }

  std::vector<AcSensor> savedSensors_;

 private:
  void SelectMode0() { SelectViewMode(0); }
  void SelectMode1() { SelectViewMode(1); }
  void SelectMode2() { SelectViewMode(2); }
  void SelectMode3() { SelectViewMode(3); }
  void SelectMode4() { SelectViewMode(4); }
  void SelectMode5() { SelectViewMode(5); }
  void SelectMode6() { SelectViewMode(6); }
  Ftion* ModeCallback(int mode);
  void SetNeutralKeys();
  void RecomputeTileHeights(int clientHeight);
  void DestroyMenuList();
  void DestroyList(MySelectDlg*& list, bool saveState);
  bool ArrowKey(UINT vk, bool repeat);
  bool ListKey(UINT vk);
  void FillMenu(int kind);
  bool OpenMenuOfKind(int kind);
  void RunSettingsCommand(int id);
  void EditGlobals(bool appearance);
  void RunHelp();
  void OpenSourceList();
  void OpenProfileList();
  void ChooseSource(int id, const CString& text);
  void ChooseProfile(int id, const CString& text);
  bool AskSoundCardIds();
  void RecordCheckAndSave(bool allChannels, const std::function<void()>& save);
  void ShowListTitle(MySelectDlg* list, bool& wrote, int& pane);
  // The title a closing list left in the classic bar goes with it: the page's header (which a
  // page's UpdateHeader writes again) or, on a page without one, the bar as hidden as it was.
  void RemoveListTitle(const MySelectDlg* gone);
  // The header of the foremost menu or list; timeInSecondBar tells whether the second bar got
  // the file time of the list's current row.
  int WriteListHeader(bool newStyle, bool& timeInSecondBar);

  bool modal_ = false;
  bool modeFlags_[kViewModes] = {true, false, false, false, false, false, false};
  bool extraModes_ = false;
  bool previewKeys_ = false;
  bool keysStale_ = false;
  LayerWndRecPreview* preview_ = nullptr;
  int arrowRepeat_ = 0;
  int arrowStepCount_ = 1;
  int viewMode_ = 0;
  CString headerText_;
  MyListBox* menuList_ = nullptr;
  MySelectDlg* listWindow_ = nullptr;
  MySelectDlg* secondList_ = nullptr;
  CMyStatusBar statusBar_;
  CMyStatusBar statusBarNew_;
  // The list whose title the classic bar's last pane shows, and whether the title showed the bar.
  const MySelectDlg* titledList_ = nullptr;
  bool titleShowedBar_ = false;

  friend class ScreenAccess;
};

// The label of shortcut i's command, "." when the key has no command.
CString GetShortcutLabel(int i);
// Whether shortcut i may run on the page.
bool IsShortcutUsable(Screen& page, int i);
// Loads the texts of the current language (with search: the first language file that loads).
bool LoadLanguageTexts(bool search);
// Starts "remote.bat" of the data volume after asking.
void RunRemoteScript();
// The first "<prefix>NN" (two digits at least, from 1) naming nothing in the folder.
CString MakeNumberedName(const CString& folder, const CString& prefix);
// The file of a basic-measurement list; failures are shown.
void LoadListFile(MeasTemplateList& list, const CString& path, const CString& caption, bool tryBackup,
                  bool backupTexts);
void SaveListFile(MeasTemplateList& list, const CString& path, const CString& caption, bool safe);
// The program-wide basic-measurement list.
MeasTemplateList& GetSharedList();
void LoadSharedList();
void SaveSharedList();
bool FindInSharedList(const CString& name);
// Drops the loaded list: the next LoadSharedList reads the file again, as a new start does.
void ForgetSharedList();
// The program's record playlist (null when none).
RecordPlaylist* GetCurrentPlaylist();
