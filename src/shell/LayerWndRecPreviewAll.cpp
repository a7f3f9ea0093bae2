/*
 * Draws the channels of a replay record as stacked envelope rows and lets keys and mouse choose a
 * stretch of samples in them, zoom and pan. Three nested ranges carry the state: the whole record,
 * its visible part and the selection. Operations change these ranges, pass them through
 * ClampPositions and redraw through Changed: layer 0 holds the curves, layer 1 the selection and
 * texts. Zooming and panning in time also start a new computation of the preview, and a timer then
 * redraws until it is done; meanwhile computing_ holds off further zooms and pans. Create must
 * succeed before the rest is used.
 */
#include "shell/LayerWndRecPreviewAll.h"

#include <algorithm>
#include <span>

#include "boards/RecordPlayer.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "core/values/FileTimes.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "texts/ChannelTexts.h"
#include "texts/DateTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// These index separate tables of the theme (graphBrushes, graphPens, Colour, colourSets, Font), so
// equal numbers do not clash: 8 is one thing as a pen and another as a colour word.
constexpr int kBackgroundBrush = 0;
constexpr int kGraphNotSelectedBrush = 2;
constexpr int kCursorPen = 0;
constexpr int kTachoPen = 8;
constexpr int kBackgroundWord = 6;
constexpr int kTextSelectedWord = 8;
constexpr int kTextErrorWord = 9;
constexpr int kCursorWord = 13;
constexpr int kSignal1Set = 2;
constexpr int kHeaderFont = 4;  // F5
constexpr int kLabelFont = 3;   // F4

}  // namespace

// Shifts the range into low..high with its length kept where it fits: in 0..100, 90..120 becomes
// 70..100 and -5..10 becomes 0..15. A longer range ends as exactly low..high, which the last two
// lines see to after both shifts.
void ClampRange64(std::int64_t& start, std::int64_t& end, std::int64_t low, std::int64_t high) {
  if (end > high) {
    start -= end - high;
    end = high;
  }
  if (start < low) {
    end += low - start;
    start = low;
  }
  end = std::min(end, high);
  start = std::max(start, low);
}

// Turns an operation that takes a repeat count into a callback without arguments by reading the
// global count at the moment of the key press. The template is defined in this .cpp, so the
// instantiations must be made here, as the constructor does.
template <void (LayerWndRecPreviewAll::*Op)(int)>
void LayerWndRecPreviewAll::ByKey() {
  (this->*Op)(SoftKeyRepeatCount);
}

template <void (LayerWndRecPreviewAll::*Op)()>
void LayerWndRecPreviewAll::Then() {
  (this->*Op)();
}

// Each of these callbacks is bound to one operation whatever viewMode_ is, whereas OnKeyLeft,
// OnKeyRight, OnKeyUp and OnKeyDown choose theirs by the mode.
LayerWndRecPreviewAll::LayerWndRecPreviewAll()
    : ftZoomIn(this, &LayerWndRecPreviewAll::Then<&LayerWndRecPreviewAll::ZoomIn>, true),
      ftZoomOut(this, &LayerWndRecPreviewAll::Then<&LayerWndRecPreviewAll::ZoomOut>, true),
      ftSelectionLeft(this, &LayerWndRecPreviewAll::ByKey<&LayerWndRecPreviewAll::MoveSelectionLeft>, true),
      ftSelectionRight(this, &LayerWndRecPreviewAll::ByKey<&LayerWndRecPreviewAll::MoveSelectionRight>, true),
      ftShrink(this, &LayerWndRecPreviewAll::ByKey<&LayerWndRecPreviewAll::ShrinkSelection>, true),
      ftGrow(this, &LayerWndRecPreviewAll::ByKey<&LayerWndRecPreviewAll::GrowSelection>, true),
      ftValueZoomIn(this, &LayerWndRecPreviewAll::OnKeyDownZoom, true),
      ftValueZoomOut(this, &LayerWndRecPreviewAll::OnKeyUpZoom, true),
      ftValuePanUp(this, &LayerWndRecPreviewAll::OnKeyUpPan, true),
      ftValuePanDown(this, &LayerWndRecPreviewAll::OnKeyDownPan, true),
      ftPanLeft(this, &LayerWndRecPreviewAll::Then<&LayerWndRecPreviewAll::PanLeft>, true),
      ftPanRight(this, &LayerWndRecPreviewAll::Then<&LayerWndRecPreviewAll::PanRight>, true) {}

