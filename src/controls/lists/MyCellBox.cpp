/*
 * Turns a flat vector of cells into a scrolling grid, and turns keys and mouse input into
 * selection, scrolling and posted notices. Relayout derives column widths and row heights, sums
 * them into positions and writes a rectangle in content coordinates into each cell; GetCellRect
 * subtracts offset_ to give the client coordinates used for drawing and hit testing. In the size
 * layout a cell added to a live window only sets layoutPending_, so code that needs places calls
 * EnsureLayout first. Changes of the current cell pass through SetCurrent, and changes of the
 * offset after creation through SetViewport, which clamps it.
 */
#include "controls/lists/MyCellBox.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"

namespace {
constexpr int kMainFont = 1;  // F2
constexpr int kDragDeadZone = 10;
constexpr int kMinThumb = 10;
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The grid metrics come out of the same theme accessor as the colours, hence the cast to a plain
// integer.
int Word(int n) { return static_cast<int>(GetTheme().Colour(n)); }
}  // namespace

int MyCellBox::MarkerWidth() { return Word(Theme::kMarkerWidthWord); }
int MyCellBox::TextIndent() { return Word(Theme::kMarkTextWidthWord); }
int MyCellBox::Gap() { return Word(Theme::kCellGapWord); }
int MyCellBox::RowHeight() { return Word(Theme::kLineHeightWord); }
int MyCellBox::ScrollBarWidth() { return Word(Theme::kScrollBarWidthWord); }

MyCellBox::MyCellBox()
    : ftMarkMode(this, &MyCellBox::ToggleMarkModeKey, false),
      ftUp(this, &MyCellBox::OnKeyUp, true),
      ftDown(this, &MyCellBox::OnKeyDown, true),
      ftLeft(this, &MyCellBox::OnKeyLeft, true),
      ftRight(this, &MyCellBox::OnKeyRight, true),
      ftEnter(this, &MyCellBox::OnKeyEnter, false),
      ftEscape(this, &MyCellBox::OnKeyEscape, false),
      ftCancel(this, &MyCellBox::Cancel, false),
      ftScrollUp(this, &MyCellBox::ScrollUp, false),
      ftScrollDown(this, &MyCellBox::ScrollDown, false) {
  // The default is the width a column starts with in LayoutBySize; cells can widen it from there,
  // and only a size rule can take it lower.
  if (GetInstrumentGlobals().interfaceStyle >= 2) defaultColumnWidth_ = (PageArea.right - PageArea.left) / 4;
}

// The window goes while the members still exist, because its destruction can reach OnDestroy,
// which runs destroyHandlers_. Overrides in a subclass are no longer called at this point.
MyCellBox::~MyCellBox() { DestroyWindow(); }

// ---- building ----

void MyCellBox::SetInsertPos(int column, int row) {
  // Both are zero-based and not checked. Relayout uses them as indexes into the position vectors,
  // so neither may be negative.
  insertColumn_ = column;
  insertRow_ = row;
}

// Takes ownership of the cell; null is ignored and a span below 1 counts as 1. The stored ranges
// are inclusive: two columns inserted at column 1 give firstColumn 1 and lastColumn 2.
void MyCellBox::AddCell(MyCell* cell, int columns, int rows) {
  if (!cell) return;
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  cell->firstColumn = insertColumn_;
  cell->lastColumn = insertColumn_ + columns - 1;
  cell->firstRow = insertRow_;
  cell->lastRow = insertRow_ + rows - 1;
  cells_.emplace_back(cell);
  // The insert position moves by one whatever the span was: down in the size layout, to the right
  // in the flow layout. After a spanning cell, SetInsertPos is the way to get past the span.
  if (sizeLayout_) {
    ++insertRow_;
  } else {
    ++insertColumn_;
  }
  // With no window there is nothing to repaint, and OnCreate lays out the cells added so far.
  if (!GetSafeHwnd()) return;
  if (!sizeLayout_) {
    Relayout();
    InvalidateCell(GetCellCount() - 1);
    return;
  }
  // A batch of rows is laid out and painted once, at the next paint or the first question
  // about places; the whole view is repainted then, as every row may have moved.
  if (!layoutPending_) Invalidate(FALSE);
  layoutPending_ = true;
}

void MyCellBox::EnsureLayout() const {
  // The geometry is a cache, so const getters may rebuild it. The rebuild ends in SetViewport,
  // which means that a mere getter can clamp the offset, paint the window and call OnViewChanged.
  if (layoutPending_) const_cast<MyCellBox*>(this)->Relayout();
}

