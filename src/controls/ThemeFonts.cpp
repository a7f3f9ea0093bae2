/*
 * Creates, fits and measures the fonts of the interface. The public creators lead to one of two
 * helpers, which differ in the unit of the height: pixels or tenths of a point. Measuring selects
 * the font into a temporary memory DC, asks GDI for the size and puts the old font back.
 * ShrinkFontToFit joins both halves, creating and measuring in turn.
 */
#include "controls/ThemeFonts.h"

#include <algorithm>
#include <cwchar>

#include "controls/Theme.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kScreenDpi = 96;

// MulDiv's rounding: the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
  const long long n = static_cast<long long>(a) * b;
  const long long h = c / 2;
  // Adding half the divisor before the truncating division rounds to nearest: 10 points give (960
  // + 36) / 72 = 13 pixels. Negative products are mirrored so that halves move away from zero on
  // both sides.
  return static_cast<int>(n >= 0 ? (n + h) / c : -((-n + h) / c));
}

// Fetched anew for each font, so a changed face name takes effect at the next creation.
const wchar_t* InterfaceFace() { return GetTheme().faceName.GetString(); }

// The font description both creators share; the height's unit is the creator's.
LOGFONT FaceLogFont(const wchar_t* face, int height, int weight) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face) std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The height is in pixels and its sign matters to GDI: positive asks for the cell height, negative
// for the em height.
BOOL CreateFaceFont(CFont& font, const wchar_t* face, int height, int weight) {
  DeleteGdiObjectSafe(font);
  const LOGFONT lf = FaceLogFont(face, height, weight);
  return font.CreateFontIndirect(&lf);
}

// CreatePointFontIndirect reads the height as tenths of a point, so 120 means 12 points here but
// 120 pixels in CreateFaceFont.
BOOL CreateTenthsFont(CFont& font, const wchar_t* face, int tenths, int weight) {
  DeleteGdiObjectSafe(font);
  const LOGFONT lf = FaceLogFont(face, tenths, weight);
  return font.CreatePointFontIndirect(&lf);
}

}  // namespace

// The table starts with null entries, so building or deleting works before any font exists.
ThemeFontTable& NormalFontTable() {
  static ThemeFontTable table{};
  return table;
}

ThemeFontTable& BoldFontTable() {
  static ThemeFontTable table{};
  return table;
}

// False means either that there was nothing to delete or that the deletion failed.
bool DeleteGdiObjectSafe(CGdiObject& object) {
  if (object.GetSafeHandle() == nullptr) return false;
  return object.DeleteObject() != FALSE;
}

// Font 12 is 80 + 120 = 200 (20 pt), font 13 adds 50 for 25 pt, and font 29 reaches 80 + 120 + 850
// = 1050.
int FontTablePointTenths(int index) { return 80 + 10 * std::min(index, 12) + 50 * std::max(index - 12, 0); }

// Replaces the CFont objects themselves, so font pointers taken earlier dangle afterwards. The
// addresses of the table's slots stay valid.
void BuildFontTable(ThemeFontTable& table, const wchar_t* face, int weight) {
  DeleteFontTable(table);
  for (int i = 0; i < kFontTableSize; ++i) {
    auto* font = new CFont();
    CreateTenthsFont(*font, face, FontTablePointTenths(i), weight);
    table[static_cast<std::size_t>(i)] = font;
  }
}

void DeleteFontTable(ThemeFontTable& table) {
  for (CFont*& font : table) {
    if (font) DeleteGdiObjectSafe(*font);
    delete font;
    font = nullptr;
  }
}

BOOL CreateFontByHeight(CFont& font, const wchar_t* face, int pixelHeight, bool bold) {
  return CreateFaceFont(font, face, pixelHeight, bold ? FW_BOLD : FW_NORMAL);
}

BOOL CreateThemeFontByHeight(CFont& font, int pixelHeight, bool bold) {
  return CreateFontByHeight(font, InterfaceFace(), pixelHeight, bold);
}

BOOL CreateFontByPoints(CFont& font, const wchar_t* face, int points, bool bold) {
  // Negative for the em height: 12 points give -16. The 96 dpi is fixed, not read from the device.
  return CreateFaceFont(font, face, -MulDivRound(points, kScreenDpi, 72), bold ? FW_BOLD : FW_NORMAL);
}

BOOL CreateThemeFontByPoints(CFont& font, int points, bool bold) {
  return CreateFontByPoints(font, InterfaceFace(), points, bold);
}

BOOL CreatePointFont(int pointTenths, CFont& font) {
  return CreateTenthsFont(font, InterfaceFace(), pointTenths, FW_NORMAL);
}

BOOL CreateBoldPointFont(int pointTenths, CFont& font) {
  return CreateTenthsFont(font, InterfaceFace(), pointTenths, FW_BOLD);
}

void ShrinkFontToFit(CFont& font, const CString& text, SIZE box, const wchar_t* face, int startPoints, bool bold) {
  if (box.cx <= 0 || box.cy <= 0) {
    CreateFontByPoints(font, face, std::max(startPoints, 1), bold);
    return;
  }
  for (int points = std::max(startPoints, 1);; --points) {
    CreateFontByPoints(font, face, points, bold);
    // Tested before measuring, so the loop ends at size 1 even when nothing fits: from 3 it
    // creates 3, 2 and 1 and keeps the last.
    if (points <= 1) return;
    const CSize size = GetTextSizeInFont(&font, text);
    if (size.cx <= box.cx && size.cy <= box.cy) return;
  }
}

ScreenMeasureDc::ScreenMeasureDc() : dc_(new CDC()) { dc_->CreateCompatibleDC(nullptr); }

ScreenMeasureDc::~ScreenMeasureDc() {
  dc_->DeleteDC();
  delete dc_;
}

int GetDCFontHeight(CDC* dc) {
  TEXTMETRIC tm;
  if (!dc || !dc->GetTextMetrics(&tm)) return 0;
  return tm.tmHeight;
}

int GetFontHeight(CFont* font) {
  if (!font || !font->GetSafeHandle()) return 0;
  ScreenMeasureDc screen;
  CFont* old = screen.Dc()->SelectObject(font);
  const int height = GetDCFontHeight(screen.Dc());
  // The caller's font must not remain selected in the temporary DC, because GDI objects should not
  // be deleted while selected.
  screen.Dc()->SelectObject(old);
  return height;
}

CSize GetTextSizeInDC(CDC* dc, const CString& text) {
  if (!dc) return CSize();
  CRect rect(0, 0, 0, 0);
  // DT_CALCRECT only enlarges the empty rectangle to the text's size and draws nothing.
  dc->DrawText(text, &rect, DT_CALCRECT | DT_NOPREFIX);
  return rect.Size();
}

CSize GetTextSizeInFont(CFont* font, const CString& text) {
  if (!font || !font->GetSafeHandle()) return CSize();
  ScreenMeasureDc screen;
  CFont* old = screen.Dc()->SelectObject(font);
  const CSize size = GetTextSizeInDC(screen.Dc(), text);
  screen.Dc()->SelectObject(old);
  return size;
}

// Measures in the font currently selected in the DC. A null array or a count of 0 gives 0.
int GetMaxTextWidth(CDC* dc, const CString* texts, int count) {
  int widest = 0;
  for (int i = 0; texts && i < count; ++i) widest = std::max(widest, static_cast<int>(GetTextSizeInDC(dc, texts[i]).cx));
  return widest;
}
