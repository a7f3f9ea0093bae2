#pragma once
// The machine-condition tile of the ISO 10816 zones: the icon, "10816", a title and the
// value at the right, and a circle in the zone's colour with its letter A to D.

#include "controls/tiles/DisplayIcon.h"
#include "platform/base/CString.h"

class DisplayIconIso : public DisplayIcon {
 public:
  // What DrawZone drew, as bits.
  static constexpr int kDrewStandard = 1;
  static constexpr int kDrewTitle = 2;
  static constexpr int kDrewValue = 4;
  static constexpr int kDrewZone = 8;

  // The icon, then the zone circle: diameter twice the F9 height (at most the inner height),
  // centred vertically, one radius right of the icon.
  void Layout(const RECT& rect) override;
  const CRect& GetZoneRect() const { return zoneRect_; }
  // Zone 0 none, 1 A, 2 B, 3 C, 4 D. Texts that do not fit the tile's height are left out:
  // "10816" below three lines, the title below two (unless there is no value text).
  int DrawZone(CDC* dc, const CString& title, const CString& valueText, int zone);

 private:
  CRect zoneRect_;
};