// The window has to go while this class is still alive: from a base destructor the virtual call
// would no longer reach the override below, which also takes the button labels away.
LayerWndRecPreviewAll::~LayerWndRecPreviewAll() { DestroyWindow(); }

bool LayerWndRecPreviewAll::Create(RecordPlayer* player, CWnd* parent, const RECT& rect, UINT id) {
  if (player == nullptr || parent == nullptr) return false;
  computing_ = false;
  if (!player->GetPreview().HasChannels()) player->BuildPreview();
  player_ = player;
  startTime_ = player->GetStartTime();
  RecordPreview& preview = player->GetPreview();
  // The shortest selection is as many samples as the sample rate gives, and at least 1, so that a
  // rate of 0 still leaves a valid length.
  minLength_ = std::max<std::int64_t>(1, player->GetReplaySetup().GetSampleRate());
  const std::int64_t length = preview.GetTotalSamples();
  // Ranges are sample positions with both ends included, hence length - 1. An empty record gives
  // 0..0 instead of an end below its start.
  recFirst_ = visLow_ = 0;
  recLast_ = visHigh_ = std::max<std::int64_t>(0, length - 1);
  // The selection starts as the middle half of the record: 1001 samples give 250..750. For a short
  // record it is lengthened to minLength_ and then cut back to the record by ClampRange64.
  selStart_ = ((length - 1) / 2) / 2;
  selEnd_ = selStart_ + (length - 1) / 2;
  if (selStart_ + minLength_ > selEnd_) selEnd_ = selStart_ + minLength_;
  ClampRange64(selStart_, selEnd_, visLow_, visHigh_);
  rows_.clear();
  for (int i = 0; i < preview.GetItemCount(); ++i) {
    rows_.push_back(std::make_unique<SignalWindowProporcional>());
    rows_.back()->GetOrdinate()->SetScaleKind(0, false);
  }
  // titles_ and colours_ run parallel to rows_ and are indexed with the same i while drawing, so
  // the three must change size together.
  titles_.assign(rows_.size(), CString());
  colours_.assign(rows_.size(), 0);
  SetLayerCount(2);
  viewMode_ = kCursorMode;
  // The window comes last because messages arrive before this call returns, and layout and drawing
  // read the rows and ranges set above.
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent, id) != FALSE;
}

BOOL LayerWndRecPreviewAll::DestroyWindow() {
  if (GetSafeHwnd() == nullptr) return FALSE;
  if (!SoftKeyMode) ShowButtonLabels(false);
  // The timer dies with its window. Were the flag left on, SetTimerOn(true) would see no change
  // after a new Create and start nothing.
  timerOn_ = false;
  return LayerWnd::DestroyWindow();
}

// ---- Keys

std::int64_t LayerWndRecPreviewAll::KeyStep(int repeat) const {
  // One step is the number of samples behind one pixel, at least 1, and it grows as a key is held:
  // up to repeat 14 the factor is 1, at 15 it is 2, at 20 it is 3. With 100000 visible samples
  // over 500 pixels, repeat 20 moves by 200 * 3 = 600.
  std::int64_t width = 0;
  if (!rows_.empty()) {
    const RECT& plot = rows_.front()->GetPlotRect();
    width = plot.right - plot.left;
  }
  const std::int64_t perPixel = width > 0 ? std::max<std::int64_t>(1, (visHigh_ - visLow_) / width) : 1;
  return perPixel * (std::max(repeat - 10, 0) / 5 + 1);
}

void LayerWndRecPreviewAll::MoveSelectionLeft(int repeat) {
  if (!CanMoveSelectionLeft()) return;
  const std::int64_t step = KeyStep(repeat);
  selStart_ -= step;
  selEnd_ -= step;
  // At the left edge the selection is pushed back as a whole and keeps its length: 5..305 moved by
  // 20 becomes -15..285 and then 0..300.
  ClampRange64(selStart_, selEnd_, visLow_, visHigh_);
  ClampPositions();
  Changed(false);
}

