// The ZEP page's keys: the soft keys and the function buttons in both interface modes, and the
// navigation in the model: points and directions, zoom, move, turn, hiding and blinking.

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/zep/ScreenModulZEP.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "zepview/ZepWindow.h"

namespace {

// Used both as the shortcut index for the label and usability test and, with the same value, as
// the position of the soft key that shows it.
constexpr int kModuleSwitchKey = 7;
// Passed to the entry dialog as its length limit; six digits give at most 999999, which fits an
// int with room to spare.
constexpr int kMaxDirectionLength = 6;
// The two zoom factors are reciprocals (1.5 x 0.666... = 1), so one step in followed by one step
// out cancels, up to rounding. Change them together.
constexpr double kZoomInFactor = 1.5;
constexpr double kZoomOutFactor = 0.6666666666666666;
// One key press turns by this amount; the key decides the sign and which of the two Rotate
// arguments receives it.
constexpr double kTurnStep = 0.1;
// The arrow modes: directions, zoom, move, turn, hide and blink.
enum ArrowMode { kDirections = 0, kZoom = 1, kMove = 2, kTurn = 3, kFlags = 4 };
// Soft keys by position.
enum SoftKey { kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15 };

// Worked out anew at each call from the current repeat count, so the step must not be cached
// between presses. Soft keys and arrow keys share it and so move by the same rule.
int PanStep() { return ZepPanStep(SoftKeyRepeatCount); }

}  // namespace

// ---- Soft keys

void ScreenModulZEP::SetModuleKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  const bool open = modelFrame_ != nullptr;
  // With a list window open, key 6 is left as SetListSoftKeys set it just before; setting it here
  // would overwrite the list's own key.
  if (GetListWindow() == nullptr) bar.SetKey(6, &g_TextsZEP.ButtonView, open, nullptr, &ftModuleMenu);
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  // The settings need an open project and no running measurement, while the main menu on key 9 is
  // also reachable without a project.
  bar.SetKey(8, &g_TextsZEP.ZEPSettings, !measuring && open, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

// Assigns the keys for the first state that applies: progress display, menu, list, graph, no
// active view, model. The order matters, since a menu or list can be open while a graph or model
// view exists behind it, and it has to win the keys.
void ScreenModulZEP::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  // The key layer belongs to the views of an open project; without one it goes back to 0, so a
  // zoom layer left selected does not carry over.
  if (!modelFrame_) SelectViewMode(0);
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetModuleKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetModuleKeys();
    return;
  }
  if (IsGraphActive()) {
    bar.SetKey(kEnter, nullptr, !IsMeasuring(), nullptr, &ftStart);
    // Stop stays usable during a measurement, when Start is locked, because OnStopKey is then the
    // way to end it.
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
    const int layer = GetViewMode();
    if (layer == 0) SetModuleKeys();
    SetGraphSoftKeys(graphWnd_->GetSelectedGraph(), GetPreview(), layer, false, false);
    const bool unsaved = HasUnsavedData();
    // Keys 3 and 4 are set after SetGraphSoftKeys, so they take these places in every layer. The
    // text of key 3 names what the next press does: with the shift on it offers switching it off.
    // Both keys are locked when there is nothing unsaved to turn or store.
    bar.SetKey(3, phaseShift_ ? &g_TextsZEP.Button180Off : &g_TextsZEP.Button180On, unsaved, nullptr, &ft180);
    bar.SetKey(4, phaseShift_ ? &g_TextsZEP.ButtonSave180 : &g_TextsZEP.ButtonSave, unsaved, nullptr, &ftStore);
    return;
  }
  // Neither view is active, so keys of the previous state are cleared and Stop alone is put back.
  if (!IsModelViewActive()) {
    bar.ClearKeys();
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
    return;
  }
  bar.SetKey(kEnter, nullptr, !IsMeasuring(), nullptr, &ftStart);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
  SetModelSoftKeys();
}

