#pragma once
// A tile of text: one line that takes the largest ladder font it fits (or "-" when it fits
// none), or a wrapped block.

#include "controls/tiles/Display.h"
#include "platform/base/CString.h"

class DisplayText : public Display {
 public:
  DisplayText();
  ~DisplayText() override = default;

  void SetFont(CFont* font) { font_ = font; }
  void SetTextColour(COLORREF colour) { textColour_ = colour; }
  CFont* GetFont() const { return font_; }
  COLORREF GetTextColour() const { return textColour_; }
  // n lines of the font with the margins of a framed tile (6 less unframed).
  int GetHeightForLines(int n) const;

 private:
  CFont* font_ = nullptr;
  COLORREF textColour_ = 0;
};

// Frame, then the text inside the inner rectangle less 3 pixels: single line in the tile's
// font or the largest ladder font it fits, "-" when none; otherwise wrapped (in F9 and
// shortened when it still does not fit). Returns the text drawn.
CString PaintDisplayText(DisplayText& tile, CDC* dc, const CString& text, bool singleLine);
