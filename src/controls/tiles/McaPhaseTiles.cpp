/*
 * Fills the items around the value of the inherited row; item 3 is left to PaintDisplayValue,
 * which sets its text at each paint.
 */
#include "controls/tiles/McaPhaseTiles.h"

#include "platform/ui/Dc.h"

void McaPhaseTiles::SetTexts(const CString& label, const CString& index) {
  DisplayTextItem& name = Item(0);
  name.text = label;
  name.format = DT_CENTER | DT_SINGLELINE;
  DisplayTextItem& subscript = Item(1);
  subscript.text = index;
  subscript.fontStep = kIndexFontStep;
  subscript.baseline = true;
  Item(2).text = L" = ";
}

void McaPhaseTiles::SetUnit(const CString& unit) {
  Item(4).text = L" ";
  Item(5).text = unit;
}
