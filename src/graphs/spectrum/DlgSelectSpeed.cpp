/*
 * Keeps a list of candidate speeds and the cursor of a spectrum graph in step, both ways. A new
 * current row puts the cursor on the candidate's line and rebuilds the graph; a moved cursor posts
 * a message to the dialog, which then selects the row with the nearest line. FollowCursor does
 * nothing when that row is already current, which ends an echo between the two.
 */
#include "graphs/spectrum/DlgSelectSpeed.h"

#include <algorithm>
#include <cmath>

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "graphs/base/BufferLock.h"

namespace {
constexpr int kGapToList = 3;
constexpr int kInnerMargin = 8;
constexpr UINT kCursorMovedMessage = WM_APP + 0x41;
}  // namespace

DlgSelectSpeed::DlgSelectSpeed(Candidates begin, Candidates end, SpeedToStr formatter, const CString& title,
                               m7100::DataBuffer* buffer)
    : DlgSelectValue(begin, end, formatter, title, true), begin_(begin), end_(end), buffer_(buffer) {
  tall = true;
  // The dialog's title names the choice and the list holds the values: the graph keeps the
  // curve, the axes and the readout, without header texts of its own or tables over the peaks.
  graph_.titleInHeader = false;
  graph_.blockTimeTextOn = false;
  graph_.progressTextOn = false;
  graph_.speedTextOn = false;
  graph_.cursorMode = true;
}

// The graph's window goes first, while the members its listener reaches through this still exist.
DlgSelectSpeed::~DlgSelectSpeed() { graph_.DestroyWindow(); }

bool DlgSelectSpeed::OnInitDialog() {
  DlgSelect::OnInitDialog();
  if (buffer_ == nullptr || !graph_.CreateForBuffer(this, buffer_)) return true;
  CRect listRect;
  list_.GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  CRect client;
  GetClientRect(&client);
  // The two maxima keep the rectangle from turning inside out in a small dialog: with the list
  // ending at 200 and the client area at 205, left and right are both 203.
  const CRect place(listRect.right + kGapToList, listRect.top, std::max(listRect.right + kGapToList, client.right - kInnerMargin),
                    std::max(listRect.top, client.bottom - kInnerMargin));
  graph_.PlaceAndShow(place, 0);
  SetMessageHandler(MyCellBox::kDefaultNoticeMessage, [this](WPARAM kind, LPARAM) {
    if (kind == MyCellBox::kNoticeChanged) FollowCurrentRow();
    return LRESULT{0};
  });
  // The graph's cursor listener runs under the buffer's lock: the row follows afterwards.
  SetMessageHandler(kCursorMovedMessage, [this](WPARAM, LPARAM) {
    FollowCursor();
    return LRESULT{0};
  });
  graph_.AddCursorListener([this](CGraph*) { PostMessage(kCursorMovedMessage); });
  graph_.Rebuild();  // fits the index window to the spectrum before the cursor is placed
  FollowCurrentRow();
  return true;
}

int DlgSelectSpeed::LineOfRow(int row) {
  if (buffer_ == nullptr || row < 0 || row >= static_cast<int>(end_ - begin_)) return -1;
  BufferLock lock(buffer_);
  const double step = buffer_->GetCurrentMeasDef().GetAbscissaStep();
  const double value = begin_[row];
  if (!(step > 0.0) || !std::isfinite(value) || !std::isfinite(value / step)) return -1;
  const TrendView& view = buffer_->GetView();
  const double line = std::round(value / step);
  const int low = view.GetFirstAvailable();
  const int high = std::max(low, view.GetLastAvailable());
  return static_cast<int>(std::clamp(line, static_cast<double>(low), static_cast<double>(high)));
}

void DlgSelectSpeed::FollowCurrentRow() {
  if (!graph_.GetSafeHwnd()) return;
  const int line = list_.HasCurrent() ? LineOfRow(static_cast<int>(list_.GetCurIndex())) : -1;
  if (line >= 0) {
    BufferLock lock(buffer_);
    buffer_->GetView().SetCursor(line);
  }
  graph_.Rebuild();
}

int DlgSelectSpeed::RowNearestLine(int line) {
  int best = -1;
  int distance = 0;
  for (int row = 0; row < static_cast<int>(end_ - begin_); ++row) {
    const int at = LineOfRow(row);
    if (at < 0) continue;
    const int d = at > line ? at - line : line - at;
    if (best < 0 || d < distance) {
      best = row;
      distance = d;
    }
  }
  return best;
}

void DlgSelectSpeed::FollowCursor() {
  if (buffer_ == nullptr || !list_.GetSafeHwnd()) return;
  int cursor = 0;
  {
    // Held just for the read, because RowNearestLine takes the lock itself for each row.
    BufferLock lock(buffer_);
    cursor = buffer_->GetView().GetCursor();
  }
  const int row = RowNearestLine(cursor);
  if (row < 0 || (list_.HasCurrent() && static_cast<int>(list_.GetCurIndex()) == row)) return;
  list_.SelectCell(static_cast<UINT>(row), true);
}
