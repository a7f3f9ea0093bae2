// Keys, soft keys, function buttons, menus and the header of a project module page: the
// list's own while the project list is up, else the open window's with the page's start,
// stop and module keys around them.

#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/Project2Wnd.h"
#include "shell/ScreenModulProject2.h"

namespace {

// The module-switch shortcut on key 7 and the button of the same number.
constexpr int kModuleSwitchKey = 7;
// Soft key numbers on the bar. SetupSoftKeys sets kStopKey itself only when no menu, list or
// project window is up; in the other cases that key is left to whoever fills the bar.
enum SoftKey { kModuleMenuKey = 6, kToolsMenuKey = 8, kMainMenuKey = 9, kStopKey = 10 };

}  // namespace

// ---- Keys

bool ScreenModulProject2::OnArrowKey(int vk) {
  // The preview gets the arrow first, and an arrow it takes never reaches the project window.
  if (OnPreviewArrowKey(vk)) return true;
  return projectWnd_ ? projectWnd_->OnArrowKey(vk) : false;
}

// A progress display that can be closed uses up the key press, so the same press does not also
// start a measurement. StartMeasurement checks its own preconditions again, because it must hold
// for other callers too.
bool ScreenModulProject2::OnStartKey() {
  if (CloseMeasProgress()) return true;
  if (projectWnd_ && !IsMeasuring()) StartMeasurement();
  return false;
}

// The key works in steps: a running measurement is stopped first, then the window may use the key
// for itself, and only when it declines with false does the page go back to the project list.
// Without a window nothing happens, yet the key still counts as handled.
bool ScreenModulProject2::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
  } else if (projectWnd_ && !projectWnd_->OnStopKey()) {
    ReturnToProjectList();
  }
  return true;
}

bool ScreenModulProject2::OnGraphKey1() { return projectWnd_ ? projectWnd_->OnGraphKey1() : false; }

bool ScreenModulProject2::OnGraphKey2() { return projectWnd_ ? projectWnd_->OnGraphKey2() : false; }

bool ScreenModulProject2::OnGraphKey4() { return projectWnd_ ? projectWnd_->OnGraphKey4() : false; }

// Unlike the other graph keys, this one toggles the record preview before the window sees it, and
// it reports the key as handled when no window is open.
bool ScreenModulProject2::OnGraphKey3() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Show(!preview->IsShown(), true);
  return projectWnd_ ? projectWnd_->OnGraphKey3() : true;
}

// ---- Menus

bool ScreenModulProject2::OpenModuleMenu() {
  // The window may answer the key in its own way; only when it returns false does the ordinary
  // menu of the base class open.
  if (projectWnd_ && projectWnd_->OnModuleMenuKey()) return true;
  return Screen::OpenModuleMenu();
}

bool ScreenModulProject2::OpenToolsMenu() {
  if (projectWnd_ && projectWnd_->OnToolsMenuKey()) return true;
  return Screen::OpenToolsMenu();
}

void ScreenModulProject2::FillToolsMenu(MyListBox* menu) {
  if (projectWnd_ && menu != nullptr) projectWnd_->FillToolsMenu(*menu);
}

void ScreenModulProject2::OnToolsMenu(int /*row*/, int id, CString& /*text*/) {
  if (projectWnd_) projectWnd_->OnToolsMenuCommand(id);
}

// ---- Soft keys

void ScreenModulProject2::SetupProjectSoftKeys() {
  // Called after the default or list keys have been set, so what is written here replaces them on
  // keys 7, 8 and 9, and on key 6 when no list is up.
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool idle = !IsMeasuring();
  // With a list up, key 6 keeps what SetListSoftKeys gave it, since the menu then belongs to the
  // list.
  if (GetListWindow() == nullptr) {
    if (projectWnd_) {
      bar.SetKey(kModuleMenuKey, projectWnd_->GetModuleMenuKeyText(), idle, nullptr, &ftModuleMenu);
    } else {
      bar.SetKeyLabel(kModuleMenuKey, GetProjectKindText(), idle, nullptr, &ftModuleMenu);
    }
  }
  bar.SetKeyLabel(kModuleSwitchKey, GetShortcutLabel(kModuleSwitchKey),
                  IsShortcutUsable(*this, kModuleSwitchKey) && idle, nullptr, &ftButton7);
  bar.SetKey(kToolsMenuKey, projectWnd_ ? projectWnd_->GetToolsMenuKeyText() : nullptr, idle && projectWnd_,
             nullptr, &ftToolsMenu);
  bar.SetKey(kMainMenuKey, &g_TextsMenuGlobals.MENU, idle, nullptr, &ftMainMenu);
}