void MyCellBox::AddSeparator(int column, int firstRow, int lastRow) {
  separators_.push_back({column, firstRow, lastRow});
}

void MyCellBox::RemoveAllCells() {
  // Separators, size rules and current_ stay. While the box is empty HasCurrent is false; once it
  // is refilled, the cell at the old index is current again without any handler having run.
  cells_.clear();
  SetInsertPos(0, 0);
  Relayout();
  if (GetSafeHwnd()) Invalidate();
}

void MyCellBox::Relayout() {
  // Must be cleared before the work starts: SetViewport below calls EnsureLayout, and a flag still
  // set would start Relayout again without end.
  layoutPending_ = false;
  UpdateLayout();
  columnWidths_.clear();
  rowHeights_.clear();
  columnPositions_.clear();
  rowPositions_.clear();
  if (sizeLayout_) {
    LayoutBySize();
    ApplySizeRules();
  } else {
    LayoutByFlow();
  }
  // Positions are running sums with one entry more than there are sizes, so that index last + 1 is
  // the far edge of a span. With a 5 pixel bar on the left and widths 30 and 50 they are 5, 35,
  // 85, and a cell over both columns gets left 5 and right 85.
  int x = scrollBarLeft_ ? ScrollBarWidth() : 0;
  columnPositions_.push_back(x);
  for (int w : columnWidths_) columnPositions_.push_back(x += w);
  int y = 0;
  rowPositions_.push_back(y);
  for (int h : rowHeights_) rowPositions_.push_back(y += h);
  for (auto& cell : cells_) {
    cell->rect.left = columnPositions_[static_cast<std::size_t>(cell->firstColumn)];
    cell->rect.right = columnPositions_[static_cast<std::size_t>(cell->lastColumn) + 1];
    cell->rect.top = rowPositions_[static_cast<std::size_t>(cell->firstRow)];
    cell->rect.bottom = rowPositions_[static_cast<std::size_t>(cell->lastRow) + 1];
  }
  contentHeight_ = rowHeights_.empty() ? 0 : rowPositions_.back();
  IndexByTop();
  // The content may have become shorter, so the old offset is clamped again to the new height.
  SetViewport(offset_, viewHeight_);
}

// Prepares the binary search in PaintCells. The sort is stable, so cells with the same top keep
// the order in which they were added, and are drawn in it.
void MyCellBox::IndexByTop() {
  byTop_.resize(cells_.size());
  tallestCell_ = 0;
  for (UINT i = 0; i < cells_.size(); ++i) {
    byTop_[i] = i;
    tallestCell_ = std::max(tallestCell_, static_cast<int>(cells_[i]->rect.bottom - cells_[i]->rect.top));
  }
  std::stable_sort(byTop_.begin(), byTop_.end(),
                   [this](UINT a, UINT b) { return cells_[a]->rect.top < cells_[b]->rect.top; });
}

void MyCellBox::LayoutBySize() {
  for (auto& cell : cells_) {
    while (static_cast<int>(columnWidths_.size()) <= cell->lastColumn) columnWidths_.push_back(defaultColumnWidth_);
    while (static_cast<int>(rowHeights_.size()) <= cell->lastRow) rowHeights_.push_back(defaultRowHeight_);
    // Only cells of a single column and row count in this pass. What a spanning cell lacks can be
    // told only when the sizes beneath it are known.
    if (cell->firstColumn == cell->lastColumn && cell->firstRow == cell->lastRow) {
      int& w = columnWidths_[static_cast<std::size_t>(cell->firstColumn)];
      int& h = rowHeights_[static_cast<std::size_t>(cell->firstRow)];
      w = std::max(w, cell->preferredWidth);
      h = std::max(h, cell->preferredHeight);
    }
  }
  // A cell over several columns (rows) shares what it lacks among them.
  auto widen = [](std::vector<int>& sizes, int first, int last, int wanted) {
    int sum = 0;
    for (int i = first; i <= last; ++i) sum += sizes[static_cast<std::size_t>(i)];
    if (sum >= wanted) return;
    // The + 1 makes up for the integer division. For 100 wanted over sizes 20, 20, 50 (sum 90)
    // least is 34, giving 34, 34, 50; sizes already larger are kept, so the sum may exceed what
    // was wanted.
    const int least = wanted / (last - first + 1) + 1;
    for (int i = first; i <= last; ++i) sizes[static_cast<std::size_t>(i)] = std::max(sizes[static_cast<std::size_t>(i)], least);
  };
  for (auto& cell : cells_) {
    if (cell->lastColumn > cell->firstColumn) widen(columnWidths_, cell->firstColumn, cell->lastColumn, cell->preferredWidth);
  }
  // The rows of every spanning cell: a cell wide over columns in a row of its own must
  // still give that row its height.
  for (auto& cell : cells_) {
    const bool spans = cell->lastRow > cell->firstRow || cell->lastColumn > cell->firstColumn;
    // For a cell in one row the span is 1, so a row that is too low ends one pixel above the
    // preferred height: 20 wanted over a row of 0 gives 21.
    if (spans) widen(rowHeights_, cell->firstRow, cell->lastRow, cell->preferredHeight);
  }
}

