/*
 * Turns two blocks of colour words into the GDI pens and brushes that custom-drawn windows select,
 * and deletes them again. Constant tables pair an object's number with the word that colours it,
 * and the Create methods walk these tables. Storing colours and making objects are separate steps:
 * SetSchemeColours and SetInterfaceColours only store values, which reach the pens and brushes
 * when CreateGraphObjects or CreateInterfaceObjects runs. Graph objects also read two second-block
 * words, so the interface colours have to be set before them. GetTheme hands out one shared
 * record, which ReleaseTheme empties along with the two font ladders.
 */
#include "controls/Theme.h"

#include "controls/ThemeFonts.h"

int GraphMetrics[kGraphMetricsCount] = {};

namespace {

// The word indexes the first block in kGraphPens but the second block in kInterfacePens. A
// negative word means that no pen is made.
struct PenSpec {
  int style;
  int width;
  int word;
};

// The position is the graph pen's number: entry 7 makes pen 7 solid, 3 px wide, in word 17. Dotted
// entries keep width 1 because GDI draws a wider PS_DOT pen as a solid line.
constexpr PenSpec kGraphPens[Theme::kGraphPenCount] = {
    {PS_SOLID, 1, 13}, {PS_DOT, 1, 13}, {PS_SOLID, 1, 14}, {PS_DOT, 1, 14}, {PS_SOLID, 1, 15}, {PS_DOT, 1, 16},
    {PS_SOLID, 1, 16}, {PS_SOLID, 3, 17}, {PS_SOLID, 1, 18}, {PS_DOT, 1, 19}, {PS_SOLID, 1, 19},
    {PS_SOLID, 1, 20}, {PS_SOLID, 2, 20}, {PS_SOLID, 2, 21}, {PS_SOLID, 2, 22}, {PS_SOLID, 1, 25}};

// Brushes 0 to 5 take first-block words, 6 and 7 second-block words.
constexpr int kGraphBrushWords[6] = {6, 11, 12, 19, 21, 24};
constexpr int kGraphBrushInterfaceWords[2] = {30, 31};

// Pen 6 is never created (word -1).
constexpr PenSpec kInterfacePens[Theme::kInterfacePenCount] = {
    {PS_SOLID, 3, 8}, {PS_SOLID, 3, 3}, {PS_SOLID, 1, 8}, {PS_INSIDEFRAME, 3, 2}, {PS_SOLID, 1, 2},
    {PS_SOLID, 1, 0}, {PS_SOLID, 0, -1}, {PS_SOLID, 1, 22}, {PS_DOT, 1, 22}, {PS_SOLID, 1, 21},
    {PS_SOLID, 1, 28}, {PS_DOT, 1, 32}};

// The position is the brush number of Theme::InterfaceBrush and the value its word, so brush 18
// takes word 6. Reordering the entries would recolour whatever selects a brush by its enum name.
constexpr int kInterfaceBrushWords[Theme::kInterfaceBrushCount] = {33, 34, 35, 2, 1, 0, 4, 5, 9, 10, 11, 12,
                                                                  13, 14, 15, 17, 20, 21, 6, 7, 25, 26, 27, 29};

// Same shape as cellBrushes: entry [2][0] gives that group's first brush word 53. Word 56 is left
// out because cellHighlightBrush takes it.
constexpr int kCellBrushWords[3][3] = {{37, 38, 39}, {40, 41, 42}, {53, 54, 55}};

// Fixed colours that neither the look nor the scheme changes. Red climbs to full at entry 8,
// entries 8 to 10 are the same yellow, then green falls to none at entry 17.
constexpr COLORREF kLevelColours[Theme::kLevelBrushCount] = {
    RGB(0, 255, 0),   RGB(0, 255, 0),   RGB(64, 255, 0),  RGB(96, 255, 0),  RGB(128, 255, 0),
    RGB(160, 255, 0), RGB(192, 255, 0), RGB(224, 255, 0), RGB(255, 255, 0), RGB(255, 255, 0),
    RGB(255, 255, 0), RGB(255, 224, 0), RGB(255, 192, 0), RGB(255, 160, 0), RGB(255, 128, 0),
    RGB(255, 96, 0),  RGB(255, 64, 0),  RGB(255, 0, 0),   RGB(255, 0, 0),   RGB(255, 0, 0)};

// Words 0 to 32 of the second block, the same in both looks; words 15 to 19 are the
// skin's and are filled in separately.
constexpr COLORREF kCommonInterfaceColours[33] = {
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(0, 120, 215),   RGB(255, 0, 0),     RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(255, 0, 0),     RGB(192, 192, 192), RGB(0, 0, 255),     RGB(235, 235, 235),
    RGB(0, 0, 255),     RGB(236, 233, 216), RGB(129, 181, 40),  RGB(230, 230, 0),   RGB(230, 0, 0),
    0,                  0,                  0,                  0,                  0,
    RGB(0, 255, 255),   RGB(255, 0, 0),     RGB(0, 0, 0),       RGB(150, 150, 150), RGB(255, 0, 0),
    RGB(0, 180, 0),     RGB(255, 250, 10),  RGB(255, 0, 0),     RGB(0, 0, 0),       RGB(30, 30, 30),
    RGB(255, 255, 255), RGB(255, 250, 205), RGB(192, 192, 192)};

// Words 33 to 59 by look (index 0 classic, 1 new); 43 to 45 are not colours.
constexpr COLORREF kLookColours[2][27] = {
    {RGB(236, 233, 216), RGB(236, 233, 216), RGB(236, 233, 216), RGB(109, 109, 109), RGB(255, 255, 255),
     RGB(229, 255, 241), RGB(229, 255, 241), RGB(0, 120, 215),   RGB(0, 120, 215),   RGB(0, 120, 215),
     0,                  0,                  0,                  RGB(255, 255, 0),   RGB(255, 255, 0),
     RGB(255, 255, 0),   RGB(255, 0, 0),     RGB(192, 192, 192), RGB(192, 192, 192), RGB(192, 192, 192),
     RGB(240, 119, 70),  RGB(240, 119, 70),  RGB(240, 119, 70),  RGB(240, 77, 46),   RGB(158, 158, 158),
     RGB(255, 255, 255), RGB(0, 0, 0)},
    {RGB(112, 112, 112), RGB(207, 207, 207), RGB(158, 158, 158), RGB(109, 109, 109), RGB(207, 207, 207),
     RGB(207, 207, 207), RGB(72, 169, 197),  RGB(72, 169, 197),  RGB(72, 169, 197),  RGB(0, 122, 148),
     0,                  0,                  0,                  RGB(0, 0, 0),       RGB(0, 0, 0),
     RGB(255, 255, 255), RGB(0, 74, 14),     RGB(158, 158, 158), RGB(158, 158, 158), RGB(114, 114, 114),
     RGB(72, 169, 197),  RGB(72, 169, 197),  RGB(0, 122, 148),   RGB(204, 0, 0),     RGB(158, 158, 158),
     RGB(255, 255, 255), RGB(0, 0, 0)},
};

// The old pen is deleted first, so the wrapper is empty when the new one is created and the Create
// methods can run again after each colour change.
void RemakePen(CPen& pen, int style, int width, COLORREF colour) {
  DeleteGdiObjectSafe(pen);
  pen.CreatePen(style, width, colour);
}

void RemakeBrush(CBrush& brush, COLORREF colour) {
  DeleteGdiObjectSafe(brush);
  brush.CreateSolidBrush(colour);
}

// Moves a channel towards the other half of its range, so the result stands out from the original:
// by 70, 20 becomes 90 and 200 becomes 130. Amounts from 0 to 127 cannot wrap.
BYTE ShiftChannel(BYTE c, int amount) {
  const int moved = c <= 128 ? c + amount : c - amount;
  // The remainder of a negative number is negative in C++, so 256 is added before the second
  // remainder: -10 becomes 246.
  return static_cast<BYTE>(((moved % 256) + 256) % 256);
}

}  // namespace

