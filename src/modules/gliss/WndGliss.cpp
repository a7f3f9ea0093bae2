/*
 * Shows how a greasing run is going in four stacked children: a value line, a level graph with
 * pictures, a status line and a spectrum. UpdateValues redraws them and forces state 1, while
 * OnTimerUpdate acts only when the measurement reports a change. Both go through UpdatePicture,
 * where StateFor turns the current value and the reference into a state that decides text, picture
 * and blink period. The blink timer then steps dots_, which the picture and the status text share.
 */
#include "modules/gliss/WndGliss.h"

#include <cmath>

#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "datamodel/measdef/MeasDef.h"
#include "graphs/plot/ValueFontFit.h"
#include "modules/gliss/GlissMeas.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsModules.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// Below this level (g) the bearing counts as greased whatever the reference was.
constexpr double kGreasedLevel = 0.24;
constexpr UINT kFastBlink = 200;
constexpr UINT kSlowBlink = 600;
constexpr UINT kSingleLine = 0x20;  // DT_SINGLELINE
constexpr UINT kCentreFormat = 0x01 | 0x04 | kSingleLine;
constexpr UINT kLeftFormat = 0x04 | kSingleLine;
constexpr int kTileInner = 12;

// statusText_ holds a pointer, so the empty text needs an address that outlives the call; the
// static gives it one.
const CString& EmptyStatus() {
  static const CString empty;
  return empty;
}

// Maps a channel to one of the colour sets 2 to 5: channel 5 gives 2 + 5 % 4 = 3.
COLORREF ChannelColour(std::uint8_t channel) { return GetTheme().colourSets[2 + channel % 4].colour; }

}  // namespace

// statusColour_ copies the colour of statusTile_, so statusTile_ must stay declared before it in
// the class.
WndGliss::WndGliss(GlissMeas* meas)
    : meas_(meas), statusText_(&EmptyStatus()), statusColour_(statusTile_.textColour) {}

WndGliss::~WndGliss() {
  if (GetSafeHwnd() != nullptr) KillTimer(kBlinkTimer);
}

// A value of 0.6 against 1.2 gives 50. The test !(reference > 0.0) also catches a NaN reference.
double WndGliss::Percentage(bool hasValue, double current, double reference) {
  if (!hasValue || !std::isfinite(current) || !(reference > 0.0) || !std::isfinite(reference)) return 0.0;
  return current / reference * 100.0;
}

// The order of the tests matters: the first update wins over the rest, and the fixed level wins
// over the percentage. With a reference of 1.2, a value of 0.9 (75%) gives 4, 0.5 (about 42%)
// gives 3 and 0.3 (25%) gives 2. With a reference of 0.3, a value of 0.23 is about 77% and still
// gives 2.
int WndGliss::StateFor(bool firstUpdate, bool hasValue, double current, double reference) {
  if (firstUpdate) return 1;
  if (!hasValue || !std::isfinite(current)) return 0;
  if (current < kGreasedLevel || !(reference > 0.0)) return 2;
  const double p = Percentage(hasValue, current, reference);
  if (p > 66.666) return 4;
  if (p > 33.3333) return 3;
  return 2;
}

bool WndGliss::HasFiniteValue() const { return meas_->HasValue() && std::isfinite(meas_->GetCurrentValue()); }

double WndGliss::CurrentPercentage() const {
  return Percentage(meas_->HasValue(), meas_->GetCurrentValue(), meas_->GetFirstValue());
}

int WndGliss::OnCreate(LPCREATESTRUCT create) {
  if (const int result = CWnd::OnCreate(create); result != 0) return result;
  Theme& theme = GetTheme();
  if (m7100::DataBuffer* overall = meas_->GetOverall().Get()) {
    MeasDef& def = overall->GetMeasDef();
    valueLabel_ = FormatGlissLabel(def.GetUnit(), def.GetDetectionTypePtr(), nullptr);
  }
  CFont* font = &theme.Font(Theme::kLargeStatusFont);
  valueTile_.format = kCentreFormat;
  valueTile_.textColour = ChannelColour(meas_->GetChannel());
  valueTile_.font = font;
  oil_.LoadPictures();
  statusTile_.format = kLeftFormat;
  statusTile_.textColour = statusColour_;
  statusTile_.font = font;
  spectrum_.blockTimeTextOn = false;
  spectrum_.speedTextOn = false;
  // A touch reads the spectrum where it lands instead of selecting the graph.
  spectrum_.cursorMode = true;
  // The children start with empty rectangles and get their places in OnSize. Returning -1 makes
  // Windows give up creating this window.
  const RECT none{0, 0, 0, 0};
  if (!valueTile_.Create(this, none, 0) || !oil_.Create(this, none, 0) || !statusTile_.Create(this, none, 0)) {
    return -1;
  }
  if (!spectrum_.CreateForBuffer(this, meas_->GetSpectrum().Get())) return -1;
  return 0;
}

// TRUE tells Windows the background is done; OnPaint fills the whole client area itself, which
// spares a flicker.
BOOL WndGliss::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void WndGliss::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
}