void MyCellBox::AddSizeRule(int index, int minimum, int maximum) {
  sizeRules_.push_back({index, minimum, maximum});
  // The rule takes effect at the next EnsureLayout; no repaint is requested here.
  layoutPending_ = true;
}

// Runs after the cells have set the widths and before positions are summed. Rules apply in the
// order they were added, and the maximum comes last, so it wins a conflict: minimum 80 with
// maximum 60 gives 60. A rule for a column that does not exist is passed over and kept for later
// layouts.
void MyCellBox::ApplySizeRules() {
  for (const SizeRule& rule : sizeRules_) {
    if (rule.index < 0 || rule.index >= static_cast<int>(columnWidths_.size())) continue;
    int& w = columnWidths_[static_cast<std::size_t>(rule.index)];
    if (rule.minimum >= 0) w = std::max(w, rule.minimum);
    if (rule.maximum >= 0) w = std::min(w, rule.maximum);
  }
}

// Replaces the columns and rows the cells were given by AddCell, and takes the pitch of the whole
// grid from the first cell. Example: client width 330, bar 10 and preferred width 90 give usable
// 320, pitch 100, 3 columns of 100 + 20 / 3 = 106 pixels, and 7 cells fill 3 rows. Without a
// window the usable width is 0, which leaves one column.
void MyCellBox::LayoutByFlow() {
  if (cells_.empty()) return;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int usable = std::max(0, client.Width() - ScrollBarWidth());
  const int pitchWidth = std::max(1, cells_.front()->preferredWidth + 10);
  const int pitchHeight = cells_.front()->preferredHeight + 10;
  const int columns = std::max(1, usable / pitchWidth);
  const int width = pitchWidth + (usable % pitchWidth) / columns;
  const int rows = (static_cast<int>(cells_.size()) + columns - 1) / columns;
  columnWidths_.assign(static_cast<std::size_t>(columns), width);
  rowHeights_.assign(static_cast<std::size_t>(rows), pitchHeight);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    MyCell& cell = *cells_[i];
    cell.firstColumn = cell.lastColumn = static_cast<int>(i) % columns;
    cell.firstRow = cell.lastRow = static_cast<int>(i) / columns;
  }
}

// Counted from the cells and not from columnWidths_, so the answer holds while a layout is still
// pending; 0 for an empty box.
int MyCellBox::GetColumnCount() const {
  int last = -1;
  for (const auto& cell : cells_) last = std::max(last, cell->lastColumn);
  return last + 1;
}

int MyCellBox::GetRowCount() const {
  int last = -1;
  for (const auto& cell : cells_) last = std::max(last, cell->lastRow);
  return last + 1;
}

// ---- the current cell ----

bool MyCellBox::IsFocusable(UINT index) const { return index < cells_.size() && cells_[index]->canTakeFocus; }

void MyCellBox::RunHandlers(const std::vector<Handler>& handlers) const {
  // An empty std::function would throw when called, so it is skipped. A handler must not add to
  // the list being run, as growing the vector would invalidate this loop.
  for (const auto& handler : handlers) {
    if (handler) handler(*this);
  }
}

void MyCellBox::SetCurrent(UINT index) {
  current_ = index;
  RunHandlers(currentHandlers_);
}

// True means that the cell is current afterwards, even if it was before; in that case no handler
// runs and no notice is posted. Without a window the handlers still run, but there is no repaint,
// scroll or notice.
bool MyCellBox::SelectCell(UINT index, bool scroll) {
  if (!IsFocusable(index)) return false;
  // The remembered grid position belongs to a walk with the arrows and ends with any other
  // selection. MoveFocus sets it again after its own call.
  navRow_ = kNone;
  navColumn_ = kNone;
  if (index == current_) return true;
  // In mark mode it is the cell being left whose mark is toggled, not the one entered. The test of
  // current_ also keeps kNone from being used as an index.
  if (checkOnSelect_ && markMode_ && IsFocusable(current_)) {
    MyCell& left = *cells_[current_];
    left.checkMark = left.checkMark ? 0 : 1;
  }
  if (!GetSafeHwnd()) {
    SetCurrent(index);
    return true;
  }
  InvalidateCell(current_);
  SetCurrent(index);
  InvalidateCell(current_);
  if (scroll) EnsureCurrentVisible();
  PostNotice(kNoticeChanged);
  return true;
}

