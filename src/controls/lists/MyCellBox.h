#pragma once
// The instrument's grid control, on which every list, menu and settings list stands: cells on
// columns and rows, one current cell moved by the arrows (wrapping, skipping cells that cannot
// take the focus), selection by touch, vertical scrolling by dragging and the wheel with a thin
// scroll bar, and notices posted to an owner. Everything is drawn by the box itself.
//
// Notices (posted as the notice message, wParam the kind, lParam the control id): 1 Enter or
// a completed click, 2 cancel, 3 Left and 4 Right in a one-column grid, 8 current cell changed
// (always as 0x8005).

#include <functional>
#include <memory>
#include <vector>

#include "controls/keys/Ftion.h"
#include "controls/lists/MyCell.h"
#include "platform/ui/Wnd.h"

class CBrush;

class MyCellBox : public CWnd {
 public:
  using Handler = std::function<void(const MyCellBox&)>;

  static constexpr UINT kDefaultNoticeMessage = 0x8005;
  static constexpr UINT kAltNoticeMessage = 0x8006;
  static constexpr UINT kNone = static_cast<UINT>(-1);
  enum Notice : WPARAM { kNoticeEnter = 1, kNoticeCancel = 2, kNoticeLeft = 3, kNoticeRight = 4, kNoticeChanged = 8 };
  enum Direction { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };

  // A separator line at the left edge of a column; -1 rows are open ends.
  struct Separator {
    int column;
    int firstRow;
    int lastRow;
  };
  // Where a list may place its window (see MyListBox::UpdateScroll).
  struct Placement {
    int leftLimit = 0, rightLimit = 0, topLimit = 0, bottomLimit = 0;
    int preferredLeft = 0, rightAnchor = 0, preferredTop = 0, bottomAnchor = 0;
  };
  struct ViewState {
    int windowBottom, topLimit, rightLimit, bottomLimit;
  };

  MyCellBox();
  ~MyCellBox() override;

  // The window handlers of CWnd stay reachable beside the soft-key operations below.
  using CWnd::OnKeyDown;
  using CWnd::OnKeyUp;

  // Soft-key operations (a subclass may override them).
  virtual void OnKeyUp();
  virtual void OnKeyDown();
  virtual void OnKeyLeft();
  virtual void OnKeyRight();
  virtual void OnKeyEnter();
  virtual void OnKeyEscape();
  virtual void Cancel();
  virtual void ScrollUp();
  virtual void ScrollDown();

  // Building the grid.
  void SetInsertPos(int column, int row);
  void AddCell(MyCell* cell, int columns = 1, int rows = 1);
  void AddSeparator(int column, int firstRow, int lastRow);
  void RemoveAllCells();
  void Relayout();
  void SetColourIndex(int index) { colourIndex_ = index; }
  int GetColourIndex() const { return colourIndex_; }
  void SetCustomBrush(CBrush* brush) { customBrush_ = brush; }
  void AddHandler(Handler handler) { destroyHandlers_.push_back(std::move(handler)); }
  void AddHandler2(Handler handler) { positionHandlers_.push_back(std::move(handler)); }
  void AddHandler3(Handler handler) { currentHandlers_.push_back(std::move(handler)); }

  // Cells.
  UINT GetCellCount() const { return static_cast<UINT>(cells_.size()); }
  MyCell* GetCell(UINT index) const {
    if (index >= cells_.size()) return nullptr;
    EnsureLayout();
    return cells_[index].get();
  }
  const std::vector<Separator>& GetSeparators() const { return separators_; }

  // The current cell.
  bool SelectCell(UINT index, bool scroll);
  void SelectCellClamped(UINT index);
  void ClearCurrent();
  UINT GetCurIndex() const { return current_; }
  bool HasCurrent() const { return current_ < cells_.size(); }
  UINT GetCurItemId() const { return GetItemId(current_); }
  UINT GetItemId(UINT index) const;
  CString GetCurItemText() const;
  void SetCheckOnSelect(bool on) { checkOnSelect_ = on ? 1 : 0; }
  bool IsCheckOnSelect() const { return checkOnSelect_ != 0; }
  bool ToggleMarkMode();
  void ToggleMarkModeKey() { ToggleMarkMode(); }
  bool IsMarkMode() const { return markMode_ != 0; }
  bool HasChecked() const;
  bool CanMoveUp() const;
  bool CanMoveDown() const;
  bool CanMoveLeft() const;
  bool CanMoveRight() const;
  bool HasOtherFocusable() const;

  // Geometry and scrolling.
  // Rows added to a window in the size layout are laid out once, when something first needs
  // their places (a paint, a rectangle, a cell, the content height), not once per row.
  void EnsureLayout() const;
  RECT GetCellRect(UINT index) const;
  int GetCurrentTop() const;
  int GetCurrentBottom() const;
  void InvalidateCell(UINT index);
  void ScrollTo(int offset);
  void EnsureVisible(UINT index);
  void EnsureCurrentVisible();
  void SetViewport(int offset, int viewHeight);
  int GetScrollOffset() const { return offset_; }
  int GetContentHeight() const {
    EnsureLayout();
    return contentHeight_;
  }
  int GetViewHeight() const { return viewHeight_; }
  void MoveFocus(int direction);
  void MoveVertical(int direction);
  // The scroll-bar thumb for the view, content and offset: false when none is drawn.
  static bool ThumbExtent(int viewHeight, int contentHeight, int offset, int& top, int& length);

