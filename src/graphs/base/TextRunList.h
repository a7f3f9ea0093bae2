#pragma once
// A line of text pieces in different sizes of the theme's number fonts (a big value and
// its smaller unit, say), measured and drawn as one line.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class CFont;

class TextRunList {
 public:
  struct Run {
    CString text;
    int step = 0;
    CFont* font = nullptr;
  };

  // A run without a font yet.
  void Add(const CString& text, int step) { runs_.push_back(Run{text, step, nullptr}); }
  // Each run's font becomes number font clamp(step + delta, 0, 7).
  void ScaleFonts(int delta);
  // Total width and largest height of the runs in their fonts.
  SIZE Measure(CDC* dc) const;
  // From the rectangle's left edge, each run in its font, single line, centred vertically.
  void Draw(CDC* dc, const RECT& rect) const;
  void Clear() { runs_.clear(); }
  const std::vector<Run>& Runs() const { return runs_; }

 private:
  std::vector<Run> runs_;
};