void MyCellBox::SelectCellClamped(UINT index) {
  // On an empty box the count minus 1 would wrap round to the largest UINT. With 5 cells index 9
  // becomes 4; if that cell cannot take the focus, the selection stays as it was.
  if (cells_.empty()) return;
  SelectCell(std::min(index, GetCellCount() - 1), true);
}

// Runs the current-cell handlers but posts no notice to the owner. Calling it with nothing current
// is allowed, since InvalidateCell ignores kNone.
void MyCellBox::ClearCurrent() {
  InvalidateCell(current_);
  SetCurrent(kNone);
  navRow_ = kNone;
  navColumn_ = kNone;
}

UINT MyCellBox::GetItemId(UINT index) const { return index < cells_.size() ? cells_[index]->id : 0; }

CString MyCellBox::GetCurItemText() const { return HasCurrent() ? cells_[current_]->GetText() : CString(); }

bool MyCellBox::ToggleMarkMode() {
  markMode_ = markMode_ ? 0 : 1;
  return markMode_ != 0;
}

bool MyCellBox::HasChecked() const {
  return std::any_of(cells_.begin(), cells_.end(), [](const auto& cell) { return cell->checkMark != 0; });
}

bool MyCellBox::HasOtherFocusable() const {
  for (UINT i = 0; i < cells_.size(); ++i) {
    if (i != current_ && cells_[i]->canTakeFocus) return true;
  }
  return false;
}

// With wrapping the edges do not matter, and one other cell that can take the focus is enough.
// Without it Up and Down look at the row of the cell, while Left and Right look at its index in
// cells_.
bool MyCellBox::CanMoveUp() const {
  if (!HasCurrent()) return false;
  return wrap_ ? HasOtherFocusable() : cells_[current_]->firstRow != 0;
}

bool MyCellBox::CanMoveDown() const {
  if (!HasCurrent()) return false;
  return wrap_ ? HasOtherFocusable() : cells_[current_]->lastRow < GetRowCount() - 1;
}

bool MyCellBox::CanMoveLeft() const {
  if (!HasCurrent()) return false;
  return wrap_ ? HasOtherFocusable() : current_ != 0;
}

bool MyCellBox::CanMoveRight() const {
  if (!HasCurrent()) return false;
  return wrap_ ? HasOtherFocusable() : current_ + 1 < cells_.size();
}

// ---- navigation ----

void MyCellBox::OnKeyUp() {
  if (CanMoveUp()) MoveFocus(kUp);
}

void MyCellBox::OnKeyDown() {
  if (CanMoveDown()) MoveFocus(kDown);
}

void MyCellBox::OnKeyLeft() {
  if (GetColumnCount() < 2) {
    PostNotice(kNoticeLeft);
    return;
  }
  if (CanMoveLeft()) MoveFocus(kLeft);
}

void MyCellBox::OnKeyRight() {
  if (GetColumnCount() < 2) {
    // An empty box posts neither Right nor Enter, as there is no cell to act on, but Left is still
    // posted.
    if (!cells_.empty()) PostNotice(kNoticeRight);
    return;
  }
  if (CanMoveRight()) MoveFocus(kRight);
}

void MyCellBox::OnKeyEnter() {
  if (!cells_.empty()) PostNotice(kNoticeEnter);
}

// Works in two stages: while any cell is marked the key only clears the marks, and the next press
// posts the cancel notice. Cancel posts it at once.
void MyCellBox::OnKeyEscape() {
  if (!HasChecked()) {
    PostNotice(kNoticeCancel);
    return;
  }
  for (auto& cell : cells_) cell->checkMark = 0;
  if (GetSafeHwnd()) Invalidate();
}

void MyCellBox::Cancel() { PostNotice(kNoticeCancel); }

void MyCellBox::ScrollUp() { MoveVertical(kUp); }

void MyCellBox::ScrollDown() { MoveVertical(kDown); }

