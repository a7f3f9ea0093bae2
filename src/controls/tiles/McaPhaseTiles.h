#pragma once
// The motor-current graph's value tile of one phase: a label with its index as a subscript,
// " = ", the value and the unit, in the phase's colour.

#include "controls/tiles/DisplayValue.h"

class McaPhaseTiles : public DisplayValue {
 public:
  // The subscript is this many ladder fonts smaller than the label.
  static constexpr int kIndexFontStep = -6;

  // Item 0 the label (centred), item 1 the index on the label's baseline, item 2 " = ".
  void SetTexts(const CString& label, const CString& index);
  // Item 4 a blank, item 5 the unit.
  void SetUnit(const CString& unit);
  void SetColour(COLORREF colour) { SetTextColour(colour); }
};
