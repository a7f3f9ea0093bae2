// The recorder page's soft keys (the record, the recording and the preview's two layers) and
// its function buttons in the classic styles.

#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreviewAll.h"

namespace {

// The four arrow numbers must stay consecutive, with kUp lowest and kDown highest: SetupSoftKeys
// clears them in one loop from 11 to 14.
constexpr int kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15;
constexpr int kModuleSwitchKey = 7;

// The repeat count of the key that runs the step: the soft-key bar's, or the page's arrow
// count in the classic styles.
int RepeatCount(const Screen& page) { return SoftKeyMode ? SoftKeyRepeatCount : page.GetArrowStepCount() - 1; }

}  // namespace

// ---- The preview's arrow keys

void ScreenModulRecorder::PreviewUp() {
  // The page passes the key on without looking at the view mode; what an arrow does is decided in
  // the preview. Without a preview the press has no effect, and the same holds for the other three
  // arrows.
  if (preview_ != nullptr) preview_->OnKeyUp(RepeatCount(*this));
}

void ScreenModulRecorder::PreviewDown() {
  if (preview_ != nullptr) preview_->OnKeyDown(RepeatCount(*this));
}

void ScreenModulRecorder::PreviewLeft() {
  if (preview_ != nullptr) preview_->OnKeyLeft(RepeatCount(*this));
}

void ScreenModulRecorder::PreviewRight() {
  if (preview_ != nullptr) preview_->OnKeyRight(RepeatCount(*this));
}

// ---- Soft keys

void ScreenModulRecorder::SetModuleSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  // With a list window open, key 6 is left as it is, because SetupSoftKeys has let SetListSoftKeys
  // run just before.
  if (GetListWindow() == nullptr) bar.ClearKey(6);
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  // The recorder's own menu needs an open record; a running measurement blocks it together with
  // keys 7 and 9.
  bar.SetKey(8, &g_TextsModuls.Recorder, !measuring && record_.IsOpen(), nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

void ScreenModulRecorder::SetupSoftKeys() {
  // The tests below form a priority order: measurement progress, menu list, list window, preview,
  // and last the bare page. The first that applies sets the whole bar and returns, so moving one
  // changes which keys win.
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  // A view mode other than 0 makes sense only with a preview, so it is reset before any key is
  // chosen by it.
  if (preview_ == nullptr && GetViewMode() != 0) SelectViewMode(0);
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
  if (preview_ != nullptr) {
    SetPreviewSoftKeys();
    return;
  }
  bar.ClearKeys0To5();
  // On the bare page Start is blocked during a measurement, while the Esc key below stays enabled
  // so that the measurement can be stopped.
  bar.SetKey(kEnter, nullptr, !IsMeasuring(), nullptr, &ftStart);
  for (int key = kUp; key <= kDown; ++key) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
  SetModuleSoftKeys();
}

void ScreenModulRecorder::SetPreviewSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  // The caller must have checked that preview_ is set; it is dereferenced here without a test.
  LayerWndRecPreviewAll& p = *preview_;
  bar.SetKey(kEnter, nullptr, true, nullptr, &ftStart);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
  // Each arrow key is enabled when what it does in the view mode can be done.
  bool up = false, left = false, right = false, down = false;
  // The pairing of arrows and actions has to match what the preview does with the same key in each
  // mode. In zoom mode, for example, up zooms Y out and left zooms in.
  switch (p.GetViewMode()) {
    case LayerWndRecPreviewAll::kCursorMode:
      up = p.CanShrinkSelection(), left = p.CanMoveSelectionLeft(), right = p.CanMoveSelectionRight(),
      down = p.CanGrowSelection();
      break;
    case LayerWndRecPreviewAll::kZoomMode:
      up = p.CanZoomYOut(), left = p.CanZoomIn(), right = p.CanZoomOut(), down = p.CanZoomYIn();
      break;
    default:
      up = p.CanPanYUp(), left = p.CanPanLeft(), right = p.CanPanRight(), down = p.CanPanYDown();
      break;
  }
  bar.SetKey(kUp, nullptr, up, nullptr, &ftPreviewUp);
  bar.SetKey(kLeft, nullptr, left, nullptr, &ftPreviewLeft);
  bar.SetKey(kRight, nullptr, right, nullptr, &ftPreviewRight);
  bar.SetKey(kDown, nullptr, down, nullptr, &ftPreviewDown);
  // This is the page's view mode, which picks the soft-key layer; the switch above used the
  // preview's own mode, which picks the arrows' action. The zoom layer returns early with keys 8
  // and 9 cleared, so the module keys are not set on it.
  if (GetViewMode() == 1) {
    bar.SetStepKeyPair(0, g_TextsGraph.ZoomX, p.CanZoomIn(), &p.ftZoomIn, p.CanZoomOut(), &p.ftZoomOut);
    bar.SetScrollKeyPair(1, g_TextsGraph.ZoomY, p.CanZoomYIn(), &p.ftValueZoomIn, p.CanZoomYOut(), &p.ftValueZoomOut);
    bar.SetScrollKeyPair(2, g_TextsGraph.MoveY, p.CanPanYUp(), &p.ftValuePanUp, p.CanPanYDown(), &p.ftValuePanDown);
    bar.SetStepKeyPair(3, g_TextsGraph.MoveX, p.CanPanLeft(), &p.ftPanLeft, p.CanPanRight(), &p.ftPanRight);
    bar.ClearKey(8);
    bar.ClearKey(9);
    return;
  }
  bar.SetStepKeyPair(0, g_TextsGraph.Length, p.CanShrinkSelection(), &p.ftShrink, p.CanGrowSelection(), &p.ftGrow);
  bar.SetKey(2, &g_TextsZEP.Zoom, true, nullptr, &ftMode1);
  bar.ClearKey(3);
  // Offered only while the selection is smaller than the whole record.
  bar.SetKey(4, &g_TextsButtons.SaveSelectionAs, p.IsPartialSelection(), nullptr, &ftGraph2);
  bar.SetKey(5, &g_TextsButtons.Properties, true, nullptr, &ftGraph3);
  SetModuleSoftKeys();
}

