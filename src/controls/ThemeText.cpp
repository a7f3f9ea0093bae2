#include "controls/ThemeText.h"

#include <algorithm>

#include "platform/ui/Dc.h"

namespace {

bool Fits(const CSize& size, int width, int height) { return size.cx <= width && size.cy <= height; }

int ClampIndex(int index) { return std::clamp(index, 0, kFontTableSize - 1); }

bool IsLineBreakChar(wchar_t c) { return c == L' ' || c == L'\n' || c == L'_'; }

int TextWidth(CDC* dc, const CString& text) { return GetTextSizeInDC(dc, text).cx; }

// Ends the line that starts at lineStart at the break character at `at`: a blank becomes the
// line break; an underscore belongs to the name it stands in and stays, at the end of the
// line when it fits there, else at the start of the next ("Pump_" over "north", never
// "Pump" over "north"). Returns where the next line starts.
int BreakLineAt(CDC* dc, CString& text, int lineStart, int at, int maxWidth) {
  if (text[at] != L'_') {
    text.SetAt(at, L'\n');
    return at + 1;
  }
  const bool fits = TextWidth(dc, text.Mid(lineStart, at + 1 - lineStart)) <= maxWidth;
  const int lineBreak = fits ? at + 1 : at;
  text.Insert(lineBreak, L'\n');
  return lineBreak + 1;
}

// Replaces the first "/"-delimited segment that is not "..." by "..."; the search for
// the first "/" starts at the second character, so a leading root stays.
// Replaces the first "/"-delimited segment that is not "..." (delimiters searched from the
// second character on); with leading set, the text before the first delimiter is a
// segment too.
bool ReplaceSegment(CString& text, bool leading) {
  int open = text.Find(L'/', 1);
  if (leading && open > 0) {
    if (text.Left(open) != L"...") {
      text = CString(L"...") + text.Mid(open);
      return true;
    }
  }
  while (open >= 0) {
    const int close = text.Find(L'/', open + 1);
    if (close < 0) return false;
    const CString segment = text.Mid(open + 1, close - open - 1);
    if (segment != L"...") {
      text = text.Left(open + 1) + L"..." + text.Mid(close);
      return true;
    }
    open = close;
  }
  return false;
}

}  // namespace

CFont* GetThemeObjectClamped(const ThemeFontTable& table, int index) {
  return table[static_cast<std::size_t>(ClampIndex(index))];
}

int FindFittingFontIndexMultiline(const ThemeFontTable& table, CDC& dc, int width, int height, const CString& text,
                                  int start) {
  for (int i = std::min(start, kFontTableSize - 1); i >= 0; --i) {
    CFont* font = table[static_cast<std::size_t>(i)];
    if (!font || !font->GetSafeHandle()) continue;
    dc.SelectObject(font);
    if (Fits(GetTextSizeInDC(&dc, text), width, height)) return i;
  }
  return -1;
}

int FindFittingFontIndex(const ThemeFontTable& table, CDC& dc, int width, int height, const CString& text,
                         int start) {
  CFont* old = dc.GetCurrentFont();
  const int index = FindFittingFontIndexMultiline(table, dc, width, height, text, start);
  if (old) dc.SelectObject(old);
  return index;
}

CFont* PickThemeFont(const ThemeFontTable& table, CDC& dc, int width, int height, const CString& text, bool& fits) {
  const int index = FindFittingFontIndex(table, dc, width, height, text, kFontTableSize - 1);
  fits = index >= 0;
  return table[static_cast<std::size_t>(fits ? index : 0)];
}

void FitFontToText(CDC* dc, const ThemeFontTable& table, int& index, CString& text, int width, int height,
                   bool wrap) {
  if (!dc) return;
  if (!wrap) {
    index = FindFittingFontIndex(table, *dc, width, height, text, index);
    return;
  }
  CFont* old = dc->GetCurrentFont();
  const CString original = text;
  index = ClampIndex(index);
  for (;; --index) {
    CFont* font = table[static_cast<std::size_t>(index)];
    if (font && font->GetSafeHandle()) dc->SelectObject(font);
    text = original;
    const CSize size = WrapTextToWidth(dc, text, width, false);
    if (index == 0 || Fits(size, width, height)) break;
  }
  if (old) dc->SelectObject(old);
}

