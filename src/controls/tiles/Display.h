#pragma once
// The base of the value tiles that graphs paint into their memory picture: a rectangle in
// the graph, the inner rectangle (3 pixels smaller on every side when the tile is framed),
// the regions of both, and the 3-pixel frame. Tiles are plain objects, not windows.

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

class CDC;

class Display {
 public:
  static constexpr int kFrameWidth = 3;

  Display() = default;
  virtual ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Called after every change of the rectangle.
  virtual void OnChanged() {}

  // Stores the rectangle, the inner rectangle and both regions, then OnChanged.
  void SetRect(const RECT& rect);
  // When the flag changes, the rectangles and regions are made again.
  void SetFramed(bool framed);
  void ReleaseRegions();

  const CRect& GetRect() const { return rect_; }
  const CRect& GetInnerRect() const { return inner_; }
  bool IsFramed() const { return framed_; }
  CRgn& OuterRegion() { return outerRegion_; }
  CRgn& InnerRegion() { return innerRegion_; }

  // The frame in the brush of "graph not selected" when the tile is framed.
  void PaintFrame(CDC* dc);
  void ClipToInner(CDC* dc);
  static void RemoveClip(CDC* dc);

 protected:
  CRect rect_;
  CRect inner_;
  CRgn outerRegion_;
  CRgn innerRegion_;
  bool framed_ = false;
};

// The height of the normal-weight ladder's font 2 (10 points), the line of the icon tiles.
int LadderFontTwoHeight();