void ScreenModulZEP::SetModelSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  // Up and down can move to another point name before it is taken over with Enter. Until then left
  // and right are locked, because they step through the directions of the selected point and would
  // act on a different one than the name shown.
  const bool sameName = !modelView_->SelectedNameDiffers();
  bar.SetKey(kUp, nullptr, true, nullptr, &ftNextName);
  bar.SetKey(kDown, nullptr, true, nullptr, &ftPreviousName);
  bar.SetKey(kLeft, nullptr, sameName, nullptr, &ftPreviousDirection);
  bar.SetKey(kRight, nullptr, sameName, nullptr, &ftNextDirection);
  switch (GetViewMode()) {
    case 0:
      SetModuleKeys();
      bar.SetKey(0, &g_TextsZEP.ButtonFit, true, nullptr, &ftGraph4);
      bar.SetKey(1, IsAnimating() ? &g_TextsZEP.ButtonStopAnimation : &g_TextsZEP.ButtonStartAnimation, true,
                 nullptr, &ftGraph2);
      bar.SetKey(2, &g_TextsZEP.ButtonEnterDirection, true, nullptr, &ftGraph3);
      bar.SetKey(3, modelView_->GetBlinkUnmeasured() ? &g_TextsZEP.ButtonBlinkOff : &g_TextsZEP.ButtonBlinkOn, true,
                 nullptr, &ftBlink);
      bar.SetKey(4, modelView_->GetSelectUnmeasuredOnly() ? &g_TextsZEP.ButtonHideOff : &g_TextsZEP.ButtonHideOn,
                 true, nullptr, &ftHide);
      bar.SetKey(5, &g_TextsZEP.Zoom, true, nullptr, &ftMode1);
      break;
    case 1:
      // Pairs 1 and 2 change the second argument of Shift and Rotate, pairs 3 and 4 the first, so
      // the two pairs with the same label move or turn along different axes. The module keys are
      // not set in this layer.
      bar.SetScrollKeyPair(0, g_TextsZEP.Zoom, true, &ftZoomIn, true, &ftZoomOut);
      bar.SetScrollKeyPair(1, g_TextsZEP.Move, true, &ftPan1, true, &ftPan2);
      bar.SetScrollKeyPair(2, g_TextsZEP.Rotate, true, &ftTurn1, true, &ftTurn2);
      bar.SetStepKeyPair(3, g_TextsZEP.Move, true, &ftPan3, true, &ftPan4);
      bar.SetStepKeyPair(4, g_TextsZEP.Rotate, true, &ftTurn3, true, &ftTurn4);
      break;
    default: break;
  }
}

// ---- Function buttons

