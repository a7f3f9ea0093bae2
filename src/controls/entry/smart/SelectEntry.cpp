#include "controls/entry/smart/SelectEntry.h"

#include <algorithm>

#include "controls/draw/GdiplusDrawing.h"
#include "controls/lists/DlgSelectValue.h"
#include "platform/ui/Dc.h"

namespace smart {

int RunChoiceList(const CString& title, const std::vector<CString>& rows, int preselected) {
  auto same = [](const CString& row) { return row; };
  DlgSelectValue<std::vector<CString>::const_iterator, decltype(same)> dialog(rows.begin(), rows.end(), same, title,
                                                                               false);
  dialog.selectedIndex = preselected < 0 ? 0 : preselected;
  if (MyDialog::DoModal(dialog) != MyDialog::kOk) return -1;
  const int chosen = dialog.selectedIndex;
  return chosen >= 0 && chosen < static_cast<int>(rows.size()) ? chosen : -1;
}

void PaintDropDownMark(CDC* dc, const CRect& content, const CString& text) {
  const int h = content.Height();
  const int x = content.left + h / 4 + dc->GetTextExtent(text).cx;
  const CRect mark(x, content.top, x + h / 2, content.bottom);
  DrawCheckMark(dc, mark);
}

void PaintLeadingCheckMark(CDC* dc, const CRect& content) {
  // A tick (a short stroke down to its foot, a long one up to the right), never the
  // symmetric V of the drop-down mark, which would read as a second list to open.
  const int h = content.Height();
  const int left = content.left + h / 8, w = h / 2, mid = (content.top + content.bottom) / 2;
  const float width = std::max(1.5f, static_cast<float>(h) / 16.0f);
  const POINT start{left, mid};
  const POINT foot{left + w * 3 / 8, mid + w * 3 / 8};
  const POINT end{left + w, mid - w / 2};
  const COLORREF ink = dc->GetTextColor();
  DrawLineGdiplus(dc, ink, 255, width, start, foot);
  DrawLineGdiplus(dc, ink, 255, width, foot, end);
}

}  // namespace smart