// Left and Right run along the rows, Up and Down along the columns, and each overrun carries into
// the other axis. In 3 columns by 2 rows, Right goes from column 2, row 0 to column 0, row 1, and
// Down goes from column 0, row 1 to column 1, row 0. Repeated steps therefore pass every grid
// position before returning to the start.
bool MyCellBox::StepPosition(int direction, int& column, int& row) const {
  const int lastColumn = GetColumnCount() - 1;
  const int lastRow = GetRowCount() - 1;
  if (lastColumn < 0 || lastRow < 0) return false;
  switch (direction) {
    case kLeft:
      if (--column < 0) {
        column = lastColumn;
        if (--row < 0) row = lastRow;
      }
      break;
    case kUp:
      if (--row < 0) {
        row = lastRow;
        if (--column < 0) column = lastColumn;
      }
      break;
    case kRight:
      if (++column > lastColumn) {
        column = 0;
        if (++row > lastRow) row = 0;
      }
      break;
    default:
      if (++row > lastRow) {
        row = 0;
        if (++column > lastColumn) column = 0;
      }
      break;
  }
  return true;
}

int MyCellBox::FindCovering(int column, int row, int from, bool backwards) const {
  const int n = static_cast<int>(cells_.size());
  for (int k = 1; k <= n; ++k) {
    // Searches outwards from the neighbour of from, which itself comes last, so where cells
    // overlap the nearest in the direction of travel wins. The second + n is needed because the
    // C++ remainder can be negative: from 0 backwards with 5 cells gives -1, then 4.
    const int i = ((from + (backwards ? -k : k)) % n + n) % n;
    if (cells_[static_cast<std::size_t>(i)]->Covers(column, row)) return i;
  }
  return -1;
}

void MyCellBox::MoveFocus(int direction) {
  if (!HasCurrent() || !HasOtherFocusable()) return;
  const MyCell& cur = *cells_[current_];
  // The remembered position keeps the row or column while passing through a spanning cell. Going
  // Right along row 1 into a cell over rows 0 to 2, the next Right continues in row 1; firstRow
  // alone would lead to row 0.
  int row = navRow_ != kNone ? static_cast<int>(navRow_) : (direction == kDown ? cur.lastRow : cur.firstRow);
  int column = navColumn_ != kNone ? static_cast<int>(navColumn_) : (direction == kRight ? cur.lastColumn : cur.firstColumn);
  const int startRow = row;
  const int startColumn = column;
  const bool backwards = direction == kLeft || direction == kUp;
  int from = static_cast<int>(current_);
  // Every grid position is visited at most once before the walk is back at its start.
  while (StepPosition(direction, column, row)) {
    if (row == startRow && column == startColumn) return;
    const int found = FindCovering(column, row, from, backwards);
    if (found < 0) continue;
    from = found;
    const UINT index = static_cast<UINT>(found);
    // A step that lands on the same spanning cell, or on one that refuses the focus, just
    // continues the walk.
    if (index != current_ && SelectCell(index, false)) {
      EnsureVisible(index);
      // Has to follow SelectCell, which clears both values.
      navRow_ = static_cast<UINT>(row);
      navColumn_ = static_cast<UINT>(column);
      return;
    }
  }
}

// Moves by about one view, walking the cells by index and adding up their heights. It stops at the
// first focusable cell more than a view away, or else takes the last focusable one passed. With a
// view of 100 and cells of 30, Down from cell 0 adds 30, 60, 90, 120 and stops at cell 4.
void MyCellBox::MoveVertical(int direction) {
  if (!HasCurrent()) return;
  EnsureLayout();
  const int n = static_cast<int>(cells_.size());
  int i = static_cast<int>(current_);
  int candidate = i;
  int walked = 0;
  auto height = [this](int k) {
    const RECT& r = cells_[static_cast<std::size_t>(k)]->rect;
    return r.bottom - r.top;
  };
  if (direction == kDown) {
    while (i + 1 < n) {
      walked += height(i);
      ++i;
      if (cells_[static_cast<std::size_t>(i)]->canTakeFocus) {
        candidate = i;
        if (walked > viewHeight_) break;
      }
    }
  } else {
    while (i > 0) {
      --i;
      walked += height(i);
      if (cells_[static_cast<std::size_t>(i)]->canTakeFocus) {
        candidate = i;
        if (walked > viewHeight_) break;
      }
    }
  }
  if (candidate == static_cast<int>(current_)) return;
  SelectCell(static_cast<UINT>(candidate), false);
  // This asks for the cell at the top of the view; near the end of the content the clamp in
  // SetViewport leaves it lower.
  ScrollTo(cells_[static_cast<std::size_t>(candidate)]->rect.top);
}

// ---- geometry and scrolling ----

RECT MyCellBox::GetCellRect(UINT index) const {
  if (index >= cells_.size()) return RECT{};
  EnsureLayout();
  // A copy, so the stored rectangle stays in content coordinates. The layout has to be settled
  // before offset_ is read, because it may change the offset too.
  RECT r = cells_[index]->rect;
  r.top -= offset_;
  r.bottom -= offset_;
  return r;
}