// ---- Function buttons

void ScreenModulRecorder::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  const bool menuOrList = GetMenuList() != nullptr || GetListWindow() != nullptr;
  const bool open = record_.IsOpen();
  // Button 5 opens the record list's module menu: it says so, not what another page left on it.
  panel.SetButtonWithText(5, nullptr, g_TextsMenu.Project, !measuring && menuOrList ? 1 : 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, measuring ? 0 : 1, 0);
  panel.SetButton(7, nullptr, &g_TextsModuls.Recorder, !measuring && open ? 1 : 0, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, measuring ? 0 : 1, 0);
  // The same button closes the record while one is open and otherwise leads to the main screen, so
  // its text follows the state.
  panel.SetButton(9, nullptr, open ? &g_TextsMenu.CloseProject : &g_TextsMenu.MainScreen, measuring ? 0 : 1, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  if (preview_ != nullptr) {
    // The preview sets its buttons first; the three set after it must come later, or the preview
    // could overwrite them.
    preview_->SetButtons();
    panel.SetButton(2, nullptr, &g_TextsMenu.CloseProject, 1, 0);
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
    panel.SetButton(4, nullptr, &g_TextsButtons.Properties, 1, 0);
    return;
  }
  // Buttons 2 and 12 are missing from this list because both branches below set them. While
  // measuring, Stop takes button 2, where closing the record sits otherwise, and button 12 is
  // disabled.
  for (int button : {0, 1, 3, 4, 10, 11, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
  if (measuring) {
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Stop, 1, 0);
    panel.SetButtonEnabled(12, 0, 0);
  } else {
    panel.SetButton(2, nullptr, &g_TextsMenu.CloseProject, 1, 0);
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
  }
}
