#pragma once
// A framed blank drawing surface that its owner paints into (the service test pages): the
// owner takes the cleared memory picture from BeginDraw, draws inside GetInnerRect and
// calls Invalidate. A resize only re-makes the picture; the owner redraws.

#include "controls/CWndDoubleBuffer.h"

class CGraphPlain : public CWndDoubleBuffer {
 public:
  static constexpr int kFrameWidth = 3;

  CGraphPlain() = default;
  explicit CGraphPlain(bool framed) : framed_(framed) {}

  // The memory picture filled with the graph background and, when framed, its frame.
  CDC* BeginDraw();
  // The client area inside the frame.
  RECT GetInnerRect() const;
  // The whole window is painted again from the picture, without erasing.
  void Invalidate();
  bool IsFramed() const { return framed_; }

  void OnResize(int, int) override {}
  void Draw(CDC*) override {}

 private:
  bool framed_ = true;
};
