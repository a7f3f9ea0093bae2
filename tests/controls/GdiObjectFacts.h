#pragma once
// What a theme's drawing objects hold, read back through the stand-in's GetLog* calls.

#include <gtest/gtest.h>

#include "platform/ui/GdiObjects.h"

inline LOGPEN PenOf(const CPen& pen) {
  LOGPEN lp{};
  EXPECT_TRUE(pen.GetLogPen(&lp));
  return lp;
}

inline COLORREF BrushColour(const CBrush& brush) {
  LOGBRUSH lb{};
  EXPECT_TRUE(brush.GetLogBrush(&lb));
  return lb.lbColor;
}

inline LOGFONT FontOf(const CFont& font) {
  LOGFONT lf{};
  EXPECT_TRUE(font.GetLogFont(&lf));
  return lf;
}
