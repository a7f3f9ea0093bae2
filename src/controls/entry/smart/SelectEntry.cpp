#include "controls/entry/smart/SelectEntry.h"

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
  const int h = content.Height();
  const CRect mark(content.left + h / 8, content.top, content.left + h / 8 + h / 2, content.bottom);
  DrawCheckMark(dc, mark);
}

}  // namespace smart