COLORREF ShiftColour(COLORREF colour, int amount) {
  return RGB(ShiftChannel(GetRValue(colour), amount), ShiftChannel(GetGValue(colour), amount),
             ShiftChannel(GetBValue(colour), amount));
}

// The parameter is a copy, so a set can be handed its own colour, as CreateGraphObjects does to
// rebuild the objects after SetSchemeColours.
void ThemeColourSet::Set(COLORREF c) {
  DeleteObjects();
  colour = c;
  brush.CreateSolidBrush(colour);
  pen.CreatePen(PS_SOLID, 1, colour);
  contrastColour = ShiftColour(colour, 70);
  contrastBrush.CreateSolidBrush(contrastColour);
  contrastPen.CreatePen(PS_SOLID, 1, contrastColour);
}

void ThemeColourSet::DeleteObjects() {
  DeleteGdiObjectSafe(brush);
  DeleteGdiObjectSafe(pen);
  DeleteGdiObjectSafe(contrastBrush);
  DeleteGdiObjectSafe(contrastPen);
}

// Copies only what a scheme holds; the metrics in words 0 to 5 and the contrast colours, which Set
// derives, are left out.
ColourScheme Theme::GetSchemeColours() const {
  ColourScheme scheme;
  for (int i = 0; i < ColourScheme::kGraphCount; ++i) {
    scheme.graphColours[static_cast<std::size_t>(i)] = words[static_cast<std::size_t>(i + ColourScheme::kFirstWord)];
  }
  for (int i = 0; i < kColourSetCount; ++i) {
    scheme.setColours[static_cast<std::size_t>(i)] = colourSets[static_cast<std::size_t>(i)].colour;
  }
  return scheme;
}

