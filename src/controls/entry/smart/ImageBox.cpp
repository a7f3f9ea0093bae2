/*
 * Paints the theme's cell background and, over it, the picture scaled into the box that
 * FitSizeInRect works out. Only the pointer is kept, so the picture must outlive its use here or
 * be replaced through SetPicture.
 */
#include "controls/entry/smart/ImageBox.h"

#include "controls/Theme.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/WndDc.h"

namespace smart {

ImageBox::ImageBox() = default;
ImageBox::~ImageBox() { DestroyWindow(); }

BOOL ImageBox::Create(CWnd* parent, const RECT& rect, Gdiplus::Image* picture, int fitMode) {
  picture_ = picture;
  fitMode_ = fitMode;
  return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 1);
}

void ImageBox::SetPicture(Gdiplus::Image* picture) {
  picture_ = picture;
  if (m_hWnd) Invalidate();
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL ImageBox::OnEraseBkgnd(CDC*) { return TRUE; }

void ImageBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetTheme().InterfaceColourOf(Theme::kCellBackground1));
  if (!picture_) return;
  // Without a usable box the window keeps the plain background.
  RECT box{};
  if (!FitSizeInRect(static_cast<LONG>(picture_->GetWidth()), static_cast<LONG>(picture_->GetHeight()), client, box,
                     fitMode_ != 0)) {
    return;
  }
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  graphics.DrawImage(picture_, static_cast<INT>(box.left), static_cast<INT>(box.top),
                     static_cast<INT>(box.right - box.left), static_cast<INT>(box.bottom - box.top));
}

}  // namespace smart
