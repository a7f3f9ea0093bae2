#pragma once
// An icon tile with two texts beside the icon: one line at the top and a block below it
// (the machine condition of the fault-source graph).

#include "controls/tiles/DisplayIcon.h"
#include "platform/base/CString.h"

class DisplayIconCondition : public DisplayIcon {
 public:
  void Layout(const RECT& rect) override;
  const CRect& GetFirstTextRect() const { return firstText_; }
  const CRect& GetSecondTextRect() const { return secondText_; }

 private:
  CRect firstText_;
  CRect secondText_;
};

// Frame, icon, the first text in the top line and the second below it (ladder font 2,
// shrunk to fit).
void PaintDisplayIconTexts(DisplayIconCondition& tile, CDC* dc, const CString& text1, const CString& text2);