// Stores values only. Until CreateGraphObjects runs, pens, brushes and contrast colours still show
// the previous scheme.
void Theme::SetSchemeColours(const ColourScheme& scheme) {
  for (int i = 0; i < ColourScheme::kGraphCount; ++i) {
    words[static_cast<std::size_t>(i + ColourScheme::kFirstWord)] = scheme.graphColours[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < kColourSetCount; ++i) {
    colourSets[static_cast<std::size_t>(i)].colour = scheme.setColours[static_cast<std::size_t>(i)];
  }
}

void Theme::CreateGraphObjects() {
  for (int i = 0; i < kGraphPenCount; ++i) {
    const PenSpec& p = kGraphPens[i];
    RemakePen(graphPens[static_cast<std::size_t>(i)], p.style, p.width, Colour(p.word));
  }
  for (int i = 0; i < 6; ++i) RemakeBrush(graphBrushes[static_cast<std::size_t>(i)], Colour(kGraphBrushWords[i]));
  // These two brushes come from the interface block. Before SetInterfaceColours has filled it they
  // would be black, and after a change to words 30 or 31 this method has to run again.
  for (int i = 0; i < 2; ++i) {
    RemakeBrush(graphBrushes[static_cast<std::size_t>(6 + i)], InterfaceColourOf(kGraphBrushInterfaceWords[i]));
  }
  RemakeBrush(shiftedBackgroundBrush, ShiftColour(Colour(kGraphBackgroundWord), 40));
  for (auto& set : colourSets) set.Set(set.colour);
}

void Theme::SetInterfaceColours(int style, const std::array<COLORREF, 5>& skinColours) {
  // Styles 0 and 1 both read row 0 and higher styles row 1: word 40 is entry 7 of the row, RGB(0,
  // 120, 215) for style 1 and RGB(72, 169, 197) for style 2.
  const int look = style >= 2 ? 1 : 0;
  for (int i = 0; i < 33; ++i) interfaceColours[static_cast<std::size_t>(i)] = kCommonInterfaceColours[i];
  // Has to follow the common colours, whose zeros for words 15 to 19 would otherwise wipe out the
  // skin.
  for (int i = 0; i < 5; ++i) interfaceColours[static_cast<std::size_t>(kSkinColour1 + i)] = skinColours[static_cast<std::size_t>(i)];
  for (int i = 0; i < 27; ++i) interfaceColours[static_cast<std::size_t>(33 + i)] = kLookColours[look][i];
}

// Needs SetInterfaceColours and keyOutlinePenWidth to be set beforehand, since it takes both as
// they stand.
void Theme::CreateInterfaceObjects() {
  for (int i = 0; i < kInterfaceBrushCount; ++i) {
    RemakeBrush(interfaceBrushes[static_cast<std::size_t>(i)], InterfaceColourOf(kInterfaceBrushWords[i]));
  }
  for (int g = 0; g < 3; ++g) {
    for (int k = 0; k < 3; ++k) {
      RemakeBrush(cellBrushes[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)],
                  InterfaceColourOf(kCellBrushWords[g][k]));
    }
  }
  RemakeBrush(cellHighlightBrush, InterfaceColourOf(kCellHighlight4));
  for (int i = 0; i < kLevelBrushCount; ++i) RemakeBrush(levelBrushes[static_cast<std::size_t>(i)], kLevelColours[i]);
  for (int i = 0; i < kInterfacePenCount; ++i) {
    const PenSpec& p = kInterfacePens[i];
    // Deleted outside the test below because RemakePen would go on to create a pen; entry 6 with
    // word -1 has to stay without a handle.
    DeleteGdiObjectSafe(interfacePens[static_cast<std::size_t>(i)]);
    if (p.word >= 0) interfacePens[static_cast<std::size_t>(i)].CreatePen(p.style, p.width, InterfaceColourOf(p.word));
  }
  RemakePen(keyOutlinePen, PS_SOLID, keyOutlinePenWidth, InterfaceColourOf(kSkinColour5));
}

