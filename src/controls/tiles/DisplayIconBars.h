#pragma once
// An icon tile with a text line beside the icon and a rising staircase of 20 level bars,
// lit from the left in the green-to-red level colours.

#include "controls/tiles/DisplayIcon.h"
#include "platform/base/CString.h"

class DisplayIconBars : public DisplayIcon {
 public:
  static constexpr int kBarCount = 20;

  DisplayIconBars() = default;
  ~DisplayIconBars() override = default;

  // Layout, then the text line right of the icon and the bar area: the inner rectangle,
  // below the text line when textLine is set.
  virtual void LayoutBars(const RECT& rect, bool textLine);
  const CRect& GetTextRect() const { return textRect_; }
  const CRect& GetSecondRect() const { return secondRect_; }
  // Bar k (0 to 19) in the bar area.
  CRect GetBarRect(int k) const;
  // The bars, the first lit ones in level brushes k, the others in the shifted background.
  void PaintBars(CDC* dc, int litBars);

 protected:
  CRect textRect_;
  CRect secondRect_;
  CRect barArea_;
  int barWidth_ = 0;
  int widthRemainder_ = 0;
  int stepHeight_ = 0;
  int heightRemainder_ = 0;
};

// Frame, icon, the text in the text line (ladder font 2, shrunk to fit) and the bars.
void PaintDisplayIcon(DisplayIconBars& tile, CDC* dc, const CString& text, int litBars);
// min(20, 1 + level * 20 / 255) bars lit; level 0 shows the icon, the text and "undef".
void PaintDisplayIconLevel(DisplayIconBars& tile, CDC* dc, const CString& text, BYTE level);
// The bars of a non-zero level.
void PaintDisplayIconBarsLevel(DisplayIconBars& tile, CDC* dc, const CString& text, BYTE level);
// How many bars a level byte lights.
int LitBarsOfLevel(BYTE level);
