#pragma once
// Fitting, wrapping, shortening and drawing texts with the theme's fonts.

#include "controls/ThemeFonts.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

// The table entry at the index; below 0 gives the first entry, above 29 the last.
CFont* GetThemeObjectClamped(const ThemeFontTable& table, int index);

// Counting down from the start index (at most 29), the first font of the table in which
// the text's calculated size is at most width by height; -1 when none. The DC's font is
// restored.
int FindFittingFontIndex(const ThemeFontTable& table, CDC& dc, int width, int height, const CString& text,
                         int start);
// The same, leaving the last font tried selected into the DC.
int FindFittingFontIndexMultiline(const ThemeFontTable& table, CDC& dc, int width, int height,
                                  const CString& text, int start);
// The largest font in which the text fits (fits true), or the first font (fits false).
CFont* PickThemeFont(const ThemeFontTable& table, CDC& dc, int width, int height, const CString& text, bool& fits);
// Without wrap the index becomes FindFittingFontIndex from the index. With wrap, from the
// index down, the text is wrapped to the width in that font until it fits the height too;
// index 0 is taken without testing. The text is left wrapped for the font chosen.
void FitFontToText(CDC* dc, const ThemeFontTable& table, int& index, CString& text, int width, int height,
                   bool wrap);
// One line, transparent, in the font, or in the largest normal-weight ladder font that
// fits the rectangle when the text is too large for it (ladder font 0 when none fits).
// The DC's font is restored.
void DrawTextShrinkToFit(CDC* dc, const CString& text, const RECT& rect, CFont* font, UINT flags);
void DrawTextShrinkToFitIndex(CDC* dc, const CString& text, const RECT& rect, int index, UINT flags);

// Breaks a text wider than the maximum at blanks, new lines and underscores (the break
// character becomes a new line) so that its lines fit; returns the size of the result,
// the width limited to the maximum when clamp is set.
CSize WrapTextToWidth(CDC* dc, CString& text, int maxWidth, bool clamp);
CSize WrapTextToWidthInFont(CFont* font, CString& text, int maxWidth, bool clamp);
// While the text is wider than the maximum: the first "/"-delimited segment that is not
// "..." becomes "..."; when none is left, the last six characters give way to "...",
// until the text is shorter than 6 characters. A maximum below 10 or an empty text
// leaves the text alone.
void ShortenTextToWidth(CString& text, int maxWidth, CDC* dc);
void ShortenTextToWidthInFont(CString& text, int maxWidth, CFont* font);
// The rule of the shortening without its guard, stopping when the text is shorter than
// stopLength characters; with leadingSegment the part before the first "/" is a segment
// too (a status line "Project/Machine/..." gives ".../Machine/..." first).
void ShortenTextBySegments(CString& text, int maxWidth, CDC* dc, int stopLength, bool leadingSegment);
// The blank and the underscore.
bool IsWordBreakChar(wchar_t c);

// Draws the text in exactly its calculated rectangle, anchored at (x, y): horizontal
// anchor 1 centred on x, 2 ending at x, else starting at x; the vertical anchor the same
// for y.
void DrawTextAt(CDC* dc, const CString& text, int x, int y, int verticalAnchor, int horizontalAnchor);
// Word-wrapped text in the rectangle: flags bit 0 centres, else bit 1 right-aligns; bit 2
// centres vertically, else bit 3 puts the text at the bottom.
void DrawTextInRect(CDC* dc, const CString& text, const RECT& rect, UINT flags);