  const std::vector<int>& GetColumnPositions() const {
    EnsureLayout();
    return columnPositions_;
  }
  const std::vector<int>& GetRowPositions() const {
    EnsureLayout();
    return rowPositions_;
  }
  int GetColumnCount() const;
  int GetRowCount() const;

  // Notices.
  void SetNoticeMessage(UINT message) { noticeMessage_ = message; }
  UINT GetNoticeMessage() const { return noticeMessage_; }
  void SetNoticeWindow(CWnd* wnd) { noticeWindow_ = wnd ? wnd->GetSafeHwnd() : nullptr; }

  // Behaviour flags.
  void SetDoubleClickNeeded(bool on) { doubleClickNeeded_ = on ? 1 : 0; }
  void SetClickActsAsEnter(bool on) { clickAsEnter_ = on ? 1 : 0; }
  void SetClickActsAsRight(bool on) { clickAsRight_ = on ? 1 : 0; }
  void SetScrollBarLeft(bool on) { scrollBarLeft_ = on ? 1 : 0; }
  bool IsScrollBarLeft() const { return scrollBarLeft_ != 0; }
  void SetSizeLayout(bool on) { sizeLayout_ = on ? 1 : 0; }
  void SetWrapNavigation(bool on) { wrap_ = on ? 1 : 0; }
  void SetDefaultColumnWidth(int width) { defaultColumnWidth_ = width; }
  // Limits the width of a column in the size layout (-1: no limit on that side).
  void AddSizeRule(int index, int minimum, int maximum);
  int GetDefaultColumnWidth() const { return defaultColumnWidth_; }
  void SetDefaultRowHeight(int height) { defaultRowHeight_ = height; }

  Placement& GetPlacement() { return placement_; }
  ViewState GetViewState() const;

  // The soft-key callbacks bound to this box.
  FtionVoid<MyCellBox> ftMarkMode;
  FtionVoid<MyCellBox> ftUp;
  FtionVoid<MyCellBox> ftDown;
  FtionVoid<MyCellBox> ftLeft;
  FtionVoid<MyCellBox> ftRight;
  FtionVoid<MyCellBox> ftEnter;
  FtionVoid<MyCellBox> ftEscape;
  FtionVoid<MyCellBox> ftCancel;
  FtionVoid<MyCellBox> ftScrollUp;
  FtionVoid<MyCellBox> ftScrollDown;

  // The grid metrics of the appearance set.
  static int MarkerWidth();
  static int TextIndent();
  static int Gap();
  static int RowHeight();
  static int ScrollBarWidth();

 protected:
  // Runs first in every relayout.
  virtual void UpdateLayout() {}
  // After the scroll offset or the view height changed.
  virtual void OnViewChanged() {}

  void PostNotice(WPARAM kind);
  CBrush* BackgroundBrush() const;
  COLORREF DisabledTextColour() const;
  void DrawScrollBar(CDC& dc);
  int ScrollBarLeftEdge() const;

  int OnCreate(LPCREATESTRUCT create) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnDestroy() override;

  std::vector<std::unique_ptr<MyCell>> cells_;
  Placement placement_;

 private:
  void SetCurrent(UINT index);
  void RunHandlers(const std::vector<Handler>& handlers) const;
  void LayoutBySize();
  void ApplySizeRules();
  void LayoutByFlow();
  bool StepPosition(int direction, int& column, int& row) const;
  int FindCovering(int column, int row, int from, bool backwards) const;
  bool IsFocusable(UINT index) const;
  void IndexByTop();
  void PaintCells(CDC& dc, const RECT& paint);
  // The cell under the point (client coordinates); kNone when none.
  UINT CellAt(CPoint point) const;

  UINT current_ = 0;
  BYTE pressed_ = 0;
  BYTE doubleClicked_ = 0;
  // The press landed on a cell that cannot be chosen: its release takes nothing.
  BYTE pressOnDisabled_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
  int pressOffset_ = 0;
  int contentHeight_ = 0;
  int viewHeight_ = 0;
  int offset_ = 0;
  BYTE checkOnSelect_ = 0;
  BYTE markMode_ = 0;
  std::vector<Separator> separators_;
  std::vector<int> columnWidths_;
  struct SizeRule {
    int index, minimum, maximum;
  };
  std::vector<SizeRule> sizeRules_;
  std::vector<int> rowHeights_;
  std::vector<int> columnPositions_;
  std::vector<int> rowPositions_;
  bool layoutPending_ = false;
  // Cell indexes by the top of their rectangle, and the tallest cell: a paint draws only the
  // cells that meet its rectangle.
  std::vector<UINT> byTop_;
  int tallestCell_ = 0;
  UINT navRow_ = kNone;
  UINT navColumn_ = kNone;
  int insertColumn_ = 0;
  int insertRow_ = 0;
  UINT noticeMessage_ = kDefaultNoticeMessage;
  HWND noticeWindow_ = nullptr;
  BYTE doubleClickNeeded_ = 1;
  BYTE clickAsEnter_ = 1;
  BYTE clickAsRight_ = 0;
  BYTE scrollBarLeft_ = 1;
  BYTE sizeLayout_ = 1;
  BYTE wrap_ = 1;
  int colourIndex_ = 0;
  CBrush* customBrush_ = nullptr;
  std::vector<Handler> positionHandlers_;
  std::vector<Handler> currentHandlers_;
  std::vector<Handler> destroyHandlers_;
  int defaultColumnWidth_ = 0;
  int defaultRowHeight_ = 0;
};
