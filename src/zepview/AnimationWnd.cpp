/*
 * Shows a model swinging in time. Each timer tick turns the real time since the last tick into
 * animation time and repaints; the base view then asks back for each direction's value at that
 * time and for the factor that scales the deflections. Soft keys, through the callback table, and
 * arrow keys, through the arrow mode, end in the same small step methods, which change either the
 * camera or the animation's own parameters. The listener is told when the time changes, except by
 * Reset. Without an animation the window still works, on an empty model with zero factors.
 */
#include "zepview/AnimationWnd.h"

#include <algorithm>
#include <cmath>

#include "controls/TableLayout.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/base/WinTime.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsModules.h"
#include "settings/texts/TextsMenus.h"
#include "texts/NumberTexts.h"
#include "zep/Animation.h"

namespace zep {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
// In and out are exact opposites: 1.5 followed by 1 / 1.5 gives the old scale back, up to
// rounding.
constexpr double kZoomStep = 1.5;
// In radians, a little under six degrees a step.
constexpr double kAngleStep = 0.1;
// The axes are drawn 30 pixels long, so an origin this far from the edges, plus a text height,
// keeps their tips inside the window.
constexpr int kAxesMargin = 30;
constexpr int kLabelMargin = 60;

constexpr int kFitButton = 0;
constexpr int kArrowModeButton = 1;
constexpr int kAnimationButton = 3;
constexpr int kUnusedButton = 4;
// SetupButtons switches off the whole run from the right button to the up button in one loop,
// number 12 included, so the right one must stay the lowest and the up one the highest.
constexpr int kRightButton = 10;
constexpr int kLeftButton = 11;
constexpr int kDownButton = 13;
constexpr int kUpButton = 14;

// The pan step grows while a soft key is held: 10 pixels for repeat counts 0 to 4, 30 for 5 to 9,
// 50 from 10 on.
int MoveStep() { return ZepPanStep(SoftKeyRepeatCount); }

}  // namespace