void WndGliss::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  const int c = valueTile_.GetHeightForLines(1);
  valueTile_.MoveWindow(1, 1, cx - 2, c, TRUE);
  oil_.MoveWindow(1, c + 3, cx - 2, 2 * c, TRUE);
  const int d = statusTile_.GetHeightForLines(1);
  statusTile_.MoveWindow(1, 3 * c + 5, cx - 2, d, TRUE);
  spectrum_.PlaceAndShow(RECT{1, d + 3 * c + 7, cx - 1, cy - 1}, 0);
  // The value line's font is fitted to its tile, so the text is worked out again after the move.
  UpdateValues();
}

void WndGliss::UpdateValues() {
  firstUpdate_ = true;
  meas_->PollChange();
  statusTile_.textColour = statusColour_;
  UpdatePicture();
  CString line;
  UpdateValueText(line);
  valueTile_.textColour = ChannelColour(meas_->GetChannel());
  valueTile_.SetText(line);
  oil_.SetLevel(CurrentPercentage());
  if (oil_.GetSafeHwnd() != nullptr) oil_.Refresh();
  statusTile_.SetText(*statusText_);
  if (spectrum_.GetSafeHwnd() != nullptr) spectrum_.Rebuild();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void WndGliss::OnTimerUpdate() {
  // Cleared even when nothing changed, so the next changed value leaves state 1.
  firstUpdate_ = false;
  meas_->PollChange();
  if (!meas_->IsChanged()) return;
  UpdatePicture();
  CString line;
  UpdateValueText(line);
  valueTile_.SetTextIfChanged(line);
  oil_.SetLevel(CurrentPercentage());
  if (oil_.GetSafeHwnd() != nullptr) oil_.DrawLevelBars();
  if (spectrum_.GetSafeHwnd() != nullptr) spectrum_.RefreshIfChanged();
  meas_->ClearChanged();
}

// A period of 0 stops the blinking. Without a window there is no timer to set, and blinkPeriod_
// keeps its old value.
void WndGliss::SetBlink(UINT period) {
  if (GetSafeHwnd() == nullptr) return;
  KillTimer(kBlinkTimer);
  blinkPeriod_ = period;
  if (period != 0) SetTimer(kBlinkTimer, period);
}

void WndGliss::UpdatePicture() {
  const double current = meas_->GetCurrentValue();
  // Done ahead of the state test, because the value can cross the fixed level while the state
  // stays 2.
  oil_.SetSingleColour(current < kGreasedLevel);
  const int s = StateFor(firstUpdate_, meas_->HasValue(), current, meas_->GetFirstValue());
  // Without this exit each new value would restart the blink timer, and values arriving faster
  // than the period would keep it from firing.
  if (s == state_) return;
  state_ = s;
  switch (s) {
    case 0:
      statusText_ = &EmptyStatus();
      oil_.HidePictures();
      SetBlink(0);
      dots_ = 0;
      break;
    // The text and picture set stay as they were, so the last verdict remains readable while the
    // blinking stops.
    case 1:
      SetBlink(0);
      dots_ = 0;
      break;
    case 2:
      statusText_ = &g_TextsGliss.Greased;
      oil_.ShowPictureSetA();
      SetBlink(0);
      dots_ = 0;
      break;
    case 3:
      statusText_ = &g_TextsGliss.Grease;
      oil_.ShowPictureSetB();
      SetBlink(kSlowBlink);
      break;
    default:
      statusText_ = &g_TextsGliss.Grease;
      oil_.ShowPictureSetC();
      SetBlink(kFastBlink);
      break;
  }
  UpdateProgressDots();
  if (oil_.GetSafeHwnd() != nullptr) oil_.DrawPicture(static_cast<unsigned>(dots_));
}

void WndGliss::OnTimer(UINT_PTR /*id*/) {
  // Runs 0, 1, 2, 3, 4 and back to 0: five steps, so a round takes 3 s at 600 ms and 1 s at 200
  // ms.
  dots_ = dots_ >= kDotCount ? 0 : dots_ + 1;
  if (oil_.GetSafeHwnd() != nullptr) oil_.DrawPicture(static_cast<unsigned>(dots_));
  UpdateProgressDots();
}

void WndGliss::UpdateProgressDots() {
  CString text = *statusText_;
  for (int i = 0; i < dots_; ++i) text += L'.';
  if (statusTile_.GetSafeHwnd() != nullptr) {
    statusTile_.SetText(text);
  } else {
    statusTile_.SetRawText(text);
  }
}

void WndGliss::UpdateValueText(CString& out) {
  if (HasFiniteValue()) {
    const double p = CurrentPercentage();
    // Adding 0.5 before the floor rounds to the nearest whole percent: 41.67 is shown as 42.
    out.Format(L"%s %s / %d%% %s %s %s", FormatDisplayValueEng(meas_->GetCurrentValue()), valueLabel_,
               static_cast<int>(std::floor(p + 0.5)), g_TextsGliss.Of, FormatDisplayValueEng(meas_->GetFirstValue()),
               valueLabel_);
  } else {
    out.Format(L"- %s", valueLabel_);
  }
  if (valueTile_.GetSafeHwnd() == nullptr) return;
  CRect client;
  valueTile_.GetClientRect(&client);
  // When no font is returned, the tile keeps the one it has.
  if (CFont* fitting = PickFittingFont(out, client.Width() - kTileInner, client.Height() - kTileInner,
                                       Theme::kNumberFontCount - 1)) {
    valueTile_.font = fitting;
  }
}