void ScreenModulZEP::SetupButtons() {
  // The panel is filled in button mode alone; in soft key mode SetupSoftKeys does the work.
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool open = modelFrame_ != nullptr;
  // While measuring, Stop replaces whatever button 2 held, the view button stays usable, and
  // sensors, settings, global menu and closing (6 to 9) are locked. The early return keeps the
  // code below from enabling them again.
  if (IsMeasuring()) {
    panel.SetButtonEnabled(12, 0, 0);
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Stop, 1, 0);
    if (graphWnd_) {
      graphWnd_->RefreshMode();
    } else {
      ShowButtonLabels(false);
      for (int button : {0, 1, 3, 4, 10, 11, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
    }
    panel.SetButton(5, nullptr, &g_TextsZEP.ButtonView, 1, 0);
    for (int button = 6; button <= 9; ++button) panel.SetButtonEnabled(button, 0, 0);
    return;
  }
  MySelectDlg* list = GetListWindow();
  // An open list brings its own text and enabled state for button 5 in place of the view menu.
  if (list != nullptr) {
    panel.SetButtonWithText(5, nullptr, list->options.moduleMenuText, list->options.moduleMenu ? 1 : 0, 0);
  } else {
    panel.SetButton(5, nullptr, &g_TextsZEP.ButtonView, open ? 1 : 0, 0);
  }
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 1, 0);
  panel.SetButton(7, nullptr, &g_TextsZEP.ZEPSettings, open ? 1 : 0, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
  // The same button leaves in two stages: with a project open it offers closing it, without one it
  // offers the main screen.
  panel.SetButton(9, nullptr, open ? &g_TextsMenu.CloseProject : &g_TextsMenu.MainScreen, 1, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (list != nullptr) {
    SetListButtons();
    return;
  }
  if (IsGraphActive()) {
    // The graph window writes its labels first, then the page sets 12, 2 and 3; in the reverse
    // order the graph's labels could replace Start, the 180 degree switch and Save.
    graphWnd_->UpdateKeyLabels();
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
    const int unsaved = HasUnsavedData() ? 1 : 0;
    panel.SetButton(2, nullptr, phaseShift_ ? &g_TextsZEP.Button180Off : &g_TextsZEP.Button180On, unsaved, 0);
    panel.SetButton(3, nullptr, phaseShift_ ? &g_TextsZEP.ButtonSave180 : &g_TextsZEP.ButtonSave, unsaved, 0);
    return;
  }
  // Buttons 5 to 9 were set above and remain, so the menus can still be reached without an active
  // view.
  if (!IsModelViewActive()) {
    ShowButtonLabels(false);
    for (int button : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
    return;
  }
  SetModelButtons();
}

// The texts set here have to match what the key handlers do in the model view: OnStopKey closes
// the project, the OnGraphKey handlers switch the arrows, toggle the animation, ask for a
// direction and fit the model.
void ScreenModulZEP::SetModelButtons() {
  ButtonPanel& panel = GetStandardPanel();
  // With a name browsed to but not yet taken over, the start button reads OK, matching OnStartKey,
  // which then selects the point and does not measure.
  const bool differs = modelView_->SelectedNameDiffers();
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), differs ? &g_TextsButtons.Ok : &g_TextsButtons.Start,
                  1, 0);
  panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsMenu.CloseProject, 1, 0);
  panel.SetButton(0, nullptr, &g_TextsZEP.ButtonFit, 1, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.ArrowSwitch, 1, 0);
  panel.SetButton(3, nullptr, IsAnimating() ? &g_TextsZEP.ButtonStopAnimation : &g_TextsZEP.ButtonStartAnimation, 1,
                  0);
  panel.SetButton(4, nullptr, &g_TextsZEP.ButtonEnterDirection, 1, 0);
  ShowButtonLabels(true);
  // Takes the enabled flags as left, right, up, down and maps them to buttons 11, 10, 14, 13. The
  // empty text also removes wording that the flags mode put on 14 and 13.
  auto arrows = [&panel](int left, int right, int up, int down) {
    panel.SetButtonWithText(11, GetButtonPicture(ButtonPicture::kLeft), CString(), left, 0);
    panel.SetButtonWithText(10, GetButtonPicture(ButtonPicture::kRight), CString(), right, 0);
    panel.SetButtonWithText(14, GetButtonPicture(ButtonPicture::kUp), CString(), up, 0);
    panel.SetButtonWithText(13, GetButtonPicture(ButtonPicture::kDown), CString(), down, 0);
  };
  switch (arrowMode_) {
    case kDirections:
      SetButtonLabel2(g_TextsZEP.Point);
      SetButtonLabel1(differs ? CString() : g_TextsZEP.Direction);
      arrows(differs ? 0 : 1, differs ? 0 : 1, 1, 1);
      break;
    case kZoom:
      SetButtonLabel2(g_TextsZEP.Zoom);
      SetButtonLabel1(CString());
      arrows(0, 0, 1, 1);
      break;
    case kMove:
    case kTurn: {
      const CString& label = arrowMode_ == kMove ? g_TextsZEP.Move : g_TextsZEP.Rotate;
      SetButtonLabel1(label);
      SetButtonLabel2(label);
      arrows(1, 1, 1, 1);
      break;
    }
    case kFlags:
      SetButtonLabel1(CString());
      SetButtonLabel2(CString());
      arrows(0, 0, 1, 1);
      // Runs after arrows(), which would otherwise put the plain arrow pictures back over these
      // two texts.
      panel.SetButton(14, nullptr, modelView_->GetBlinkUnmeasured() ? &g_TextsZEP.ButtonBlinkOff : &g_TextsZEP.ButtonBlinkOn,
                      1, 0);
      panel.SetButton(13, nullptr,
                      modelView_->GetSelectUnmeasuredOnly() ? &g_TextsZEP.ButtonHideOff : &g_TextsZEP.ButtonHideOn, 1,
                      0);
      break;
    default:
      ShowButtonLabels(false);
      for (int button = 10; button <= 14; ++button) panel.SetButtonEnabled(button, 0, 0);
      break;
  }
}

// ---- Key operations

bool ScreenModulZEP::OnStartKey() {
  // A browsed name takes two presses: the first takes over the point and shows its record, the
  // next one, with the names equal again, measures.
  if (IsModelViewActive() && modelView_->SelectedNameDiffers()) {
    modelView_->SelectRememberedPoint();
    ShowPointRecord(-1);
    UpdateSoftKeys();
    UpdateHeader();
    return false;
  }
  if (CloseMeasProgress()) return true;
  if (IsMeasuring() || !modelFrame_) return false;
  // The reference direction itself cannot be measured; the user is told and the press counts as
  // handled.
  if (IsReferenceSelected()) {
    CMsgDlg box(g_TextsZEP.RefDirNtf, CMsgDlg::kStopMeas, 0, CString());
    MyDialog::DoModal(box);
    return true;
  }
  if (!CheckSelectedDirection()) return true;
  ResetPointView();
  // Layouts 1 and 2 lead to 2, layouts 0 and 3 lead to 3. The layout is switched before the
  // measurement starts.
  SetLayout(layout_ == 1 || layout_ == 2 ? 2 : 3);
  StartMeasurement();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

// One key with three meanings, tested in this order: stop a running measurement, toggle the 180
// degree turn when the graph is active in button mode, otherwise leave the project. In soft key
// mode the turn has its own key, so Stop in the graph closes the project there.
bool ScreenModulZEP::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
  } else if (!SoftKeyMode && IsGraphActive()) {
    Toggle180();
  } else {
    Screen::OnStopKey();
    if (modelFrame_) CloseToProjectList();
  }
  return true;
}