void LayerWndRecPreviewAll::MoveSelectionRight(int repeat) {
  if (!CanMoveSelectionRight()) return;
  const std::int64_t step = KeyStep(repeat);
  selStart_ += step;
  // Unlike at the left edge, the end stops at visHigh_ while the start goes on, so the selection
  // shortens down to minLength_. With visHigh_ 1000 and minLength_ 100, 700..990 moved by 20
  // becomes 720..1000.
  selEnd_ = std::min(selEnd_ + step, visHigh_);
  selStart_ = std::min(selStart_, selEnd_ - minLength_);
  ClampRange64(selStart_, selEnd_, visLow_, visHigh_);
  ClampPositions();
  Changed(false);
}

void LayerWndRecPreviewAll::ShrinkSelection(int repeat) {
  if (!CanShrinkSelection()) return;
  // The start stays put and the end moves, in growing too; the end cannot come closer to the start
  // than minLength_.
  selEnd_ = std::max(selEnd_ - KeyStep(repeat), selStart_ + minLength_);
  ClampPositions();
  Changed(false);
}

void LayerWndRecPreviewAll::GrowSelection(int repeat) {
  if (!CanGrowSelection()) return;
  selEnd_ = std::min(selEnd_ + KeyStep(repeat), visHigh_);
  ClampPositions();
  Changed(false);
}

// Acts on the value axes of all rows together, although the test before it passes as soon as one
// row can follow. The time range is untouched, so no new preview is computed.
void LayerWndRecPreviewAll::ValueZoom(bool in) {
  if (in ? !CanZoomYIn() : !CanZoomYOut()) return;
  for (auto& row : rows_) {
    if (in) {
      row->GetOrdinate()->ZoomInCentered();
    } else {
      row->GetOrdinate()->ZoomOutCentered();
    }
  }
  ClampPositions();
  Changed(true);
}

void LayerWndRecPreviewAll::ValuePan(bool up) {
  if (up ? !CanPanYUp() : !CanPanYDown()) return;
  for (auto& row : rows_) {
    if (up) {
      row->GetOrdinate()->PanForward();
    } else {
      row->GetOrdinate()->PanBack();
    }
  }
  ClampPositions();
  Changed(true);
}

void LayerWndRecPreviewAll::OnKeyDownZoom() { ValueZoom(true); }
void LayerWndRecPreviewAll::OnKeyUpZoom() { ValueZoom(false); }
void LayerWndRecPreviewAll::OnKeyUpPan() { ValuePan(true); }
void LayerWndRecPreviewAll::OnKeyDownPan() { ValuePan(false); }

// The mode decides what an arrow key does. The repeat count matters for the selection alone;
// zooming and panning take one step per call.
void LayerWndRecPreviewAll::OnKeyLeft(int repeat) {
  switch (viewMode_) {
    case kCursorMode: MoveSelectionLeft(repeat); break;
    case kZoomMode: ZoomIn(); break;
    case kMoveMode: PanLeft(); break;
    default: break;
  }
}

void LayerWndRecPreviewAll::OnKeyRight(int repeat) {
  switch (viewMode_) {
    case kCursorMode: MoveSelectionRight(repeat); break;
    case kZoomMode: ZoomOut(); break;
    case kMoveMode: PanRight(); break;
    default: break;
  }
}

// In zoom mode Up widens the value range and Down narrows it, while in move mode Up goes to higher
// values. SetButtons lists its enabled states in the same order and has to follow any change here.
void LayerWndRecPreviewAll::OnKeyUp(int repeat) {
  switch (viewMode_) {
    case kCursorMode: ShrinkSelection(repeat); break;
    case kZoomMode: ValueZoom(false); break;
    case kMoveMode: ValuePan(true); break;
    default: break;
  }
}

void LayerWndRecPreviewAll::OnKeyDown(int repeat) {
  switch (viewMode_) {
    case kCursorMode: GrowSelection(repeat); break;
    case kZoomMode: ValueZoom(true); break;
    case kMoveMode: ValuePan(false); break;
    default: break;
  }
}

