/*
 * Paints a text tile in one of two ways, both starting with the tile's own font. A single line
 * that is too large is tried in the theme's normal fonts and gives way to a dash. A block is
 * wrapped, then if too large wrapped again in a fixed font and cut line by line. The DC's font,
 * colour and mode are put back and the clip removed before the drawn text is returned.
 */
#include "controls/tiles/DisplayText.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kTextInset = 3;
constexpr int kWrapFont = 8;  // F9

// Each line of a wrapped text shortened to the width.
CString ShortenLines(CDC* dc, const CString& text, int width) {
  CString result;
  int start = 0;
  // Runs once more when start equals the length, so a closing line break keeps the empty line
  // after it, and an empty text gives an empty result.
  while (start <= text.GetLength()) {
    int end = text.Find(L'\n', start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    ShortenTextToWidth(line, width, dc);
    if (start > 0) result += L"\n";
    result += line;
    start = end + 1;
  }
  return result;
}

}  // namespace

DisplayText::DisplayText() : font_(&GetTheme().Font(3)) {}

int DisplayText::GetHeightForLines(int n) const {
  // Two lines of a 20-pixel font need 52 pixels framed and 46 unframed.
  return n * GetFontHeight(font_) + 12 - (framed_ ? 0 : 6);
}

CString PaintDisplayText(DisplayText& tile, CDC* dc, const CString& text, bool singleLine) {
  if (dc == nullptr) return CString();
  tile.PaintFrame(dc);
  tile.ClipToInner(dc);
  CFont* previousFont = dc->SelectObject(tile.GetFont());
  const COLORREF previousColour = dc->SetTextColor(tile.GetTextColour());
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  CRect box = tile.GetInnerRect();
  box.DeflateRect(kTextInset, kTextInset);
  CString shown = text;
  if (singleLine) {
    const CSize size = GetTextSizeInDC(dc, text);
    if (size.cx > box.Width() || size.cy > box.Height()) {
      bool fits = false;
      dc->SelectObject(PickThemeFont(NormalFontTable(), *dc, box.Width(), box.Height(), text, fits));
      if (!fits) shown = L"-";
    }
    dc->DrawText(shown, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  } else {
    const CSize size = WrapTextToWidth(dc, shown, box.Width(), false);
    if (size.cx > box.Width() || size.cy > box.Height()) {
      // The second wrap starts from the caller's text, since the first was given shown to work on
      // in another font.
      shown = text;
      dc->SelectObject(&GetTheme().Font(kWrapFont));
      WrapTextToWidth(dc, shown, box.Width(), true);
      shown = ShortenLines(dc, shown, box.Width());
    }
    dc->DrawText(shown, &box, DT_WORDBREAK | DT_NOPREFIX);
  }
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousColour);
  dc->SelectObject(previousFont);
  Display::RemoveClip(dc);
  return shown;
}