// The cases run from the most to the least pressing, and the first that fits sets the bar:
// progress display, open menu, list, record preview, no project, project window. Moving one
// changes who owns the keys when two of them are up together.
void ScreenModulProject2::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  // View mode 1 is the preview's, so a page without a project is put back to mode 0 before the
  // mode is tested below.
  if (!projectWnd_) SelectViewMode(0);
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetupProjectSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetupProjectSoftKeys();
    return;
  }
  LayerWndRecPreview* preview = GetRecPreview();
  if (GetViewMode() == 1 && preview != nullptr) {
    SetPreviewSoftKeys(preview);
    return;
  }
  SoftKeyBar& bar = GetSoftKeyBar();
  // Nothing is open to act on, so the bar is emptied and only the stop key remains.
  if (!projectWnd_) {
    bar.ClearKeys();
    bar.SetKey(kStopKey, nullptr, true, nullptr, &ftStop);
    return;
  }
  // The window fills the bar first; keys 7 and 9 are then written over its choice, but only in
  // view mode 0. In another mode the window's keys stand as they are.
  projectWnd_->SetupSoftKeys();
  if (GetViewMode() != 0) return;
  const bool idle = !IsMeasuring();
  bar.SetKeyLabel(kModuleSwitchKey, GetShortcutLabel(kModuleSwitchKey),
                  IsShortcutUsable(*this, kModuleSwitchKey) && idle, nullptr, &ftButton7);
  bar.SetKey(kMainMenuKey, &g_TextsMenuGlobals.MENU, idle, nullptr, &ftMainMenu);
}

// ---- Function buttons

void ScreenModulProject2::SetupButtons() {
  // The button panel and the soft keys are alternatives, so nothing is drawn here in soft key
  // mode.
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  MySelectDlg* list = GetListWindow();
  // Buttons 5 to 9 lead to menus or out of the project, so they are disabled as a block while
  // measuring. They are set before the menu and list cases return, so those cases share them.
  if (measuring) {
    for (int button = 5; button <= 9; ++button) panel.SetButtonEnabled(button, 0, 0);
  } else {
    if (list != nullptr) {
      panel.SetButtonWithText(5, nullptr, list->options.moduleMenuText, list->options.moduleMenu ? 1 : 0, 0);
    } else if (projectWnd_) {
      panel.SetButton(5, nullptr, projectWnd_->GetModuleMenuKeyText(), 1, 0);
    } else {
      panel.SetButtonEnabled(5, 0, 0);
    }
    panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 1, 0);
    if (projectWnd_) {
      panel.SetButton(7, nullptr, projectWnd_->GetToolsMenuKeyText(), 1, 0);
    } else {
      panel.SetButtonEnabled(7, 0, 0);
    }
    panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
    panel.SetButton(9, nullptr, projectWnd_ ? &g_TextsMenu.CloseProject : &g_TextsMenu.MainScreen, 1, 0);
  }
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (list != nullptr) {
    SetListButtons();
    return;
  }
  if (!projectWnd_) return;
  ShowButtonLabels(false);
  // The window sets its own function keys first, so that the start, stop and record buttons
  // written afterwards keep the page's meaning.
  projectWnd_->SetupFunctionKeys();
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start,
                  !measuring && projectWnd_->CanStartMeasurement() ? 1 : 0, 0);
  panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), measuring ? &g_TextsButtons.Stop : &g_TextsButtons.Close,
                  1, 0);
  if (!UsesRecordPreview()) return;
  LayerWndRecPreview* preview = GetRecPreview();
  // Button 4 stays visible but disabled until a preview exists. A preview on screen then updates
  // its keys last, on top of the window's.
  panel.SetButton(4, nullptr, &g_TextsSignalSource.Record, preview != nullptr ? 1 : 0, 0);
  if (preview != nullptr && preview->IsShown()) preview->UpdateKeys();
}

// ---- Header

void ScreenModulProject2::UpdateHeader() {
  // The result names the pane the list header has already filled: 0 leaves only pane 1 to write, 1
  // leaves only pane 0, and any other value has both written here. With no project window the text
  // is empty, which clears what the last project left.
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  if (written != 0) {
    bar.SetPaneTextAndPaint(projectWnd_ ? projectWnd_->GetHeaderText() : CString(), 0, CMyStatusBar::kMainText);
  }
  if (written != 1) {
    bar.SetPaneTextAndPaint(projectWnd_ ? projectWnd_->GetStatusText() : CString(), 1, CMyStatusBar::kMainText);
  }
}
