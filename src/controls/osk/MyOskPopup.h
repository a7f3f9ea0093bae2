#pragma once
// The alternatives of a held character key: up to nine cells around the key (the key's own
// place first, then above, above right, right, below right, below, below left, left, above
// left). It holds the capture; releasing on a cell types that character.

#include <vector>

#include "platform/ui/Wnd.h"

class MyOsk2;

class MyOskPopup : public CWnd {
 public:
  struct Cell {
    wchar_t ch = 0;
    RECT rect{};
  };
  static constexpr int kGap = 10;
  static constexpr int kMaxCells = 9;

  // keyRect in the keyboard's client coordinates.
  MyOskPopup(MyOsk2& keyboard, const RECT& keyRect, const CString& symbols);
  ~MyOskPopup() override;
  BOOL CreatePopup(CWnd* parent);

  const std::vector<Cell>& Cells() const { return cells_; }
  int SelectedCell() const { return selected_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  MyOsk2& keyboard_;
  std::vector<Cell> cells_;
  int selected_ = -1;
  RECT screenRect_{};
};