int MyCellBox::GetCurrentTop() const { return HasCurrent() ? GetCellRect(current_).top : 0; }

int MyCellBox::GetCurrentBottom() const { return HasCurrent() ? GetCellRect(current_).bottom : 0; }

void MyCellBox::InvalidateCell(UINT index) {
  // Callers pass current_ without a check; kNone fails the range test and does nothing.
  if (index >= cells_.size() || !GetSafeHwnd()) return;
  const RECT r = GetCellRect(index);
  InvalidateRect(&r, FALSE);
}

void MyCellBox::SetViewport(int offset, int viewHeight) {
  EnsureLayout();
  // Paints what is already invalid while offset_ still matches the coordinates it was marked with.
  if (GetSafeHwnd()) UpdateWindow();
  const int oldOffset = offset_;
  const int oldView = viewHeight_;
  viewHeight_ = viewHeight;
  // The order of the limits matters for short content. With content 500 and view 200 the offset
  // ends at 300; with content 150 the inner limit is -50, and the outer max brings it back to 0.
  offset_ = std::max(0, std::min(offset, contentHeight_ - viewHeight_));
  if (offset_ != oldOffset || viewHeight_ != oldView) OnViewChanged();
}

void MyCellBox::ScrollTo(int offset) {
  const int old = offset_;
  SetViewport(offset, viewHeight_);
  // The offset is compared after clamping, so scrolling against either end causes no repaint.
  if (!GetSafeHwnd() || offset_ == old) return;
  // The content strip moves; the scroll bar is drawn again with it.
  Invalidate(FALSE);
  UpdateWindow();
}

void MyCellBox::EnsureVisible(UINT index) {
  if (index >= cells_.size()) return;
  const RECT r = GetCellRect(index);
  // Both tests use the rectangle and offset from before any scrolling, so for a cell taller than
  // the view the bottom edge wins. With view 100, offset 50 and a cell from -10 to 110, the first
  // call goes to 40 and the second to 60.
  const int before = offset_;
  if (r.top < 0) ScrollTo(offset_ + r.top);
  if (r.bottom > viewHeight_) ScrollTo(before + r.bottom - viewHeight_);
}

void MyCellBox::EnsureCurrentVisible() {
  if (!HasCurrent()) return;
  const RECT r = GetCellRect(current_);
  if (r.top >= 0 && r.bottom <= viewHeight_) return;
  // Scrolls to the cell before the current one, so that the user sees what precedes it.
  const UINT context = current_ == 0 ? 0 : current_ - 1;
  ScrollTo(cells_[context]->rect.top);
}

// For view 200, content 1000 and offset 400 the thumb has top 80 and length 40. With content 10000
// the length of 4 is raised to kMinThumb, and at offset 9800 the top is pulled back from 196 to
// 190 to stay inside. The products are formed in long long because they can exceed an int. When
// the result is false, top and length are not to be used.
bool MyCellBox::ThumbExtent(int viewHeight, int contentHeight, int offset, int& top, int& length) {
  if (contentHeight <= 0 || viewHeight <= 0) return false;
  const long long view = viewHeight;
  top = static_cast<int>(view * offset / contentHeight);
  length = std::max(kMinThumb, static_cast<int>(view * view / contentHeight));
  if (top + length > viewHeight) top = viewHeight - length;
  return length < viewHeight;
}

int MyCellBox::ScrollBarLeftEdge() const {
  if (scrollBarLeft_) return 0;
  CRect client;
  GetClientRect(&client);
  return client.right - ScrollBarWidth();
}

MyCellBox::ViewState MyCellBox::GetViewState() const {
  WINDOWPLACEMENT wp{};
  int bottom = 0;
  if (GetSafeHwnd() && GetWindowPlacement(&wp)) bottom = wp.rcNormalPosition.bottom;
  return {bottom, placement_.topLimit, placement_.rightLimit, placement_.bottomLimit};
}

// ---- notices ----

void MyCellBox::PostNotice(WPARAM kind) {
  // Without a notice window the parent gets the notice, and with neither it is dropped. As it is
  // posted and not sent, the owner handles it after this call has returned, when another cell may
  // already be current.
  HWND target = noticeWindow_;
  if (!target) {
    CWnd* parent = GetParent();
    target = parent ? parent->GetSafeHwnd() : nullptr;
  }
  if (!target) return;
  const UINT message = kind == kNoticeChanged ? kDefaultNoticeMessage : noticeMessage_;
  ::PostMessage(target, message, kind, static_cast<LPARAM>(GetSafeHwnd() ? GetDlgCtrlID() : 0));
}

