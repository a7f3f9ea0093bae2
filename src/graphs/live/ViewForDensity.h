#pragma once
// The mouse router and cursor of the density graph: the cursor is a class of one of the
// two panes, and an empty pane never holds it.

#include "graphs/base/View.h"

class WindowForDensity;

class ViewForDensity : public View {
 public:
  ViewForDensity(WindowForDensity* positive, WindowForDensity* negative);

  bool OnClick(POINT point) override;
  // The pane list: the negative pane first when it has classes, then the positive one.
  void RebuildPanes();
  // Keeps the cursor on a class of a pane that has classes.
  void ClampCursor();

  int GetCursorClass() const { return cursor_; }
  void SetCursorClass(int k) { cursor_ = k; }
  WindowForDensity* GetCurrentPane() const { return current_; }
  void SetCurrentPane(WindowForDensity* pane) { current_ = pane; }
  WindowForDensity* GetPositivePane() const { return positive_; }
  WindowForDensity* GetNegativePane() const { return negative_; }

 private:
  WindowForDensity* positive_;
  WindowForDensity* negative_;
  int cursor_ = 0;
  WindowForDensity* current_;
};
