/*
 * Turns a short list of anchor colours into a 256-entry table on first use and serves colours,
 * pens and brushes from it by clamped index. The GDI objects are built from that same table, so
 * entry i has one colour in all three forms.
 */
#include "graphs/base/ColourMap.h"

#include <array>
#include <cmath>

#include "platform/ui/GdiObjects.h"

namespace {

// The rows every sixteenth entry (and the last) of the map; the entries between them are
// interpolated per channel.
struct Anchor {
  int index;
  BYTE r, g, b;
};
// Indexes must rise strictly, since their difference is a divisor, and run from 0 to 255 so that
// no entry stays unset.
constexpr Anchor kAnchors[] = {
    {0, 0, 0, 0},       {16, 0, 0, 56},      {32, 0, 0, 112},     {48, 9, 0, 150},     {64, 35, 0, 150},
    {80, 61, 0, 150},   {96, 95, 0, 150},    {112, 133, 0, 150},  {128, 170, 1, 148},  {144, 198, 46, 91},
    {160, 225, 91, 35}, {176, 244, 131, 0},  {192, 249, 161, 0},  {208, 253, 191, 0},  {224, 255, 214, 68},
    {240, 255, 235, 164}, {255, 255, 255, 255}};

// The double keeps falling channels right: from 148 to 91, step 4 of 16 gives 133.75, rounded to
// 134.
BYTE Between(BYTE a, BYTE b, int step, int steps) {
  return static_cast<BYTE>(std::lround(a + (static_cast<double>(b) - a) * step / steps));
}

std::array<COLORREF, kColourMapSize> BuildColours() {
  std::array<COLORREF, kColourMapSize> colours{};
  for (std::size_t k = 0; k + 1 < std::size(kAnchors); ++k) {
    const Anchor& lo = kAnchors[k];
    const Anchor& hi = kAnchors[k + 1];
    const int steps = hi.index - lo.index;
    // Inclusive, so inner anchors are written twice with the same colour and entry 255 is reached.
    for (int s = 0; s <= steps; ++s) {
      colours[static_cast<std::size_t>(lo.index + s)] =
          RGB(Between(lo.r, hi.r, s, steps), Between(lo.g, hi.g, s, steps), Between(lo.b, hi.b, s, steps));
    }
  }
  return colours;
}

const std::array<COLORREF, kColourMapSize>& Colours() {
  static const std::array<COLORREF, kColourMapSize> colours = BuildColours();
  return colours;
}

struct ColourMapGdi {
  std::array<CPen, kColourMapSize> pens;
  std::array<CBrush, kColourMapSize> brushes;
};

// Never freed: the objects are shared by every colour map while the program runs.
ColourMapGdi*& Gdi() {
  static ColourMapGdi* gdi = nullptr;
  return gdi;
}

// -5 gives 0 and 300 gives 255.
std::size_t Clamped(int index) {
  if (index < 0) return 0;
  if (index >= kColourMapSize) return kColourMapSize - 1;
  return static_cast<std::size_t>(index);
}

}  // namespace

COLORREF ColourMapColour(int index) { return Colours()[Clamped(index)]; }

void InitColourMapGdi() {
  if (Gdi() != nullptr) return;
  auto* gdi = new ColourMapGdi;
  for (std::size_t i = 0; i < kColourMapSize; ++i) {
    gdi->pens[i].CreatePen(PS_SOLID, 1, Colours()[i]);
    gdi->brushes[i].CreateSolidBrush(Colours()[i]);
  }
  // Published only when all pens and brushes exist.
  Gdi() = gdi;
}

// Creates the objects itself if needed, so no earlier InitColourMapGdi call is required.
CPen& ColourMapPen(int index) {
  InitColourMapGdi();
  return Gdi()->pens[Clamped(index)];
}

CBrush& ColourMapBrush(int index) {
  InitColourMapGdi();
  return Gdi()->brushes[Clamped(index)];
}