void DrawTextShrinkToFit(CDC* dc, const CString& text, const RECT& rect, CFont* font, UINT flags) {
  if (!dc) return;
  const CRect box(rect);
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->GetCurrentFont();
  if (font && font->GetSafeHandle()) dc->SelectObject(font);
  if (!Fits(GetTextSizeInDC(dc, text), box.Width(), box.Height())) {
    const ThemeFontTable& table = NormalFontTable();
    const int index = FindFittingFontIndexMultiline(table, *dc, box.Width(), box.Height(), text, kFontTableSize - 1);
    CFont* fallback = table[static_cast<std::size_t>(index < 0 ? 0 : index)];
    if (fallback && fallback->GetSafeHandle()) dc->SelectObject(fallback);
  }
  CRect drawRect = box;
  dc->DrawText(text, &drawRect, flags | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc->SelectObject(old);
}

void DrawTextShrinkToFitIndex(CDC* dc, const CString& text, const RECT& rect, int index, UINT flags) {
  DrawTextShrinkToFit(dc, text, rect, GetThemeObjectClamped(NormalFontTable(), index), flags);
}

CSize WrapTextToWidth(CDC* dc, CString& text, int maxWidth, bool clamp) {
  CSize size = GetTextSizeInDC(dc, text);
  if (size.cx <= maxWidth) return size;
  int lineStart = 0;
  int goodBreak = -1;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (!IsLineBreakChar(c)) continue;
    if (TextWidth(dc, text.Mid(lineStart, i - lineStart)) <= maxWidth) {
      goodBreak = i;
    } else if (goodBreak >= lineStart) {
      // A line break put in beside an underscore moves the rest of the text on by one.
      if (text[goodBreak] == L'_') ++i;
      lineStart = BreakLineAt(dc, text, lineStart, goodBreak, maxWidth);
      goodBreak = TextWidth(dc, text.Mid(lineStart, i - lineStart)) <= maxWidth ? i : -1;
    }
    if (c == L'\n') {
      lineStart = i + 1;
      goodBreak = -1;
    }
  }
  size = GetTextSizeInDC(dc, text);
  // An underscore that ends the text leaves nothing for a next line.
  if (size.cx > maxWidth && goodBreak >= 0 && goodBreak + 1 < text.GetLength()) {
    BreakLineAt(dc, text, lineStart, goodBreak, maxWidth);
    size = GetTextSizeInDC(dc, text);
  }
  if (clamp && size.cx > maxWidth) size.cx = maxWidth;
  return size;
}

CSize WrapTextToWidthInFont(CFont* font, CString& text, int maxWidth, bool clamp) {
  ScreenMeasureDc screen;
  if (font && font->GetSafeHandle()) screen.Dc()->SelectObject(font);
  return WrapTextToWidth(screen.Dc(), text, maxWidth, clamp);
}

void ShortenTextToWidth(CString& text, int maxWidth, CDC* dc) {
  if (maxWidth < 10 || text.IsEmpty()) return;
  ShortenTextBySegments(text, maxWidth, dc, 6, false);
}

void ShortenTextBySegments(CString& text, int maxWidth, CDC* dc, int stopLength, bool leadingSegment) {
  while (TextWidth(dc, text) > maxWidth) {
    if (ReplaceSegment(text, leadingSegment)) continue;
    if (text.GetLength() < stopLength) return;
    text = text.Left(text.GetLength() - 6) + L"...";
  }
}

void ShortenTextToWidthInFont(CString& text, int maxWidth, CFont* font) {
  ScreenMeasureDc screen;
  if (font && font->GetSafeHandle()) screen.Dc()->SelectObject(font);
  ShortenTextToWidth(text, maxWidth, screen.Dc());
}

bool IsWordBreakChar(wchar_t c) { return c == L'_' || c == L' '; }

void DrawTextAt(CDC* dc, const CString& text, int x, int y, int verticalAnchor, int horizontalAnchor) {
  if (!dc) return;
  const CSize size = GetTextSizeInDC(dc, text);
  const int left = horizontalAnchor == 1 ? x - size.cx / 2 : horizontalAnchor == 2 ? x - size.cx : x;
  const int top = verticalAnchor == 1 ? y - size.cy / 2 : verticalAnchor == 2 ? y - size.cy : y;
  const UINT align = horizontalAnchor == 1 ? DT_CENTER : horizontalAnchor == 2 ? DT_RIGHT : DT_LEFT;
  CRect rect(left, top, left + size.cx, top + size.cy);
  dc->DrawText(text, &rect, align | DT_NOPREFIX);
}

void DrawTextInRect(CDC* dc, const CString& text, const RECT& rect, UINT flags) {
  if (!dc) return;
  CRect box(rect);
  const UINT align = (flags & 1u) ? DT_CENTER : (flags & 2u) ? DT_RIGHT : DT_LEFT;
  CRect measured(0, 0, box.Width(), 0);
  dc->DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const int textHeight = measured.Height();
  if (flags & 4u) {
    box.OffsetRect(0, box.Height() / 2 - textHeight / 2);
  } else if (flags & 8u) {
    // Bottom-aligned: the whole text stays inside the rectangle.
    box.OffsetRect(0, box.Height() - textHeight);
  }
  dc->DrawText(text, &box, align | DT_WORDBREAK | DT_NOPREFIX);
}