bool LayerWndRecPreviewAll::HasActionInMode(int mode) const {
  switch (mode) {
    case kCursorMode:
      return CanMoveSelectionLeft() || CanMoveSelectionRight() || CanShrinkSelection() || CanGrowSelection();
    case kZoomMode: return CanZoomIn() || CanZoomOut() || CanZoomYIn() || CanZoomYOut();
    case kMoveMode: return CanPanLeft() || CanPanRight() || CanPanYUp() || CanPanYDown();
    default: return true;
  }
}

void LayerWndRecPreviewAll::NextViewMode() {
  // Tries the other two modes in turn and skips one in which nothing can be done: from 1 it tries
  // 2, then 0. If neither has an action, the mode stays as it is.
  for (int k = 1; k <= 2; ++k) {
    const int mode = (viewMode_ + k) % 3;
    if (HasActionInMode(mode)) {
      viewMode_ = mode;
      return;
    }
  }
}

bool LayerWndRecPreviewAll::CanZoomYIn() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row->GetOrdinate()->IsRangeDrawable(); });
}

// One row that shows less than its full range, at either end, is enough.
bool LayerWndRecPreviewAll::CanZoomYOut() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) {
    const Axe& y = *row->GetOrdinate();
    return y.IsRangeDrawable() && (y.GetShownMin() > y.GetFullMin() || y.GetShownMax() < y.GetFullMax());
  });
}

bool LayerWndRecPreviewAll::CanPanYUp() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const auto& row) { return row->GetOrdinate()->GetFullMax() > row->GetOrdinate()->GetShownMax(); });
}

bool LayerWndRecPreviewAll::CanPanYDown() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const auto& row) { return row->GetOrdinate()->GetShownMin() > row->GetOrdinate()->GetFullMin(); });
}

// ---- Zoom and pan in time

void LayerWndRecPreviewAll::ComputeVisible() {
  // Copies are handed over, so the call cannot alter the visible range itself. computing_ then
  // blocks ZoomIn, ZoomOut, PanLeft and PanRight until a redraw finds the computation finished.
  std::int64_t low = visLow_;
  std::int64_t high = visHigh_;
  player_->GetPreview().ComputeRange(low, high);
  computing_ = true;
}

void LayerWndRecPreviewAll::ZoomIn() {
  // A selection that already fills the view leaves nothing to zoom into. This is also the state
  // right after a zoom, so the selection must be shortened before the next one.
  if (computing_ || player_ == nullptr || (selStart_ <= visLow_ && selEnd_ >= visHigh_)) return;
  history_.emplace_back(visLow_, visHigh_);
  visLow_ = selStart_;
  visHigh_ = selEnd_;
  ComputeVisible();
  ClampPositions();
  Changed(true);
}

void LayerWndRecPreviewAll::ZoomOut() {
  if (computing_ || player_ == nullptr || (visLow_ <= recFirst_ && visHigh_ >= recLast_)) return;
  // With at most one step left the whole record is shown again, without the centring done for
  // deeper steps.
  if (history_.size() <= 1) {
    history_.clear();
    visLow_ = recFirst_;
    visHigh_ = recLast_;
  } else {
    const auto [low, high] = history_.back();
    history_.pop_back();
    const std::int64_t span = high - low;
    // Of the stored range only the width is used, centred on the present view, since the view may
    // have been panned since. From 400..600 with a stored 200..700 the result is 400 + 100 - 250 =
    // 250 to 750. Near the end of the record the upper bound cuts the width.
    visLow_ = std::max(recFirst_, visLow_ + (visHigh_ - visLow_) / 2 - span / 2);
    visHigh_ = std::min(recLast_, visLow_ + span);
  }
  ComputeVisible();
  ClampPositions();
  Changed(true);
}

void LayerWndRecPreviewAll::PanLeft() {
  if (computing_ || player_ == nullptr || visLow_ <= recFirst_) return;
  // Half a view at a time, or less where the record begins: 600..2600 could move by 1000 but moves
  // by 600, to 0..2000. The selection takes the same shift and so keeps its place on the screen.
  const std::int64_t shift = std::min((visHigh_ - visLow_) / 2, visLow_ - recFirst_);
  visLow_ -= shift;
  visHigh_ -= shift;
  selStart_ -= shift;
  selEnd_ -= shift;
  ComputeVisible();
  ClampPositions();
  Changed(true);
}

