#pragma once
// One tick label of an axis: its text, where the text starts (left edge on a horizontal
// axis, top edge on a vertical one), the pixel of its tick and whether it is drawn with
// emphasis (the value 0, revolution marks).

#include "platform/base/CString.h"

struct AxeLabel {
  CString text;
  int pos = 0;
  int pixel = 0;
  bool emphasis = false;
};
