#pragma once
// A row of a measurement window: a label, a value that can be typed in, and a unit in
// brackets ("Speed:", "1480", "[rpm]"). Rows of one Display3Group share their column widths;
// a text that no longer fits has the group lay its rows out again.

#include "controls/MyStaticDisplay.h"
#include "controls/entry/MyDisplay.h"
#include "platform/base/CString.h"

class Display3Group;

class Display3 {
 public:
  // The edit's own inner margins around the value text.
  static constexpr int kValueMargin = 4;
  static constexpr int kWideDigits = 6;

  Display3();
  virtual ~Display3();
  Display3(const Display3&) = delete;
  Display3& operator=(const Display3&) = delete;

  void Create(Display3Group* group, CWnd* parent, CFont* valueFont, CFont* labelFont, COLORREF textColour,
              CBrush* valueFocusBrush, CBrush* backgroundBrush, const CString& labelText);

  // The row ends at bottom (starts at top); returns its other edge.
  int Place(int left, int right, int bottom, int height);
  int PlaceFromTop(int left, int right, int top, int height);
  int GetLeft() const { return row_.left; }
  int GetRight() const { return row_.right; }
  int GetTop() const { return row_.top; }
  int GetBottom() const { return row_.bottom; }

  void Enable(bool enable);
  void Show(int showCommand);
  void Clear();
  void SetLabel(const CString& text);
  void SetValue(const CString& text);
  // "[unit]", nothing for an empty unit.
  void SetUnit(const CString& text);
  void SetTexts(const CString& label, const CString& value, const CString& unit);
  void SetColours(COLORREF textColour, CBrush* brush);
  void SetWideValue(bool wide) { wideValue_ = wide; }
  // A number the owner gives the row (what the typed value stands for, say).
  void SetTag(int tag) { tag_ = tag; }
  int GetTag() const { return tag_; }

  // With trim, trailing colons go.
  CString GetLabelText(bool trim) const;
  CString GetLineText(bool trim) const;

  // ---- For the group's layout ----
  int ValueWidth();
  int LabelTextWidth();
  int UnitTextWidth();
  MyStaticDisplay& Label() { return label_; }
  MyDisplay& Value() { return value_; }
  MyStaticDisplay& Unit() { return unit_; }

 private:
  // The row's group and the groups after it.
  void Relayout();

  MyStaticDisplay label_;
  MyDisplay value_;
  MyStaticDisplay unit_;
  Display3Group* group_ = nullptr;
  CRect row_;
  bool wideValue_ = true;
  int tag_ = 0;
};