// While the animation runs, the direction and flag modes are passed over: from turn (3) the loop
// goes 4, 0, 1 and stops at zoom. Without animation it takes a single step. Comparing with the
// starting mode ends the loop after one full round at the latest.
void ScreenModulZEP::NextArrowMode() {
  const bool animating = IsAnimating();
  int mode = arrowMode_;
  do {
    mode = (mode + 1) % kArrowModeCount;
  } while (mode != arrowMode_ && animating && (mode == kDirections || mode == kFlags));
  arrowMode_ = mode;
}

// The four graph keys share one pattern: the active graph gets the key first, then the model view,
// and the base class when neither is active.
bool ScreenModulZEP::OnGraphKey1() {
  if (IsGraphActive()) return graphWnd_->OnNextMode();
  if (!IsModelViewActive()) return Screen::OnGraphKey1();
  NextArrowMode();
  UpdateSoftKeys();
  return true;
}

void ScreenModulZEP::ToggleAnimation() {
  if (IsAnimating()) {
    StopAnimation();
  } else {
    StartAnimation();
  }
}

bool ScreenModulZEP::OnGraphKey2() {
  if (IsGraphActive()) {
    SaveRecord();
    return true;
  }
  if (!IsModelViewActive()) return Screen::OnGraphKey2();
  ToggleAnimation();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

void ScreenModulZEP::EnterDirection() {
  CTextEditDlg dialog(g_TextsZEP.DirectionNumber, CString(), kMaxDirectionLength, CString(), false, CString());
  // The view is tested after the dialog closes, because messages are handled while it is open and
  // the project may be gone by then.
  if (MyDialog::DoModal(dialog) != MyDialog::kOk || !modelView_) return;
  // The numbers the model has bound the entry; a number between them that names no direction
  // the view can select (a gap, or a measured one while only unmeasured ones are offered) is
  // refused too, and the selection stays as it was.
  const std::vector<MeshDirection>& dirs = modelView_->Model().dirs;
  // A lower bound above the upper one stands for a model without directions. Whatever number comes
  // back in that case, the search below finds no match and refuses it.
  NumberLimits limits{0.0, -1.0, true};
  if (!dirs.empty()) {
    // The list is not assumed to be sorted by id. The emptiness test has to come first, since both
    // iterators would be the end of an empty list and must not be dereferenced.
    const auto [lowest, highest] = std::minmax_element(
        dirs.begin(), dirs.end(), [](const MeshDirection& a, const MeshDirection& b) { return a.id < b.id; });
    limits = NumberLimits{static_cast<double>(lowest->id), static_cast<double>(highest->id), true};
  }
  int direction = 0;
  if (!TakeTypedInt(g_TextsZEP.DirectionNumber, dialog.GetText(), limits, direction)) return;
  // With ids 1, 2 and 5 the limits are 1 to 5, so an entry of 3 passes them and is caught here.
  const bool named = std::any_of(dirs.begin(), dirs.end(),
                                 [direction](const MeshDirection& d) { return d.id == direction; });
  if (!named || !modelView_->CanSelect(direction)) {
    ShowInvalidValue(g_TextsZEP.DirectionNumber, dialog.GetText());
    return;
  }
  SelectCurrentPoint(direction);
  ShowPointRecord(-1);
}

bool ScreenModulZEP::OnGraphKey3() {
  if (IsGraphActive()) {
    graphWnd_->OpenGraphProperties();
    // The properties dialog may have changed how the block is evaluated, so the buffer's settings
    // are copied to the project afterwards. Without a binder or buffer there is nothing to copy; a
    // failure is reported, and the key still counts as handled.
    if (m7100::DataBuffer* buffer = binder_ ? binder_->GetBuffer() : nullptr) {
      try {
        project_.SetEvalSettings(buffer->GetItem().node.measurement.evalSettings);
      } catch (...) {
        ShowError();
      }
    }
    return true;
  }
  if (!IsModelViewActive()) return Screen::OnGraphKey3();
  EnterDirection();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

bool ScreenModulZEP::OnGraphKey4() {
  if (IsGraphActive()) return graphWnd_->OnNextSubMode();
  if (!IsModelViewActive()) return Screen::OnGraphKey4();
  modelView_->FitModel();
  return true;
}

// An active graph gets the arrows with the repeat steps and decides itself whether they were
// handled. In the model view their meaning follows arrowMode_, and the keys and header are
// refreshed once at the end for all modes.
bool ScreenModulZEP::OnArrowKey(int vk) {
  if (IsGraphActive()) {
    const int steps = GetArrowStepCount();
    switch (vk) {
      case VK_LEFT: return graphWnd_->OnArrowLeft(steps);
      case VK_UP: return graphWnd_->OnArrowUp(steps);
      case VK_RIGHT: return graphWnd_->OnArrowRight(steps);
      case VK_DOWN: return graphWnd_->OnArrowDown(steps);
      default: return false;
    }
  }
  if (!IsModelViewActive()) return false;
  const bool left = vk == VK_LEFT;
  const bool right = vk == VK_RIGHT;
  const bool up = vk == VK_UP;
  const bool down = vk == VK_DOWN;
  switch (arrowMode_) {
    case kDirections:
      if (left) SelectPreviousDirection();
      if (right) SelectNextDirection();
      if (up) SelectPreviousName();
      if (down) SelectNextName();
      break;
    case kZoom:
      if (up) ZoomIn();
      if (down) ZoomOut();
      break;
    case kMove: {
      const int s = PanStep();
      // One axis moves per press: with a step of 8, left gives Shift(-8, 0) and down gives
      // Shift(0, 8).
      modelView_->Shift(left ? -s : right ? s : 0, up ? -s : down ? s : 0);
      break;
    }
    // Same signs as the soft keys: left matches Turn3 and up matches Turn1.
    case kTurn: modelView_->Rotate(left ? kTurnStep : right ? -kTurnStep : 0, up ? -kTurnStep : down ? kTurnStep : 0); break;
    case kFlags:
      if (up) ToggleBlink();
      if (down) ToggleHide();
      break;
    default: break;
  }
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

// ---- Callbacks

void ScreenModulZEP::SelectPreviousName() {
  // Browsing names leaves the record on display alone; it changes when OnStartKey takes the point
  // over. The keys are refreshed because left, right and OK depend on whether the names now
  // differ.
  modelView_->SelectPointUp();
  UpdateSoftKeys();
}

void ScreenModulZEP::SelectNextName() {
  modelView_->SelectPointDown();
  UpdateSoftKeys();
}

void ScreenModulZEP::SelectNextDirection() {
  // Unlike a name, a direction takes effect at once, so its record and the header follow without
  // confirmation.
  modelView_->SelectPointRight();
  ShowPointRecord(-1);
  UpdateHeader();
}

void ScreenModulZEP::SelectPreviousDirection() {
  modelView_->SelectPointLeft();
  ShowPointRecord(-1);
  UpdateHeader();
}

// This and the callbacks below use the view without a null test; their keys are assigned while the
// model view is active, and other callers must ensure the same.
void ScreenModulZEP::ZoomIn() { modelView_->Zoom(kZoomInFactor); }
void ScreenModulZEP::ZoomOut() { modelView_->Zoom(kZoomOutFactor); }
void ScreenModulZEP::Pan1() { modelView_->Shift(0, -PanStep()); }
void ScreenModulZEP::Pan2() { modelView_->Shift(0, PanStep()); }
void ScreenModulZEP::Pan3() { modelView_->Shift(-PanStep(), 0); }
void ScreenModulZEP::Pan4() { modelView_->Shift(PanStep(), 0); }
void ScreenModulZEP::Turn1() { modelView_->Rotate(0, -kTurnStep); }
void ScreenModulZEP::Turn2() { modelView_->Rotate(0, kTurnStep); }
void ScreenModulZEP::Turn3() { modelView_->Rotate(kTurnStep, 0); }
void ScreenModulZEP::Turn4() { modelView_->Rotate(-kTurnStep, 0); }

void ScreenModulZEP::ToggleBlink() {
  // The repaint is requested here so the marks follow the new setting at once; the key text is
  // refreshed because it names the opposite state.
  modelView_->SetBlinkUnmeasured(!modelView_->GetBlinkUnmeasured());
  modelView_->Invalidate();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulZEP::ToggleHide() {
  // This limits what can be selected, which is why EnterDirection asks CanSelect and may refuse a
  // direction that exists in the model.
  modelView_->SetSelectUnmeasuredOnly(!modelView_->GetSelectUnmeasuredOnly());
  UpdateSoftKeys();
  UpdateHeader();
}
