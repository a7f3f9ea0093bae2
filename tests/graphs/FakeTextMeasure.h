#pragma once
// Texts measured at a fixed width per character and a fixed height: layouts whose
// expected positions can be worked out by hand.

#include "graphs/axes/AxeTextMeasure.h"

namespace pm::test {

class FakeTextMeasure : public AxeTextMeasure {
 public:
  FakeTextMeasure(int charWidth = 8, int height = 12) : charWidth_(charWidth), height_(height) {}
  SIZE Measure(const CString& text) const override {
    return SIZE{static_cast<LONG>(text.GetLength() * charWidth_), static_cast<LONG>(height_)};
  }

 private:
  int charWidth_;
  int height_;
};

}  // namespace pm::test