void LayerWndRecPreviewAll::PanRight() {
  if (computing_ || player_ == nullptr || visHigh_ >= recLast_) return;
  const std::int64_t shift = std::min((visHigh_ - visLow_) / 2, recLast_ - visHigh_);
  visLow_ += shift;
  visHigh_ += shift;
  selStart_ += shift;
  selEnd_ += shift;
  ComputeVisible();
  ClampPositions();
  Changed(true);
}

// Checks the order of all ranges rather than clamping one value: record around view, view around
// selection, selection long enough. If anything is broken, view and selection both return to the
// whole record, the zoom history is dropped and the preview is computed anew. Callers therefore
// bring their ranges into bounds first, or the user loses the zoom.
void LayerWndRecPreviewAll::ClampPositions() {
  // The -1 counts both ends as selected and admits the shortest selection that ApplyPosition
  // makes, selStart_ + minLength_ - 1.
  if (recFirst_ <= visLow_ && visLow_ <= selStart_ && selStart_ + minLength_ - 1 <= selEnd_ && selEnd_ <= visHigh_ &&
      visHigh_ <= recLast_) {
    return;
  }
  visLow_ = selStart_ = recFirst_;
  visHigh_ = selEnd_ = recLast_;
  history_.clear();
  if (player_ != nullptr) {
    player_->GetPreview().ComputeAll();
    computing_ = true;
  }
}

void LayerWndRecPreviewAll::ResetSelection() {
  const std::int64_t span = visHigh_ - visLow_;
  selStart_ = visLow_ + span / 2 / 2;
  selEnd_ = std::max(selStart_ + span / 2, selStart_ + minLength_);
  ClampRange64(selStart_, selEnd_, visLow_, visHigh_);
}

// Converts the ends of the selection through the preview. player_ is used untested, so this needs
// a successful Create; the result is always true.
bool LayerWndRecPreviewAll::GetTimes(std::int64_t& start, std::int64_t& end) const {
  const RecordPreview& preview = player_->GetPreview();
  start = preview.BlockToPreviewPoint(selStart_);
  end = preview.BlockToPreviewPoint(selEnd_);
  return true;
}

// ---- Mouse

std::int64_t LayerWndRecPreviewAll::PositionAt(POINT point) const {
  for (const auto& row : rows_) {
    const RECT& plot = row->GetPlotRect();
    if (point.x < plot.left || point.x > plot.right || point.y < plot.top || point.y > plot.bottom) continue;
    // A plot without width has no position under any point.
    if (plot.right <= plot.left) return -1;
    const double share = static_cast<double>(point.x - plot.left) / static_cast<double>(plot.right - plot.left);
    const auto position = visLow_ + static_cast<std::int64_t>(share * static_cast<double>(visHigh_ - visLow_));
    return std::clamp(position, visLow_, visHigh_);
  }
  return -1;
}

void LayerWndRecPreviewAll::ApplyPosition(std::int64_t position) {
  if (position < 0) return;
  if (dragStart_) {
    // Moving the start carries the end along at the same distance until that meets visHigh_; from
    // there the selection shortens. With visHigh_ 1000, 200..500 moved to 800 becomes 800..1000.
    const std::int64_t length = selEnd_ - selStart_;
    selStart_ = position;
    selEnd_ = std::min(position + length, visHigh_);
  } else {
    // Moving the end leaves the start alone and stops at the shortest selection, even if the
    // pointer goes to the left of the start.
    selEnd_ = std::max(position, selStart_ + minLength_ - 1);
  }
  ClampRange64(selStart_, selEnd_, visLow_, visHigh_);
  ClampPositions();
  Changed(false);
}

void LayerWndRecPreviewAll::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  // A press beside every row (position -1) lies before the start: it moves nothing, and a drag
  // from there into a row moves the start.
  const std::int64_t position = PositionAt(point);
  // The nearer end is taken, and the selection's end at equal distance: a press at 300 in 200..600
  // takes the start. The choice holds for the whole drag, as OnMouseMove does not make it again.
  dragStart_ = std::llabs(position - selStart_) < std::llabs(position - selEnd_);
  ApplyPosition(position);
}

