#pragma once
// Three text tiles side by side: a label, a value and a unit, as a result window shows
// one measured value.

#include "graphs/tiles/CGraphDisplay.h"

class CDC;

class CGraphDisplayTriple {
 public:
  CGraphDisplayTriple() = default;
  ~CGraphDisplayTriple() = default;
  CGraphDisplayTriple(const CGraphDisplayTriple&) = delete;
  CGraphDisplayTriple& operator=(const CGraphDisplayTriple&) = delete;

  // The three tiles as children of the parent, unplaced and unframed; the value takes the
  // largest font it fits, label and value lean right, the unit left after a blank.
  bool Create(CWnd* parent, const CString& label, const CString& unit);
  // Label from x1 to x2, value to x3, unit to x4; moved without repainting.
  void Place(int x1, int x2, int x3, int x4, int top, int bottom);
  void SetValueText(const CString& text);
  void SetValueTextIfChanged(const CString& text);
  void SetTextColour(COLORREF colour);
  void SetFont(CFont* font);
  CSize MeasureLabel(CDC* dc);
  CSize MeasureUnit(CDC* dc);
  // The size of n digits "0" and a ".", for sizing the value tile.
  static CSize FitTexts(CDC* dc, int n);

  CGraphDisplay& Label() { return label_; }
  CGraphDisplay& Value() { return value_; }
  CGraphDisplay& Unit() { return unit_; }

 private:
  static CSize Measure(CDC* dc, CGraphDisplay& tile);

  CGraphDisplay label_;
  CGraphDisplay value_;
  CGraphDisplay unit_;
};
