/*
 * Joins three text tiles into one display of a measured value. Create must succeed before the
 * tiles are placed or given values, as it makes their windows and sets their formats. Afterwards
 * only the value text changes, while label and unit keep the texts given to Create. Colour and
 * font changes are just stored in the tiles and show at their next drawing.
 */
#include "graphs/tiles/CGraphDisplayTriple.h"

#include "platform/ui/Dc.h"

namespace {

constexpr UINT kRightLine = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;  // 0x26
constexpr UINT kLeftLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE;    // 0x24

}  // namespace

bool CGraphDisplayTriple::Create(CWnd* parent, const CString& label, const CString& unit) {
  const RECT none{0, 0, 0, 0};
  for (CGraphDisplay* tile : {&label_, &value_, &unit_}) {
    // A failure returns at once and leaves the tiles before it created.
    if (!tile->Create(parent, none, 0)) return false;
    tile->framed = false;
  }
  value_.fitFont = true;
  label_.format = kRightLine;
  value_.format = kRightLine;
  unit_.format = kLeftLine;
  label_.SetRawText(label);
  unit_.SetRawText(L" " + unit);
  return true;
}

void CGraphDisplayTriple::Place(int x1, int x2, int x3, int x4, int top, int bottom) {
  label_.MoveWindow(x1, top, x2 - x1, bottom - top, FALSE);
  value_.MoveWindow(x2, top, x3 - x2, bottom - top, FALSE);
  unit_.MoveWindow(x3, top, x4 - x3, bottom - top, FALSE);
}

void CGraphDisplayTriple::SetValueText(const CString& text) {
  // Label and unit are redrawn with unchanged texts, so a new colour or font reaches all three
  // tiles. SetValueTextIfChanged touches the value tile alone.
  label_.Refresh();
  value_.SetText(text);
  unit_.Refresh();
}

void CGraphDisplayTriple::SetValueTextIfChanged(const CString& text) { value_.SetTextIfChanged(text); }

void CGraphDisplayTriple::SetTextColour(COLORREF colour) {
  for (CGraphDisplay* tile : {&label_, &value_, &unit_}) tile->textColour = colour;
}

void CGraphDisplayTriple::SetFont(CFont* font) {
  for (CGraphDisplay* tile : {&label_, &value_, &unit_}) tile->font = font;
}

CSize CGraphDisplayTriple::Measure(CDC* dc, CGraphDisplay& tile) {
  CFont* old = dc->SelectObject(tile.font);
  const CSize size = dc->GetTextExtent(tile.GetText());
  dc->SelectObject(old);
  return size;
}

CSize CGraphDisplayTriple::MeasureLabel(CDC* dc) { return Measure(dc, label_); }

CSize CGraphDisplayTriple::MeasureUnit(CDC* dc) { return Measure(dc, unit_); }

CSize CGraphDisplayTriple::FitTexts(CDC* dc, int n) {
  // Measures in the font selected in the DC, not in a tile's font. For n = 3 the sample is "000.",
  // and a negative n leaves only the point.
  CString sample(L'0', n > 0 ? n : 0);
  sample += L".";
  return dc->GetTextExtent(sample);
}