void LayerWndRecPreviewAll::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) != 0) ApplyPosition(PositionAt(point));
}

// ---- Drawing

void LayerWndRecPreviewAll::Refresh() { Changed(true); }

// The curves are redrawn only when the view, the scales or the data may have changed; a moved
// selection needs just layer 1. The background goes first because it fills the titles and colours
// that the overlay writes.
void LayerWndRecPreviewAll::Changed(bool both) {
  if (both) DrawBackground();
  DrawOverlay();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void LayerWndRecPreviewAll::OnLayout() {
  headerRect_ = m_clientRect;
  headerRect_.left += 5;
  headerRect_.right -= 5;
  headerRect_.bottom = headerRect_.top + GetFontHeight(&GetTheme().Font(kHeaderFont));
  headerBottom_ = headerRect_.bottom;
  const int count = static_cast<int>(rows_.size());
  // A record without rows has nothing to lay out.
  if (count > 0) {
    // Equal heights, with the remainder of the division left at the bottom: (425 - 20 - 5) / 4 =
    // 100 puts the rows at 20..119, 120..219 and so on.
    const int rowHeight = (m_height - headerBottom_ - 5) / count;
    for (int i = 0; i < count; ++i) {
      const int top = headerBottom_ + i * rowHeight;
      const RECT rect{5, top, m_width - 5, top + rowHeight - 1};
      rows_[static_cast<std::size_t>(i)]->SetPlotRect(rect, 1, false);
    }
  }
  DrawBackground();
  DrawOverlay();
}

void LayerWndRecPreviewAll::SetTimerOn(bool on) {
  // Without a window the flag stays unchanged, so a later call can still start the timer.
  if (on == timerOn_ || GetSafeHwnd() == nullptr) return;
  timerOn_ = on;
  if (on) {
    SetTimer(kRedrawTimer, kRedrawMs, nullptr);
  } else {
    KillTimer(kRedrawTimer);
  }
}

// Draws row i from the first n points of its item. Title and colour are set before the test of n,
// so the overlay can name the channel while there is no data yet.
void LayerWndRecPreviewAll::DrawRow(int i, int n) {
  Theme& theme = GetTheme();
  CDC* dc = &m_drawDC;
  SignalWindowProporcional& row = *rows_[static_cast<std::size_t>(i)];
  RecordPreviewItem* item = player_->GetPreviewItem(i);
  if (item == nullptr) return;
  CString& title = titles_[static_cast<std::size_t>(i)];
  ThemeColourSet* set = nullptr;
  if (item->kind == RecordPreviewItem::kTacho) {
    title.Format(L"%s ", g_TextsCommon.Speed);
    set = &theme.colourSets[kSignal1Set];
  } else {
    const int board = player_->GetBoardIndex();
    title = item->kind == RecordPreviewItem::kDc ? FormatDcChannelName(item->channel, board)
                                                 : FormatChannelName(item->channel, board);
    // Channels whose numbers differ by kColourSetCount share their colours.
    set = &theme.colourSets[static_cast<std::size_t>(item->channel) % Theme::kColourSetCount];
  }
  colours_[static_cast<std::size_t>(i)] = set->colour;
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  const std::span<const double> minimum(item->shownMin.data(), count);
  const std::span<const double> maximum(item->shownMax.data(), count);
  // The axis spans all points of the preview, not just the n at hand, so a curve with fewer points
  // fills its share from the left and keeps its scale as more arrive.
  row.GetAbscissa()->SetFixedRange(0, player_->GetPreview().GetPoints() - 1);
  const double low = *std::min_element(minimum.begin(), minimum.end());
  const double high = *std::max_element(maximum.begin(), maximum.end());
  double factor = 1.0;
  double offset = 0.0;
  CString unit;
  player_->GetPreviewScale(i, factor, offset, unit);
  Axe& y = *row.GetOrdinate();
  y.SetScale(factor);
  y.SetOffset(offset);
  y.SetDataRange(low, high, low, high);
  CString range;
  // Read back from the axis after scale, offset and data range are set, so the title gives the
  // limits the axis shows and not the raw extremes.
  range.Format(L"(%s; %s)%s", FormatValueDefault(y.GetShownMin()), FormatValueDefault(y.GetShownMax()), unit);
  title += range;
  row.ClipTo(dc);
  row.DrawProportionalPlot(dc, &set->pen, minimum, maximum, 0, n - 1);
  // The first item decides for every row: if it is the tacho, the sample flags are drawn over each
  // curve.
  if (player_->GetPreview().GetItem(0) != nullptr && player_->GetPreview().GetItem(0)->kind == RecordPreviewItem::kTacho) {
    row.DrawSampleFlags(dc, &theme.graphPens[kTachoPen], {player_->GetPreviewInfo(), count}, 0, n - 1);
  }
  row.Unclip(dc);
}

void LayerWndRecPreviewAll::DrawBackground() {
  if (player_ == nullptr || rows_.empty() || m_layers.empty() || m_width <= 0 || m_height <= 0) return;
  Theme& theme = GetTheme();
  BeginLayer(0);
  CDC* dc = &m_drawDC;
  dc->FillRect(&m_clientRect, &theme.graphBrushes[kBackgroundBrush]);
  RecordPreview& preview = player_->GetPreview();
  // Asked before the data is taken. If the worker finishes between the two calls, computing_ is
  // still true and one more timer redraw fetches the rest; in the other order the last points
  // could stay undrawn.
  computing_ = preview.IsComputing();
  const int n = preview.TakeNewData();
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) DrawRow(i, n);
  // The error text appears only when there are no points to show.
  if (n <= 0 && !player_->GetPreviewError().IsEmpty()) {
    CString text;
    text.Format(L"No Preview - %s", player_->GetPreviewError());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(theme.Colour(kCursorWord));
    RECT rect = m_clientRect;
    dc->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc->FrameRgn(&m_region, &theme.graphBrushes[kGraphNotSelectedBrush], 3, 3);
  EndLayer();
  // Closes the loop: each redraw keeps the timer running while the preview is being computed, and
  // the first one that finds it finished stops it.
  SetTimerOn(computing_);
}

void LayerWndRecPreviewAll::DrawOverlay() {
  if (player_ == nullptr || rows_.empty() || m_layers.size() < 2 || m_width <= 0 || m_height <= 0) return;
  Theme& theme = GetTheme();
  BeginLayer(1);
  CDC* dc = &m_drawDC;
  RecordPreview& preview = player_->GetPreview();
  std::int64_t timeA = 0, timeB = 0, span = 0;
  preview.GetSampleRange(selStart_, selEnd_, timeA, timeB, span);
  CString left;
  left.Format(L"%s: %s (%s)", g_TextsGraph.Cursor, FormatHmsMs(static_cast<std::uint64_t>(timeA)),
              FormatFileTime(FileTimeAdd(startTime_, timeA)));
  CString right;
  right.Format(L"%s: %s", g_TextsGraph.Length, FormatHmsMs(static_cast<std::uint64_t>(span)));
  CFont* oldFont = dc->SelectObject(&theme.Font(kHeaderFont));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(theme.Colour(kTextSelectedWord));
  RECT header = headerRect_;
  dc->DrawText(left, &header, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  dc->DrawText(right, &header, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);

  SignalWindowProporcional& first = *rows_.front();
  int x1 = 0, x2 = 0;
  // The first row's axis serves for all, since the rows share their left and right edges. If
  // either end cannot be mapped, the selection lines are left out but the texts are still drawn.
  const bool mapped =
      SignalWindow::MapOn(*first.GetAbscissa(), static_cast<double>(preview.PixelToPoint(selStart_)), x1) &&
      SignalWindow::MapOn(*first.GetAbscissa(), static_cast<double>(preview.PixelToPoint(selEnd_)), x2);
  if (mapped) {
    const int y1 = first.GetPlotRect().top;
    const int y2 = rows_.back()->GetPlotRect().bottom;
    CPen* oldPen = dc->SelectObject(&theme.graphPens[kCursorPen]);
    dc->MoveTo(x1, y2);
    dc->LineTo(x1, y1);
    dc->LineTo(x2, y1);
    // LineTo leaves out its end point, so the + 1 makes the right line reach y2 like the left one,
    // which starts there.
    dc->LineTo(x2, y2 + 1);
    dc->SelectObject(oldPen);
  }
  // Titles and labels get a filled background so that curves and selection lines do not run
  // through the letters.
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(theme.Colour(kBackgroundWord));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    SignalWindowProporcional& row = *rows_[static_cast<std::size_t>(i)];
    dc->SelectObject(&theme.Font(kHeaderFont));
    dc->SetTextColor(colours_[static_cast<std::size_t>(i)]);
    row.DrawTextLineLeft(dc, titles_[static_cast<std::size_t>(i)], 0);
    RecordPreviewItem* item = player_->GetPreviewItem(i);
    if (item != nullptr && !item->GetLabel().IsEmpty()) {
      dc->SelectObject(&theme.Font(kLabelFont));
      dc->SetTextColor(theme.Colour(kTextErrorWord));
      row.DrawTextLineRight(dc, item->GetLabel(), 0);
    }
  }
  // The loop selects fonts of its own, so the font found at the start is put back only here, after
  // the last text.
  dc->SelectObject(oldFont);
  EndLayer();
}

void LayerWndRecPreviewAll::OnTimer(UINT_PTR id) {
  if (id != kRedrawTimer) {
    LayerWnd::OnTimer(id);
    return;
  }
  // A full redraw, because DrawBackground is what fetches new points and decides whether the timer
  // goes on.
  Changed(true);
}

// ---- Function buttons

void LayerWndRecPreviewAll::SetButtons() {
  if (SoftKeyMode) return;
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButtonEnabled(0, 0, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.ArrowSwitch, 1, 0);
  panel.SetButton(3, nullptr, &g_TextsButtons.SaveSelectionAs, IsPartialSelection(), 0);
  bool a = false, b = false, c = false, d = false;
  const CString* label1 = nullptr;
  const CString* label2 = nullptr;
  ButtonPicture upOrLeft = ButtonPicture::kLeft;
  ButtonPicture downOrRight = ButtonPicture::kRight;
  // Every branch sets both labels, with default covering move mode and any other value, so the
  // pointers can be dereferenced below.
  switch (viewMode_) {
    case kCursorMode:
      a = CanMoveSelectionLeft(), b = CanMoveSelectionRight(), c = CanShrinkSelection(), d = CanGrowSelection();
      label1 = &g_TextsGraph.Cursor;
      label2 = &g_TextsGraph.Length;
      break;
    case kZoomMode:
      a = CanZoomIn(), b = CanZoomOut(), c = CanZoomYOut(), d = CanZoomYIn();
      label1 = &g_TextsGraph.ZoomX;
      label2 = &g_TextsGraph.ZoomY;
      upOrLeft = ButtonPicture::kUp;
      downOrRight = ButtonPicture::kDown;
      break;
    default:
      a = CanPanLeft(), b = CanPanRight(), c = CanPanYUp(), d = CanPanYDown();
      label1 = &g_TextsGraph.MoveX;
      label2 = &g_TextsGraph.MoveY;
      upOrLeft = ButtonPicture::kUp;
      downOrRight = ButtonPicture::kDown;
      break;
  }
  panel.SetButton(11, GetButtonPicture(ButtonPicture::kLeft), nullptr, a, 0);
  panel.SetButton(10, GetButtonPicture(ButtonPicture::kRight), nullptr, b, 0);
  // In zoom mode this button stands for zooming out and the next for zooming in, as Up and Down do
  // in OnKeyUp and OnKeyDown.
  panel.SetButton(14, GetButtonPicture(viewMode_ == kCursorMode ? ButtonPicture::kLeft : upOrLeft), nullptr, c, 0);
  panel.SetButton(13, GetButtonPicture(viewMode_ == kCursorMode ? ButtonPicture::kRight : downOrRight), nullptr, d, 0);
  // A pair of buttons loses its label when neither of the two can act.
  SetButtonLabel1(a || b ? *label1 : CString());
  SetButtonLabel2(c || d ? *label2 : CString());
  ShowButtonLabels(true);
}
