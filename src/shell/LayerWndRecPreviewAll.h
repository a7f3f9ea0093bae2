#pragma once
// The recorder page's view of a stored record for picking a part of it: one row per
// channel with its minimum and maximum envelope (layer 0), a selection bracket over all rows
// with the selection's start time and length in a header (layer 1). The arrow keys move or
// resize the selection (cursor mode), zoom in time along a history or in value (zoom mode),
// or pan (move mode); a press moves the nearer end of the selection.
//
// Positions are 64-bit sample numbers of the record. Invariant (ClampPositions): record
// first <= visible low <= selection start, selection start + minimum length - 1 <= selection
// end <= visible high <= record last.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "controls/keys/Ftion.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/base/WinTime.h"
#include "shell/LayerWnd.h"

class RecordPlayer;

// Moves the range (start, end) inside [low, high] keeping its length where it fits, else
// cuts it to the limits.
void ClampRange64(std::int64_t& start, std::int64_t& end, std::int64_t low, std::int64_t high);

class LayerWndRecPreviewAll : public LayerWnd {
 public:
  static constexpr UINT_PTR kRedrawTimer = 1;
  static constexpr UINT kRedrawMs = 100;
  enum ViewMode { kCursorMode = 0, kZoomMode = 1, kMoveMode = 2 };

  LayerWndRecPreviewAll();
  ~LayerWndRecPreviewAll() override;

  bool Create(RecordPlayer* player, CWnd* parent, const RECT& rect, UINT id);
  BOOL DestroyWindow() override;

  // ---- Keys by view mode (repeat: the soft-key bar's repeat count) ----
  void OnKeyLeft(int repeat);
  void OnKeyRight(int repeat);
  void OnKeyUp(int repeat);
  void OnKeyDown(int repeat);
  void NextViewMode();
  void SetCursorMode() { viewMode_ = kCursorMode; }
  void SetZoomMode() { viewMode_ = kZoomMode; }
  void SetMoveMode() { viewMode_ = kMoveMode; }
  int GetViewMode() const { return viewMode_; }
  bool HasActionInMode(int mode) const;

  bool CanMoveSelectionLeft() const { return selStart_ > visLow_; }
  bool CanMoveSelectionRight() const { return selStart_ + minLength_ < visHigh_; }
  bool CanShrinkSelection() const { return selStart_ + minLength_ < selEnd_; }
  bool CanGrowSelection() const { return selEnd_ < visHigh_; }
  bool CanZoomIn() const { return selStart_ > visLow_ || selEnd_ < visHigh_; }
  bool CanZoomOut() const { return visLow_ > recFirst_ || visHigh_ < recLast_; }
  bool CanPanLeft() const { return visLow_ > recFirst_; }
  bool CanPanRight() const { return visHigh_ < recLast_; }
  bool CanZoomYIn() const;
  bool CanZoomYOut() const;
  bool CanPanYUp() const;
  bool CanPanYDown() const;

  bool IsPartialSelection() const { return selStart_ > recFirst_ || selEnd_ < recLast_; }
  bool GetTimes(std::int64_t& start, std::int64_t& end) const;
  void Refresh();
  // The function buttons of the classic styles.
  void SetButtons();
  void ResetSelection();

  // ---- State for the page and the tests ----
  std::int64_t GetSelectionStart() const { return selStart_; }
  std::int64_t GetSelectionEnd() const { return selEnd_; }
  std::int64_t GetVisibleLow() const { return visLow_; }
  std::int64_t GetVisibleHigh() const { return visHigh_; }
  std::int64_t GetRecordLast() const { return recLast_; }
  std::int64_t GetMinimumLength() const { return minLength_; }
  std::size_t GetHistorySize() const { return history_.size(); }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  SignalWindowProporcional& GetRow(int i) { return *rows_[static_cast<std::size_t>(i)]; }
  bool IsComputing() const { return computing_; }
  // The sample under a point of a row's plot; -1 outside every row.
  std::int64_t PositionAt(POINT point) const;
  // The step of the cursor keys at a repeat count.
  std::int64_t KeyStep(int repeat) const;

  // The callbacks for keys, in this order: zoom in, zoom out, selection left, right, shrink,
  // grow, value zoom in, value zoom out, value pan up, down, pan left, pan right.
  FtionVoid<LayerWndRecPreviewAll> ftZoomIn, ftZoomOut, ftSelectionLeft, ftSelectionRight, ftShrink, ftGrow,
      ftValueZoomIn, ftValueZoomOut, ftValuePanUp, ftValuePanDown, ftPanLeft, ftPanRight;

 protected:
  void OnLayout() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  void ZoomIn();
  void ZoomOut();
  void PanLeft();
  void PanRight();
  void MoveSelectionLeft(int repeat);
  void MoveSelectionRight(int repeat);
  void ShrinkSelection(int repeat);
  void GrowSelection(int repeat);
  void ValueZoom(bool in);
  void ValuePan(bool up);
  void OnKeyDownZoom();
  void OnKeyUpZoom();
  void OnKeyUpPan();
  void OnKeyDownPan();
  void ComputeVisible();
  void ClampPositions();
  void ApplyPosition(std::int64_t position);
  // Redraws the named layers (both or the top one) and invalidates.
  void Changed(bool both);
  void DrawBackground();
  void DrawOverlay();
  void DrawRow(int i, int n);
  void SetTimerOn(bool on);

  template <void (LayerWndRecPreviewAll::*Op)(int)>
  void ByKey();
  template <void (LayerWndRecPreviewAll::*Op)()>
  void Then();

  RecordPlayer* player_ = nullptr;
  FILETIME startTime_{};
  std::vector<std::unique_ptr<SignalWindowProporcional>> rows_;
  std::vector<CString> titles_;
  std::vector<COLORREF> colours_;
  RECT headerRect_{};
  int headerBottom_ = 0;
  bool dragStart_ = false;
  bool computing_ = false;
  bool timerOn_ = false;
  int viewMode_ = kCursorMode;
  std::int64_t minLength_ = 1;
  std::int64_t selStart_ = 0;
  std::int64_t selEnd_ = 0;
  std::int64_t visLow_ = 0;
  std::int64_t visHigh_ = 0;
  std::int64_t recFirst_ = 0;
  std::int64_t recLast_ = 0;
  std::deque<std::pair<std::int64_t, std::int64_t>> history_;
};
