#pragma once
// Creating and measuring the theme's fonts: the creators by pixel height, by points and
// by tenths of a point, the two 30-font ladders that text-fitting code steps through, and
// the measuring of texts on a screen device context. Every creator first deletes the
// font's previous object. "The interface face" is the theme's face name.

#include <array>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

class CDC;

inline constexpr int kFontTableSize = 30;
// Fonts of growing size, index 0 the smallest (8 pt) and 29 the largest (105 pt).
using ThemeFontTable = std::array<CFont*, kFontTableSize>;

// The normal-weight (400) and the bold (700) ladder of the theme.
ThemeFontTable& NormalFontTable();
ThemeFontTable& BoldFontTable();

// Deletes the object when it holds one; true when that succeeded.
bool DeleteGdiObjectSafe(CGdiObject& object);

// Size of ladder font i in tenths of a point: 8 to 20 points in steps of 1 for fonts 0
// to 12, then 25 to 105 points in steps of 5.
int FontTablePointTenths(int index);
// Deletes the table's fonts, then creates the 30 point fonts of the face and weight.
void BuildFontTable(ThemeFontTable& table, const wchar_t* face, int weight);
// Deletes and frees every font of the table and sets its entries to null.
void DeleteFontTable(ThemeFontTable& table);

// A font whose character height is the pixel height (positive LOGFONT height), weight
// 700 when bold else 400, default character set.
BOOL CreateFontByHeight(CFont& font, const wchar_t* face, int pixelHeight, bool bold);
BOOL CreateThemeFontByHeight(CFont& font, int pixelHeight, bool bold);
// The same with the em height -(points x 96 / 72), rounded as MulDiv does.
BOOL CreateFontByPoints(CFont& font, const wchar_t* face, int points, bool bold);
BOOL CreateThemeFontByPoints(CFont& font, int points, bool bold);
// Point fonts in tenths of a point in the interface face, weight 400 and 700.
BOOL CreatePointFont(int pointTenths, CFont& font);
BOOL CreateBoldPointFont(int pointTenths, CFont& font);
// Creates the font at the start size and one point smaller each round until the text
// fits the box (width and height), or the size has reached 1 (that font is kept). A box
// without area cannot be fitted: the font stays at the start size.
void ShrinkFontToFit(CFont& font, const CString& text, SIZE box, const wchar_t* face, int startPoints, bool bold);

// Character height (text metric height) of the font selected into the DC, and of a font
// measured on a screen DC.
int GetDCFontHeight(CDC* dc);
int GetFontHeight(CFont* font);
// Width and height the text drawing calculates for the text (no prefix processing,
// lines split only at new lines).
CSize GetTextSizeInDC(CDC* dc, const CString& text);
CSize GetTextSizeInFont(CFont* font, const CString& text);
// The largest of those widths over the texts.
int GetMaxTextWidth(CDC* dc, const CString* texts, int count);

// A memory DC over no window, for measuring.
class ScreenMeasureDc {
 public:
  ScreenMeasureDc();
  ~ScreenMeasureDc();
  ScreenMeasureDc(const ScreenMeasureDc&) = delete;
  ScreenMeasureDc& operator=(const ScreenMeasureDc&) = delete;
  CDC* Dc() { return dc_; }

 private:
  CDC* dc_;
};