// Wrappers without a handle are skipped, so this may run on a half-filled record or twice in a
// row. Colours, face name and metrics stay, and the Create methods can rebuild the pens and
// brushes from them.
void Theme::DeleteObjects() {
  for (auto& p : graphPens) DeleteGdiObjectSafe(p);
  for (auto& b : graphBrushes) DeleteGdiObjectSafe(b);
  for (auto& b : interfaceBrushes) DeleteGdiObjectSafe(b);
  for (auto& group : cellBrushes) {
    for (auto& b : group) DeleteGdiObjectSafe(b);
  }
  DeleteGdiObjectSafe(cellHighlightBrush);
  for (auto& b : levelBrushes) DeleteGdiObjectSafe(b);
  DeleteGdiObjectSafe(shiftedBackgroundBrush);
  for (auto& p : interfacePens) DeleteGdiObjectSafe(p);
  DeleteGdiObjectSafe(keyOutlinePen);
  for (auto& f : fonts) DeleteGdiObjectSafe(f);
  for (auto& n : numberFonts) DeleteGdiObjectSafe(n.font);
  for (auto& s : colourSets) s.DeleteObjects();
}

// Built at the first call, so callers need no start-up step. As the destructor never runs for this
// record, its objects are deleted through ReleaseTheme.
Theme& GetTheme() {
  // Never destroyed: windows may still hold its objects while the process ends.
  static Theme* theme = new Theme();
  return *theme;
}

void ReleaseTheme() {
  GetTheme().DeleteObjects();
  // The ladders live in their own static tables outside the record, so DeleteObjects does not
  // reach them. Tables that were never built hold only nulls and are passed over.
  DeleteFontTable(NormalFontTable());
  DeleteFontTable(BoldFontTable());
}