// ---- drawing ----

CBrush* MyCellBox::BackgroundBrush() const {
  // The custom brush is borrowed: the box never deletes it, so it must outlive its use here.
  if (customBrush_) return customBrush_;
  return &GetTheme().cellBrushes[0][static_cast<std::size_t>(std::clamp(colourIndex_, 0, 2))];
}

COLORREF MyCellBox::DisabledTextColour() const {
  return GetTheme().InterfaceColourOf(Theme::kCellMark1 + std::clamp(colourIndex_, 0, 2));
}

BOOL MyCellBox::OnEraseBkgnd(CDC* dc) {
  FillClipBox(dc, BackgroundBrush());
  return TRUE;
}

void MyCellBox::OnPaint() {
  // Laying out can change offset_ and even call UpdateWindow through SetViewport, so it is
  // finished before the paint DC is opened.
  EnsureLayout();
  CPaintDC dc(this);
  const RECT paint = dc.m_ps.rcPaint;
  CRect client;
  GetClientRect(&client);
  if (cells_.empty()) {
    CFont* old = dc.SelectObject(&GetTheme().Font(kMainFont));
    dc.SetTextColor(DisabledTextColour());
    dc.SetBkMode(TRANSPARENT);
    RECT r{columnPositions_.empty() ? 0 : columnPositions_.front() + TextIndent(), 0, client.right, RowHeight()};
    dc.DrawText(g_TextsCommon.Empty, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
  }
  PaintCells(dc, paint);
  if (!separators_.empty()) {
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* oldPen = dc.SelectObject(&pen);
    const int half = RowHeight() / 2;
    for (const Separator& s : separators_) {
      // There is one position more than there are columns, so a separator may also stand at the
      // right edge of the last column.
      if (s.column < 0 || s.column >= static_cast<int>(columnPositions_.size())) continue;
      const int x = columnPositions_[static_cast<std::size_t>(s.column)];
      if (x < paint.left || x >= paint.right) continue;
      // A row of -1 passes this test and is handled as an open end below. lastRow + 1 is checked
      // because the line ends at the bottom of that row: positions 0, 20, 40 allow lastRow 1 but
      // not 2.
      const bool rowsKnown = s.firstRow < static_cast<int>(rowPositions_.size()) &&
                             s.lastRow + 1 < static_cast<int>(rowPositions_.size());
      if (!rowsKnown) continue;
      const int top = s.firstRow < 0 ? half : rowPositions_[static_cast<std::size_t>(s.firstRow)];
      const int bottom = s.lastRow < 0 ? client.bottom - half : rowPositions_[static_cast<std::size_t>(s.lastRow) + 1];
      dc.MoveTo(x, top);
      dc.LineTo(x, bottom);
    }
    // A pen must not be deleted while it is selected into a DC, and this one is destroyed at the
    // end of the block.
    dc.SelectObject(oldPen);
  }
  const int stripLeft = ScrollBarLeftEdge();
  if (stripLeft < paint.right && stripLeft + ScrollBarWidth() > paint.left && contentHeight_ > client.Height()) {
    DrawScrollBar(dc);
  }
}

void MyCellBox::PaintCells(CDC& dc, const RECT& paint) {
  // The first cell that can reach the paint rectangle starts at most the tallest cell above it.
  const int firstTop = paint.top + offset_ - tallestCell_;
  // With paint.top 0, offset 300 and tallest cell 40 the search starts at top 260. A cell that
  // starts higher ends above 300 and cannot be visible.
  auto it = std::lower_bound(byTop_.begin(), byTop_.end(), firstTop,
                             [this](UINT i, int top) { return cells_[i]->rect.top < top; });
  for (; it != byTop_.end(); ++it) {
    const UINT i = *it;
    const RECT r = GetCellRect(i);
    // byTop_ is sorted, so the cells that follow start below the paint rectangle as well.
    if (r.top >= paint.bottom) break;
    CRect meet;
    if (meet.IntersectRect(r, paint)) cells_[i]->Draw(dc, r, i == current_);
  }
}

void MyCellBox::DrawScrollBar(CDC& dc) {
  if (contentHeight_ <= 0) return;
  CRect client;
  GetClientRect(&client);
  const int left = ScrollBarLeftEdge();
  const RECT strip{left, 0, left + ScrollBarWidth(), client.bottom};
  int top = 0;
  int length = 0;
  if (!ThumbExtent(viewHeight_, contentHeight_, offset_, top, length)) return;
  const RECT above{strip.left, 0, strip.right, top};
  const RECT thumb{strip.left, top, strip.right, top + length};
  const RECT below{strip.left, top + length, strip.right, strip.bottom};
  // The parts beside the thumb are filled too, which wipes out the thumb at its former place.
  dc.FillRect(&above, BackgroundBrush());
  dc.FillRect(&below, BackgroundBrush());
  dc.FillRect(&thumb, &GetTheme().cellBrushes[2][static_cast<std::size_t>(std::clamp(colourIndex_, 0, 2))]);
}

// ---- window messages ----

int MyCellBox::OnCreate(LPCREATESTRUCT create) {
  offset_ = 0;
  CRect client;
  GetClientRect(&client);
  // Set before Relayout, which clamps the offset against this height.
  viewHeight_ = client.Height();
  Relayout();
  if (CWnd::OnCreate(create) == -1) return -1;
  SetFocus();
  // TWF_WANTPALM switches palm rejection off, which shortens the delay before touch input arrives.
  RegisterTouchWindow(GetSafeHwnd(), TWF_WANTPALM);
  return 0;
}

void MyCellBox::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  // With the capture the release arrives here even when the pointer has left the box. pressOffset_
  // serves both as the base for dragging and, in OnLButtonUp, to tell a click from a scroll.
  SetCapture();
  pressX_ = point.x;
  pressY_ = point.y;
  pressOffset_ = offset_;
  pressed_ = 1;
  const UINT hit = CellAt(point);
  pressOnDisabled_ = hit != kNone && !IsFocusable(hit) ? 1 : 0;
  if (hit != kNone) SelectCell(hit, false);
}

