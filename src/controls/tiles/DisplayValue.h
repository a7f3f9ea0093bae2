#pragma once
// A tile of one measured value as a row of six text items (for example "I", "1", " = ",
// the value, " ", "A"), all in fonts of the normal-weight ladder, as large as lets the row
// fit the tile. The font only ever shrinks while the tile lives, so that the value does not
// jump between sizes as it changes.

#include <array>

#include "controls/tiles/Display.h"
#include "platform/base/CString.h"

struct DisplayTextItem {
  CString text;
  CString sample;  // the widest text the item may show; empty for fixed items
  int fontStep = 0;
  CFont* font = nullptr;
  int width = 0;
  int height = 0;
  CRect rect;
  bool baseline = false;  // sits on the previous item's baseline
  UINT format = 0;
  // What was measured last, so that a repaint measures only what changed (the value).
  CFont* measuredFont = nullptr;
  CString measuredText;
  CString measuredSample;
  CSize textSize;
  CSize sampleSize;
};

class DisplayValue : public Display {
 public:
  static constexpr int kItemCount = 6;
  static constexpr int kValueItem = 3;
  static constexpr int kLargestFont = 29;
  // Kept free around the row, in pixels.
  static constexpr int kMargin = 10;

  DisplayValue() = default;
  ~DisplayValue() override = default;

  // From the stored font index (29 when none) down to the first that fits; -1 stays
  // stored when even 0 does not, the items keeping the fonts tried last.
  void FitFont(CDC* dc);
  // Whether the row fits in the fonts of the stored index (measuring the items).
  bool Fits(CDC* dc);

  DisplayTextItem& Item(int i) { return items_[static_cast<std::size_t>(i)]; }
  int GetFontIndex() const { return fontIndex_; }
  void SetTextColour(COLORREF colour) { textColour_ = colour; }
  COLORREF GetTextColour() const { return textColour_; }

  // Places the measured items in a row centred in the inner rectangle.
  void PlaceItems(CDC* dc);

 private:
  bool FitsAt(CDC* dc, int index);

  std::array<DisplayTextItem, kItemCount> items_;
  COLORREF textColour_ = 0;
  int fontIndex_ = -1;
};

// Frame, then the value as the value item in the largest font the row fits.
void PaintDisplayValue(DisplayValue& tile, CDC* dc, double value);
