#pragma once
// A solid pen of width 1 and a solid brush of one colour, drawn with as a pair (the
// zones and limit lines of an alarm level).

#include "platform/ui/GdiObjects.h"

class PenBrush {
 public:
  explicit PenBrush(COLORREF colour);
  PenBrush(const PenBrush&) = delete;
  PenBrush& operator=(const PenBrush&) = delete;

  COLORREF GetColour() const { return colour_; }
  CPen& GetPen() { return pen_; }
  CBrush& GetBrush() { return brush_; }

 private:
  COLORREF colour_;
  CPen pen_;
  CBrush brush_;
};
