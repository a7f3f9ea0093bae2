#pragma once
// One picture scaled into the window, keeping its aspect ratio, on the cell background.

#include "platform/ui/Gdiplus.h"
#include "platform/ui/Wnd.h"

namespace smart {

class ImageBox : public CWnd {
 public:
  ImageBox();
  ~ImageBox() override;

  // A visible child like a display; the picture is not owned. fitMode: whether a picture
  // smaller than the window is enlarged to fill it (non-zero) or kept at its size.
  BOOL Create(CWnd* parent, const RECT& rect, Gdiplus::Image* picture, int fitMode);
  void SetPicture(Gdiplus::Image* picture);

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  Gdiplus::Image* picture_ = nullptr;
  int fitMode_ = 0;
};

}  // namespace smart
