/*
 * Sizes, places and draws a row of text items that share one font index. Painting first sets the
 * value's text and sample, then lowers the index until the row fits, then places the items from
 * the sizes measured on the way, and last draws them. The index outlives the paint, so the next
 * search starts where this one ended. The order matters: placing relies on the widths, heights and
 * fonts that fitting has stored.
 */
#include "controls/tiles/DisplayValue.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"
#include "texts/ValueFormatters.h"

// Stops at the first item that breaks a limit, so the items after it keep the font and size of an
// earlier pass.
bool DisplayValue::FitsAt(CDC* dc, int index) {
  const int maxHeight = inner_.Height() - kMargin;
  const int maxWidth = inner_.Width() - kMargin;
  int width = 0;
  for (DisplayTextItem& item : items_) {
    item.font = GetThemeObjectClamped(NormalFontTable(), index + item.fontStep);
    // Taken before measuredFont is renewed below, because both the text and the sample must be
    // measured again after a change of font.
    const bool sameFont = item.measuredFont == item.font && item.font != nullptr;
    if (!sameFont || item.measuredText != item.text) {
      dc->SelectObject(item.font);
      item.textSize = GetTextSizeInDC(dc, item.text);
      item.measuredText = item.text;
    }
    if (!sameFont || item.measuredSample != item.sample) {
      dc->SelectObject(item.font);
      item.sampleSize = GetTextSizeInDC(dc, item.sample);
      item.measuredSample = item.sample;
    }
    item.measuredFont = item.font;
    // The sample reserves room: a short value takes the width of its sample, so the row does not
    // shift as digits come and go.
    item.width = std::max(item.textSize.cx, item.sampleSize.cx);
    item.height = std::max(item.textSize.cy, item.sampleSize.cy);
    width += item.width;
    if (item.height > maxHeight || width > maxWidth) return false;
  }
  return true;
}

bool DisplayValue::Fits(CDC* dc) {
  if (dc == nullptr) return false;
  CFont* previous = dc->GetCurrentFont();
  const bool fits = FitsAt(dc, fontIndex_ < 0 ? kLargestFont : fontIndex_);
  dc->SelectObject(previous);
  return fits;
}

void DisplayValue::FitFont(CDC* dc) {
  if (dc == nullptr) return;
  CFont* previous = dc->GetCurrentFont();
  // -1 stands both for not yet fitted and for nothing fits, so after a failed search the next call
  // begins at 29 again.
  int index = fontIndex_ < 0 ? kLargestFont : fontIndex_;
  while (index >= 0 && !FitsAt(dc, index)) --index;
  fontIndex_ = index;
  dc->SelectObject(previous);
}

void DisplayValue::PlaceItems(CDC* dc) {
  const int middle = (inner_.top + inner_.bottom) / 2;
  int x = inner_.left;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    DisplayTextItem& item = items_[i];
    int centre = middle;
    if (item.baseline && i > 0) {
      const DisplayTextItem& before = items_[i - 1];
      dc->SelectObject(before.font);
      TEXTMETRIC metric{};
      dc->GetTextMetrics(&metric);
      // Centres the item on the baseline of the one before, which must already be placed: with a
      // bottom of 80 and a descent of 8, a 20-pixel item spans 62 to 82.
      centre = before.rect.bottom - metric.tmDescent;
    }
    item.rect = CRect(x, centre - item.height / 2, x + item.width, centre - item.height / 2 + item.height);
    x += item.width;
  }
  // Half of the room left over; a row that is too wide gets a negative shift and overhangs both
  // sides.
  const int shift = (inner_.right - x) / 2;
  for (DisplayTextItem& item : items_) item.rect.OffsetRect(shift, 0);
}

void PaintDisplayValue(DisplayValue& tile, CDC* dc, double value) {
  if (dc == nullptr) return;
  tile.PaintFrame(dc);
  tile.ClipToInner(dc);
  DisplayTextItem& item = tile.Item(DisplayValue::kValueItem);
  item.text = FormatValueDefault(value);
  item.sample = L"-888.88";
  item.fontStep = 0;
  item.baseline = false;
  item.format = DT_VCENTER | DT_RIGHT;
  CFont* previousFont = dc->GetCurrentFont();
  tile.FitFont(dc);
  tile.PlaceItems(dc);
  const COLORREF previousColour = dc->SetTextColor(tile.GetTextColour());
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < DisplayValue::kItemCount; ++i) {
    DisplayTextItem& each = tile.Item(i);
    if (each.text.IsEmpty() || each.font == nullptr) continue;
    dc->SelectObject(each.font);
    CRect rect = each.rect;
    dc->DrawText(each.text, &rect, each.format | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousColour);
  dc->SelectObject(previousFont);
  Display::RemoveClip(dc);
}
