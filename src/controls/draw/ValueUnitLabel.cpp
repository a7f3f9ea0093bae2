/*
 * Draws a caption, a value and a unit around one shared right edge, so the unit stays in place
 * while the value changes within the sample's width. Caption and sample are measured when set;
 * Draw measures just the value.
 */
#include "controls/draw/ValueUnitLabel.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

ValueUnitLabel::ValueUnitLabel() : captionFont_(&GetTheme().Font(5)), valueFont_(&GetTheme().Font(5)) {}

void ValueUnitLabel::SetCaption(const CString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  captionWidth_ = GetTextSizeInFont(captionFont_, caption_).cx;
}

void ValueUnitLabel::SetValueWidthSample(const CString& sample) {
  valueWidth_ = GetTextSizeInFont(valueFont_, sample).cx;
}

void ValueUnitLabel::Draw(CDC* dc, int x, int y, const CString& value) {
  if (!dc) return;
  const UINT oldAlign = dc->SetTextAlign(TA_BOTTOM);
  dc->SelectObject(captionFont_);
  dc->TextOut(x, y, caption_);
  dc->SelectObject(valueFont_);
  // With x = 10, caption 40 and column 30, a value of 25 ends at 80; one of 35 widens the column
  // and ends at 85.
  const int right = x + captionWidth_ + std::max(valueWidth_, static_cast<int>(dc->GetTextExtent(value).cx));
  dc->SetTextAlign(TA_BOTTOM | TA_RIGHT);
  dc->TextOut(right, y, value);
  dc->SetTextAlign(TA_BOTTOM | TA_LEFT);
  dc->TextOut(right, y, unit_);
  dc->SetTextAlign(oldAlign);
}
