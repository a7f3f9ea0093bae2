// skingen: draws the program's default skin, the pictures the skin looks up by name, as
// PNG files into a folder (data/skins by default):
//   main_virtual, main, mainf (classic look), mainf2 (new look), logo,
//   appicon (the desktop window's icon, not part of a skin a user replaces),
//   icon_sel, icon_nsel (classic) and icon_sel2, icon_nsel2 (new look) selection frames,
//   icons/ and icons2/: each launcher module's picture and its selected form "<name>Sel",
//   keys/: the 28 keypad pictures.
// The pictures are plain, flat drawings: gradients, rounded faces and line glyphs.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>

#include "SkinCanvas.h"
#include "SkinGlyphs.h"
#include "controls/Skin.h"
#include "platform/base/TextCodec.h"

namespace {

using skingen::SkinCanvas;

struct Look {
  const wchar_t* iconFolder;
  int iconSide;
  COLORREF background;
  COLORREF backgroundDark;
  COLORREF glyph;
  COLORREF accent;
  COLORREF selectedFill;
  COLORREF selectedGlyph;
};

constexpr Look kClassic = {L"icons", 64, RGB(25, 55, 118), RGB(10, 26, 66), RGB(255, 255, 255), RGB(255, 200, 60),
                           RGB(255, 255, 255), RGB(25, 55, 118)};
constexpr Look kNew = {L"icons2", 100, RGB(40, 40, 40), RGB(22, 22, 22), RGB(72, 169, 197), RGB(240, 119, 70),
                       RGB(72, 169, 197), RGB(255, 255, 255)};

// The launcher icon cell of the global options' defaults.
constexpr int kIconWidth = 140;
constexpr int kIconHeight = 130;
// The classic soft-key buttons: side columns and bottom row.
constexpr int kSideKeyWidth = 100;
constexpr int kSideKeyHeight = 86;
constexpr int kBottomKeyWidth = 98;
constexpr int kBottomKeyHeight = 64;
constexpr int kSymbolSide = 40;
constexpr int kArrowSide = 20;

// Key texts are drawn over the faces in white (the button text colour's default) or in the
// skin's cyan, so the faces are dark slate and the symbols on them light.
struct FaceColours {
  COLORREF top;
  COLORREF bottom;
  COLORREF border;
};
constexpr FaceColours kPlainFace = {RGB(62, 70, 84), RGB(30, 34, 42), RGB(150, 158, 172)};
// The entry and leave keys (OK/Yes, Cancel/No) keep their meaning in a tint of the face.
constexpr FaceColours kStartFace = {RGB(44, 84, 56), RGB(20, 44, 28), RGB(96, 190, 120)};
constexpr FaceColours kStopFace = {RGB(96, 46, 46), RGB(50, 22, 22), RGB(214, 100, 100)};
constexpr COLORREF kSelectedBorder = RGB(72, 169, 197);
constexpr COLORREF kSymbolLight = RGB(235, 235, 235);
constexpr COLORREF kStartGreen = RGB(70, 210, 110);
constexpr COLORREF kStopRed = RGB(240, 80, 70);
// The start and stop symbols sit small at the top edge: the key's text, one or two lines
// centred over the face, must never cover them.
constexpr int kTopSymbolSide = 22;
constexpr int kTopSymbolMargin = 5;

int failures = 0;

void Save(SkinCanvas& canvas, const std::wstring& folder, const std::wstring& name) {
  if (!canvas.SavePng(folder, name)) ++failures;
}

void MainPicture(const std::wstring& folder, const wchar_t* name, const Look& look) {
  SkinCanvas canvas(1024, 768);
  skingen::FillVerticalGradient(canvas.Dc(), canvas.Bounds(), look.background, look.backgroundDark);
  Save(canvas, folder, name);
}

void Logo(const std::wstring& folder) {
  SkinCanvas canvas(240, 64);
  CDC& dc = canvas.Dc();
  skingen::FillRoundRect(dc, CRect(0, 0, 240, 64), 10, RGB(25, 55, 118), RGB(255, 255, 255), 2);
  skingen::DrawCentredText(dc, CRect(8, 4, 120, 60), L"KT9", 40, RGB(255, 255, 255), true);
  skingen::DrawCentredText(dc, CRect(120, 4, 232, 60), L"M7100", 24, RGB(255, 200, 60), true);
  Save(canvas, folder, L"logo");
}

// The logo's colours on a square the desktop shows small.
void AppIcon(const std::wstring& folder) {
  SkinCanvas canvas(64, 64);
  CDC& dc = canvas.Dc();
  skingen::FillRoundRect(dc, CRect(0, 0, 64, 64), 12, RGB(25, 55, 118), RGB(255, 200, 60), 3);
  skingen::DrawCentredText(dc, CRect(2, 4, 62, 60), L"KT9", 28, RGB(255, 255, 255), true);
  Save(canvas, folder, L"appicon");
}

void SelectionFrames(const std::wstring& folder, const Look& look, const wchar_t* suffix) {
  const CRect cell(0, 0, kIconWidth, kIconHeight);
  {
    SkinCanvas canvas(kIconWidth, kIconHeight);
    skingen::FillRoundRect(canvas.Dc(), cell, 12, look.background, look.selectedFill, 3);
    Save(canvas, folder, std::wstring(L"icon_sel") + suffix);
  }
  {
    SkinCanvas canvas(kIconWidth, kIconHeight);
    CRect inner = cell;
    inner.DeflateRect(2, 2);
    skingen::FillRoundRect(canvas.Dc(), inner, 12, look.background, look.backgroundDark, 1);
    Save(canvas, folder, std::wstring(L"icon_nsel") + suffix);
  }
}

void ModuleIcons(const std::wstring& folder, const Look& look) {
  const std::wstring icons = folder + L"/" + look.iconFolder;
  const int side = look.iconSide;
  CRect box(0, 0, side, side);
  box.DeflateRect(side / 8, side / 8);
  for (int module = 0; module < Skin::kModuleCount; ++module) {
    const std::wstring name = Skin::kModuleNames[module];
    {
      SkinCanvas canvas(side, side);
      skingen::DrawModuleGlyph(canvas.Dc(), module, box, look.glyph, look.accent);
      Save(canvas, icons, name);
    }
    {
      SkinCanvas canvas(side, side);
      skingen::FillRoundRect(canvas.Dc(), canvas.Bounds(), side / 6, look.selectedFill, look.selectedFill, 0);
      skingen::DrawModuleGlyph(canvas.Dc(), module, box, look.selectedGlyph, look.accent);
      Save(canvas, icons, name + L"Sel");
    }
  }
}

// A classic soft-key face: a dark rounded key with a border (accent border when selected).
void Face(CDC& dc, const CRect& bounds, const FaceColours& colours, bool selected) {
  CRect key = bounds;
  key.DeflateRect(3, 3);
  skingen::FillRoundRect(dc, key, 10, colours.bottom, selected ? kSelectedBorder : colours.border, selected ? 4 : 2);
  CRect shine = key;
  shine.DeflateRect(4, 4);
  shine.bottom = shine.top + shine.Height() / 2;
  skingen::FillVerticalGradient(dc, shine, colours.top, colours.bottom);
}

using SymbolPainter = void (*)(CDC&, const CRect&);

// The symbol centred on the face, half the key's shorter side.
CRect CentredBox(int width, int height) {
  const int side = std::min(width, height) / 2;
  return CRect(width / 2 - side / 2, height / 2 - side / 2, width / 2 + side / 2, height / 2 + side / 2);
}

// The symbol small at the middle of the top edge, clear of a centred text.
CRect TopBox(int width) {
  return CRect(width / 2 - kTopSymbolSide / 2, kTopSymbolMargin, width / 2 + kTopSymbolSide / 2,
               kTopSymbolMargin + kTopSymbolSide);
}

void FaceKey(const std::wstring& keys, const wchar_t* name, int width, int height, const FaceColours& colours,
             bool selected, SymbolPainter symbol, const CRect& symbolBox) {
  SkinCanvas canvas(width, height);
  Face(canvas.Dc(), canvas.Bounds(), colours, selected);
  if (symbol) symbol(canvas.Dc(), symbolBox);
  Save(canvas, keys, name);
}

void PlainKey(const std::wstring& keys, const wchar_t* name, int width, int height, bool selected) {
  FaceKey(keys, name, width, height, kPlainFace, selected, nullptr, CRect());
}

void ArrowKey(const std::wstring& keys, const wchar_t* name, SymbolPainter arrow) {
  FaceKey(keys, name, kSideKeyWidth, kSideKeyHeight, kPlainFace, false, arrow,
          CentredBox(kSideKeyWidth, kSideKeyHeight));
}

void SymbolKey(const std::wstring& keys, const wchar_t* name, void (*symbol)(CDC&, const CRect&)) {
  SkinCanvas canvas(kSymbolSide, kSymbolSide);
  CRect box = canvas.Bounds();
  box.DeflateRect(4, 4);
  symbol(canvas.Dc(), box);
  Save(canvas, keys, name);
}

void Keys(const std::wstring& folder) {
  const std::wstring keys = folder + L"/keys";
  PlainKey(keys, L"empty-l", kSideKeyWidth, kSideKeyHeight, false);
  PlainKey(keys, L"empty-r", kSideKeyWidth, kSideKeyHeight, false);
  PlainKey(keys, L"empty-b", kBottomKeyWidth, kBottomKeyHeight, false);
  PlainKey(keys, L"empty-sel-l", kSideKeyWidth, kSideKeyHeight, true);
  ArrowKey(keys, L"up", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'U', kSymbolLight); });
  ArrowKey(keys, L"down", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'D', kSymbolLight); });
  ArrowKey(keys, L"left", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'L', kSymbolLight); });
  ArrowKey(keys, L"right", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'R', kSymbolLight); });
  FaceKey(
      keys, L"start", kSideKeyWidth, kSideKeyHeight, kStartFace, false,
      [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "start", kSymbolLight, kStartGreen); },
      TopBox(kSideKeyWidth));
  FaceKey(
      keys, L"stop", kSideKeyWidth, kSideKeyHeight, kStopFace, false,
      [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "stop", kSymbolLight, kStopRed); },
      TopBox(kSideKeyWidth));
  FaceKey(
      keys, L"poweroff", kBottomKeyWidth, kBottomKeyHeight, kPlainFace, false,
      [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "poweroff", kSymbolLight, kStopRed); },
      CentredBox(kBottomKeyWidth, kBottomKeyHeight));
  SymbolKey(keys, L"butReturn",
            [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "return", kSymbolLight, 0); });
  SymbolKey(keys, L"butUp", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'U', kSymbolLight); });
  SymbolKey(keys, L"butDown", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'D', kSymbolLight); });
  SymbolKey(keys, L"butLeft", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'L', kSymbolLight); });
  SymbolKey(keys, L"butRight", [](CDC& dc, const CRect& box) { skingen::DrawArrow(dc, box, 'R', kSymbolLight); });
  SymbolKey(keys, L"butEscape",
            [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "escape", kSymbolLight, 0); });
  SymbolKey(keys, L"butHome", [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "home", kSymbolLight, 0); });
  SymbolKey(keys, L"butTab", [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "tab", kSymbolLight, 0); });
  SymbolKey(keys, L"butBackspace",
            [](CDC& dc, const CRect& box) { skingen::DrawKeySymbol(dc, box, "backspace", kSymbolLight, 0); });
  // Arrows of the function buttons: the left column's (L) and the bottom row's (B).
  for (const wchar_t column : {L'L', L'B'}) {
    for (const char direction : {'U', 'D', 'L', 'R'}) {
      SkinCanvas canvas(kArrowSide, kArrowSide);
      skingen::DrawArrow(canvas.Dc(), canvas.Bounds(), direction, kSymbolLight);
      const std::wstring name = std::wstring(L"Arrow_") + column + static_cast<wchar_t>(direction);
      Save(canvas, keys, name);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::wstring folder = pm::Utf8ToWide(argc > 1 ? argv[1] : "data/skins");
  MainPicture(folder, L"main_virtual", kClassic);
  MainPicture(folder, L"main", kClassic);
  MainPicture(folder, L"mainf", kClassic);
  MainPicture(folder, L"mainf2", kNew);
  Logo(folder);
  AppIcon(folder);
  SelectionFrames(folder, kClassic, L"");
  SelectionFrames(folder, kNew, L"2");
  ModuleIcons(folder, kClassic);
  ModuleIcons(folder, kNew);
  Keys(folder);
  if (failures > 0) {
    std::fprintf(stderr, "skingen: %d pictures not written\n", failures);
    return 1;
  }
  return 0;
}
