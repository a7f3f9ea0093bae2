#pragma once
// A caption, a value and a unit on one baseline: the value right-aligned in a column at
// least as wide as a sample text, the unit just after it.

#include "platform/base/CString.h"

class CDC;
class CFont;

class ValueUnitLabel {
 public:
  // Both fonts: the theme's F6.
  ValueUnitLabel();

  // A new caption is stored and measured in the caption font.
  void SetCaption(const CString& caption);
  void SetUnitTextRaw(const CString& unit) { unit_ = unit; }
  // The value column's least width: the sample's width in the value font.
  void SetValueWidthSample(const CString& sample);
  // y is the baseline of the three texts; the value font stays selected.
  void Draw(CDC* dc, int x, int y, const CString& value);

  int CaptionWidth() const { return captionWidth_; }
  int ValueWidth() const { return valueWidth_; }

 private:
  CString caption_;
  CString unit_;
  int captionWidth_ = 0;
  int valueWidth_ = 0;
  CFont* captionFont_ = nullptr;
  CFont* valueFont_ = nullptr;
};