// The order matters: the callbacks stand before the window exists, since creating it already sends
// messages to the handlers; then the animation learns of the window; Reset comes last, because it
// reads the camera from the animation's model.
AnimationWnd::AnimationWnd(CWnd* parent, const RECT& rect, Animation* animation)
    : ModelView(0.0, kHalfPi, true),
      animation_(animation),
      textFont_(&GetTheme().Font(0)),
      legendFont_(&GetTheme().Font(1)) {
  using W = AnimationWnd;
  struct Command {
    Callback which;
    void (W::*member)();
    // True for the commands that move by a step, false for fitting, starting and stopping.
    bool repeat;
  };
  static const Command kCommands[] = {
      {kFit, &W::FitModel, false},          {kStartAnimation, &W::RestartTimer, false},
      {kStopAnimation, &W::StopAnimation, false}, {kZoomIn, &W::ZoomIn, true},
      {kZoomOut, &W::ZoomOut, true},        {kMoveUp, &W::MoveUp, true},
      {kMoveDown, &W::MoveDown, true},      {kRotateUp, &W::RotateUp, true},
      {kRotateDown, &W::RotateDown, true},  {kMoveLeft, &W::MoveLeft, true},
      {kMoveRight, &W::MoveRight, true},    {kRotateLeft, &W::RotateLeft, true},
      {kRotateRight, &W::RotateRight, true}, {kSpeedUp, &W::SpeedUp, true},
      {kSpeedDown, &W::SpeedDown, true},    {kScaleUp, &W::ScaleUp, true},
      {kScaleDown, &W::ScaleDown, true},
  };
  // GetCallback dereferences a slot without a test, so each Callback value below kCallbackCount
  // needs a row in the table; a new command without one would leave a null pointer there.
  for (const Command& c : kCommands) {
    callbacks_[static_cast<std::size_t>(c.which)] = std::make_unique<FtionVoid<W>>(this, c.member, c.repeat);
  }
  CreateView(parent, rect, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  if (animation_ != nullptr) animation_->SetWindow(this);
  Reset();
}

// Unregisters first, so that the animation keeps no pointer to a dying window. The window is
// destroyed here and not left to the base destructor, because by then the overrides of this class
// would no longer be called.
AnimationWnd::~AnimationWnd() {
  if (animation_ != nullptr) animation_->SetWindow(nullptr);
  DestroyWindow();
}

// Returns a reference, so the case without an animation needs an object that lasts: one shared
// empty model.
const MeshModel& AnimationWnd::Model() const {
  static const MeshModel kEmpty;
  return animation_ != nullptr ? animation_->GetModel() : kEmpty;
}

void AnimationWnd::Reset() {
  KillAnimationTimer();
  time_ = 0.0;
  ResetSelection(0, std::string());
  ClearReferenceId();
  // The default camera comes first, as TakeCamera changes nothing when the model has no camera of
  // its own.
  SetCamera(0.0, kHalfPi, 1.0, 0.0, 0.0);
  TakeCamera(Model());
}

// The radius is enlarged by the vibration scale in percent, and the smaller window side loses two
// text heights and the label margin. Radius 2 at 50 % gives 3; a window of 800 by 600 with text 15
// high leaves 600 - 90 = 510 pixels, so the scale becomes 510 / 6 = 85. A window too small or a
// radius of 0 gives a scale that SetFitScale refuses, and the old one stays.
void AnimationWnd::FitModel() {
  if (animation_ == nullptr || Model().vertices.empty()) return;
  const Point3 c = animation_->GetCentroid();
  const double g = animation_->GetRadius(c) * (1.0 + animation_->GetParameters().vibrationScale / 100.0);
  const int h = GetFontHeight(textFont_);
  CRect client;
  GetClientRect(&client);
  SetFitScale((std::min(client.Width(), client.Height()) - (2 * h + kLabelMargin)) / (2.0 * g));
  Centre();
  Repaint();
}

// Reports success even when there was nothing to fit.
bool AnimationWnd::Fit() {
  FitModel();
  return true;
}

void AnimationWnd::StartTimer() {
  if (m_hWnd == nullptr) return;
  // Taken at the start, or the first tick would count all the time since the previous run. The
  // animation time itself is kept, so playing goes on from where it stands.
  lastTick_ = GetTickCount();
  StartAnimationTimer(kAnimationTimer, kAnimationPeriodMs);
}

// This is no pause: stopping sets the time back to 0, and the next start begins there.
bool AnimationWnd::StartStopAnimation() {
  if (IsAnimating()) {
    StopAnimation();
  } else {
    StartTimer();
  }
  return true;
}

void AnimationWnd::RestartTimer() {
  KillAnimationTimer();
  StartTimer();
}

// The listener hears of the stop only if the time had moved, but the repaint is needed in either
// case: Draw leaves out the selection marks while the animation runs.
void AnimationWnd::StopAnimation() {
  KillAnimationTimer();
  if (time_ != 0.0) {
    time_ = 0.0;
    if (listener_) listener_(0.0);
  }
  Repaint();
}

void AnimationWnd::SetTime(double t) {
  if (t == time_) return;
  // Stored before the listener is called, so a listener that sets the same time again ends at the
  // test above and does not recurse.
  time_ = t;
  if (listener_) listener_(t);
  // Only marks the window for painting, unlike Repaint, so a quick series of times can merge into
  // one paint.
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

void AnimationWnd::NotifyTime() {
  if (listener_) listener_(time_);
}

double AnimationWnd::GetSpeedFactor() const { return animation_ != nullptr ? animation_->GetSpeedFactor() : 0.0; }

// A running timer goes on, now from 0. The listener is called before the map is replaced and still
// finds the old records.
void AnimationWnd::SetRecordIndex(const RecordMap& map) {
  if (time_ != 0.0) {
    time_ = 0.0;
    if (listener_) listener_(0.0);
  }
  records_ = map;
  Repaint();
}

void AnimationWnd::OnTimer(UINT_PTR id) {
  // A timer message already queued can arrive after the timer was killed; animationTimer_ is 0 by
  // then and the tick is dropped.
  if (id != kAnimationTimer || id != animationTimer_) return;
  const DWORD now = GetTickCount();
  // Unsigned 32-bit difference: a wrap of the tick count still gives the time elapsed.
  const DWORD elapsed = now - lastTick_;
  // Milliseconds to seconds, times the speed factor: 50 ms at a factor of 0.2 add 0.01. Measured
  // time is used and not the nominal period, so late ticks do not slow the animation down.
  time_ += elapsed * GetSpeedFactor() / 1000.0;
  lastTick_ = now;
  Repaint();
  NotifyTime();
}

double AnimationWnd::GetDeflectionFactor() {
  return animation_ != nullptr ? animation_->GetDeflectionFactor() : 0.0;
}

// Called for each direction in every paint, so all values of one picture belong to the same time_.
double AnimationWnd::GetDirectionValue(const MeshDirection& direction) {
  return animation_ != nullptr ? animation_->GetValueAt(direction.id, time_) : 0.0;
}

// The lower right corner: a client area of 800 by 600 with text 15 high puts the origin at (755,
// 555).
POINT AnimationWnd::AxesOrigin(CDC* dc, const CRect& client) const {
  const int h = GetDCFontHeight(dc);
  return POINT{client.right - h - kAxesMargin, client.bottom - h - kAxesMargin};
}

// ---- Keys

bool AnimationWnd::NextArrowMode() {
  // Wraps from the last mode to zoom. The button labels are not renewed here; SetupButtons does
  // that.
  arrowMode_ = (arrowMode_ + 1) % kArrowModeCount;
  return true;
}

bool AnimationWnd::OnArrowUp() {
  switch (arrowMode_) {
    case kZoomMode: ZoomIn(); return true;
    case kMoveMode: MoveUp(); return true;
    case kRotateMode: RotateUp(); return true;
    case kScaleSpeedMode: ScaleUp(); return true;
    default: return false;
  }
}

bool AnimationWnd::OnArrowDown() {
  switch (arrowMode_) {
    case kZoomMode: ZoomOut(); return true;
    case kMoveMode: MoveDown(); return true;
    case kRotateMode: RotateDown(); return true;
    case kScaleSpeedMode: ScaleDown(); return true;
    default: return false;
  }
}

// Zoom needs only one pair of keys, so left and right are reported as not handled in that mode,
// and SetupButtons disables them to match.
bool AnimationWnd::OnArrowLeft() {
  switch (arrowMode_) {
    case kMoveMode: MoveLeft(); return true;
    case kRotateMode: RotateLeft(); return true;
    // Left means faster and right slower, which is why SetupButtons gives these keys the up and
    // down pictures in this mode.
    case kScaleSpeedMode: SpeedUp(); return true;
    default: return false;
  }
}

bool AnimationWnd::OnArrowRight() {
  switch (arrowMode_) {
    case kMoveMode: MoveRight(); return true;
    case kRotateMode: RotateRight(); return true;
    case kScaleSpeedMode: SpeedDown(); return true;
    default: return false;
  }
}

void AnimationWnd::ZoomIn() { Zoom(kZoomStep); }
void AnimationWnd::ZoomOut() { Zoom(1.0 / kZoomStep); }
// Window y grows downwards, so up is negative.
void AnimationWnd::MoveUp() { Shift(0, -MoveStep()); }
void AnimationWnd::MoveDown() { Shift(0, MoveStep()); }
void AnimationWnd::MoveLeft() { Shift(-MoveStep(), 0); }
void AnimationWnd::MoveRight() { Shift(MoveStep(), 0); }
void AnimationWnd::RotateUp() { Rotate(0, -kAngleStep); }
void AnimationWnd::RotateDown() { Rotate(0, kAngleStep); }
void AnimationWnd::RotateLeft() { Rotate(kAngleStep, 0); }
void AnimationWnd::RotateRight() { Rotate(-kAngleStep, 0); }
void AnimationWnd::ScaleUp() { ChangeAnimation(&Animation::IncreaseVibrationScale); }
void AnimationWnd::ScaleDown() { ChangeAnimation(&Animation::DecreaseVibrationScale); }
void AnimationWnd::SpeedUp() { ChangeAnimation(&Animation::IncreaseSpeed); }
void AnimationWnd::SpeedDown() { ChangeAnimation(&Animation::DecreaseSpeed); }

// The time is left alone; a new speed counts from the next tick on, for the whole interval since
// the last one.
void AnimationWnd::ChangeAnimation(void (Animation::*change)()) {
  if (animation_ != nullptr) (animation_->*change)();
  Repaint();
}

// Reads the arrow mode and whether the timer runs, so it has to be called again after either
// changes.
void AnimationWnd::SetupButtons() {
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButtonWithText(kFitButton, nullptr, g_TextsZEP.ButtonFit, 1, 0);
  panel.SetButtonWithText(kArrowModeButton, nullptr, g_TextsButtons.ArrowSwitch, 1, 0);
  panel.SetButtonWithText(kAnimationButton, nullptr,
                          IsAnimating() ? g_TextsZEP.ButtonStopAnimation : g_TextsZEP.ButtonStartAnimation, 1, 0);
  panel.SetButtonWithText(kUnusedButton, nullptr, CString(), 0, 0);
  ShowButtonLabels(true);
  MemBitmap* up = GetButtonPicture(ButtonPicture::kUp);
  MemBitmap* down = GetButtonPicture(ButtonPicture::kDown);
  MemBitmap* left = GetButtonPicture(ButtonPicture::kLeft);
  MemBitmap* right = GetButtonPicture(ButtonPicture::kRight);
  // Holds pointers to the texts, so the empty text they may refer to must live as long as the
  // layout does.
  struct Layout {
    const CString* upDownLabel;
    const CString* leftRightLabel;
    MemBitmap* leftPicture;
    MemBitmap* rightPicture;
    int leftRightEnabled;
  };
  const CString none;
  Layout layout;
  switch (arrowMode_) {
    case kZoomMode: layout = {&g_TextsZEP.Zoom, &none, left, right, 0}; break;
    case kMoveMode: layout = {&g_TextsZEP.Move, &g_TextsZEP.Move, left, right, 1}; break;
    case kRotateMode: layout = {&g_TextsZEP.Rotate, &g_TextsZEP.Rotate, left, right, 1}; break;
    case kScaleSpeedMode: layout = {&g_TextsZEP.Scale, &g_TextsZEP.Speed, up, down, 1}; break;
    default:
      SetButtonLabel1(none);
      SetButtonLabel2(none);
      for (int b = kRightButton; b <= kUpButton; ++b) panel.SetButtonEnabled(b, 0, 0);
      return;
  }
  // The numbers run crosswise: label 2 belongs to up and down, label 1 to left and right.
  SetButtonLabel2(*layout.upDownLabel);
  SetButtonLabel1(*layout.leftRightLabel);
  panel.SetButtonWithText(kLeftButton, layout.leftPicture, CString(), layout.leftRightEnabled, 0);
  panel.SetButtonWithText(kRightButton, layout.rightPicture, CString(), layout.leftRightEnabled, 0);
  panel.SetButtonWithText(kUpButton, up, CString(), 1, 0);
  panel.SetButtonWithText(kDownButton, down, CString(), 1, 0);
}

// ---- Legend

void AnimationWnd::BuildLegend(Tools::Table& table) const {
  // Cleared before the test, so a table used before does not keep old rows when there is no
  // animation.
  table.Clear();
  if (animation_ == nullptr) return;
  const COLORREF colour = GetTheme().Colour(kAxesColourWord);
  const AnimationParameters& p = animation_->GetParameters();
  const std::pair<const CString*, double> rows[] = {{&g_TextsZEP.PlaybackSpeed, p.playbackSpeed},
                                                    {&g_TextsZEP.VibrationScale, p.vibrationScale}};
  constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
  int row = 0;
  for (const auto& [label, value] : rows) {
    table.PutCell(std::make_shared<Tools::TableStrCell>(*label + L": ", &legendFont_, kLine | DT_LEFT, colour), 0, row,
                  1, row + 1);
    table.PutCell(std::make_shared<Tools::TableStrCell>(FormatNumber(value, 3, true, false, false, false),
                                                        &legendFont_, kLine | DT_RIGHT, colour),
                  1, row, 2, row + 1);
    table.PutCell(std::make_shared<Tools::TableStrCell>(CString(L" % "), &legendFont_, kLine | DT_LEFT, colour), 2,
                  row, 3, row + 1);
    ++row;
  }
  // The number column is at least two widths of "M" wide.
  table.PutCell(std::make_shared<Tools::TableSpaceCell>(CString(L"MM"), &legendFont_, 0), 1, 0, 2, 1);
}

void AnimationWnd::DrawAdditions(CDC* dc, const CRect& client) {
  if (legendFont_ != nullptr && legendFont_->GetSafeHandle() != nullptr) dc->SelectObject(legendFont_);
  if (!showLegend_) return;
  // Built anew for each paint, so a changed parameter shows at once.
  Tools::Table table;
  BuildLegend(table);
  table.Layout();
  table.Draw(dc, client.left, client.top, client.right, client.bottom);
}

}  // namespace zep