void MyCellBox::OnLButtonDblClk(UINT, CPoint point) {
  SetCapture();
  // Windows sends this in place of the second button-down, so the press position and offset are
  // still those of the first press. pressed_ stays 0, and the second press cannot drag.
  doubleClicked_ = 1;
  const UINT hit = CellAt(point);
  pressOnDisabled_ = hit != kNone && !IsFocusable(hit) ? 1 : 0;
}

UINT MyCellBox::CellAt(CPoint point) const {
  // Where cells overlap, the one added first is hit. PtInRect leaves out the right and bottom
  // edges, so a point on a shared border belongs to one neighbour only.
  for (UINT i = 0; i < cells_.size(); ++i) {
    if (CRect(GetCellRect(i)).PtInRect(point)) return i;
  }
  return kNone;
}

void MyCellBox::OnMouseMove(UINT, CPoint point) {
  if (!pressed_) return;
  if (point.y > pressY_ + kDragDeadZone) {
    // Adding the dead zone back makes the content start moving smoothly instead of jumping by 10
    // pixels. Pressed at y 50 with offset 100 and dragged to 65, it scrolls to 100 + 50 - 65 + 10
    // = 95.
    ScrollTo(pressOffset_ + pressY_ - point.y + kDragDeadZone);
  } else if (point.y < pressY_ - kDragDeadZone) {
    ScrollTo(pressOffset_ + pressY_ - point.y - kDragDeadZone);
  }
}

void MyCellBox::OnLButtonUp(UINT, CPoint) {
  ::ReleaseCapture();
  // An unchanged offset stands for a click. If a double click is needed, the first release does
  // nothing beyond the selection made on the press, and the release after OnLButtonDblClk acts.
  // Enter takes precedence over Right when both flags are set.
  if (offset_ == pressOffset_ && !pressOnDisabled_ && (doubleClicked_ || !doubleClickNeeded_)) {
    if (clickAsEnter_) {
      OnKeyEnter();
    } else if (clickAsRight_) {
      OnKeyRight();
    }
  }
  pressed_ = 0;
  pressOnDisabled_ = 0;
  doubleClicked_ = 0;
}

BOOL MyCellBox::OnMouseWheel(UINT, short delta, CPoint) {
  const int step = RowHeight() / 3;
  // Only the sign of delta counts, so each wheel message moves a third of a row, 10 pixels for a
  // row height of 30.
  ScrollTo(delta > 0 ? offset_ - step : offset_ + step);
  return TRUE;
}

void MyCellBox::OnSize(UINT, int, int cy) {
  if (cy <= 0) return;
  // The number of columns in the flow layout depends on the client width; the size layout does
  // not, and needs only the new view height.
  if (!sizeLayout_) Relayout();
  SetViewport(offset_, cy);
}

void MyCellBox::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  RunHandlers(positionHandlers_);
}

void MyCellBox::OnDestroy() {
  CWnd::OnDestroy();
  // The cells and the current index are still in place here, so a handler can read the final
  // selection.
  RunHandlers(destroyHandlers_);
}
