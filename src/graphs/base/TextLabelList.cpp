/*
 * Sizes, places and draws a column of labels; Resize also drops the old rectangles, so
 * LayoutColumn has to run again before Draw.
 */
#include "graphs/base/TextLabelList.h"

#include "platform/ui/Dc.h"

void TextLabelList::Resize(int n) { labels_.assign(static_cast<std::size_t>(n < 0 ? 0 : n), Label()); }

void TextLabelList::ClearTexts() {
  for (Label& label : labels_) label.text.Empty();
}

void TextLabelList::LayoutColumn(const RECT& rect, int rowHeight) {
  const int n = static_cast<int>(labels_.size());
  if (n == 0) return;
  // Three rows of 20 in a rectangle from 0 to 100 start at 50 - 30 = 20.
  const int y = (rect.top + rect.bottom) / 2 - rowHeight * n / 2;
  for (int i = 0; i < n; ++i) {
    labels_[static_cast<std::size_t>(i)].rect = RECT{rect.left, y + i * rowHeight, rect.right, y + (i + 1) * rowHeight};
  }
}

void TextLabelList::Draw(CDC* dc) const {
  for (const Label& label : labels_) {
    RECT r = label.rect;
    dc->DrawText(label.text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}
