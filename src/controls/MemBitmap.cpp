/*
 * Renders a skin picture once into a memory bitmap and then copies it into target rectangles. Load
 * draws the picture over the background and mirrors it on request; Draw copies it unchanged,
 * stretched or centred, depending on the size of the box and the interface style. The object is
 * itself the DC that m_bitmap is selected into, and Release resets the DC, the bitmap and the
 * stored size together.
 */
#include "controls/MemBitmap.h"

#include <algorithm>

#include "controls/Picture.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Surface.h"
#include "settings/InstrumentGlobals.h"

MemBitmap::~MemBitmap() { Release(); }

void MemBitmap::Release() {
  // The DC is deleted first, because a bitmap still selected into it cannot be deleted.
  DeleteDC();
  DeleteGdiObjectSafe(m_bitmap);
  m_width = 0;
  m_height = 0;
}

void MemBitmap::Load(const SkinPicture* source, int width, int height, CBrush* background, int mirror) {
  Release();
  Picture picture;
  // The old bitmap is already released, so a failed load leaves the object empty.
  if (!picture.Load(source)) return;
  // The size of the image overrides the width and height passed in, which count only for a picture
  // without one.
  if (picture.HasImage()) {
    width = picture.GetWidth();
    height = picture.GetHeight();
  }
  if (!CreateCompatibleDC(nullptr)) return;
  if (!m_bitmap.CreateCompatibleBitmap(this, width, height)) {
    Release();
    return;
  }
  SelectObject(&m_bitmap);
  m_width = width;
  m_height = height;
  const CRect whole(0, 0, width, height);
  if (background != nullptr) {
    FillRect(&whole, background);
    FrameRect(&whole, background);
  }
  picture.Draw(this, whole, GetSkin().transparentColour);
  // The background is one colour, so flipping the finished picture is the same as
  // drawing the picture flipped.
  if (mirror == 1) MirrorHorizontally();
}

void MemBitmap::MirrorHorizontally() {
  pm::Surface* surface = m_bitmap.GetSurface();
  if (surface == nullptr) return;
  for (int y = 0; y < surface->Height(); ++y) {
    std::uint32_t* row = surface->Row(y);
    // Reverses the row in place, so the pixels a, b, c become c, b, a.
    std::reverse(row, row + surface->Width());
  }
}

void MemBitmap::Draw(CDC* target, const RECT& rect) {
  if (target == nullptr || IsEmpty()) return;
  const CRect box(rect);
  // At equal size the picture is copied unscaled, whatever the interface style.
  if (box.Width() == m_width && box.Height() == m_height) {
    target->BitBlt(box.left, box.top, m_width, m_height, this, 0, 0, SRCCOPY);
    return;
  }
  // Styles below 2 stretch the picture to the box; from 2 up it keeps its size and is centred on
  // the panel background.
  if (GetInstrumentGlobals().interfaceStyle < 2) {
    target->StretchBlt(box.left, box.top, box.Width(), box.Height(), this, 0, 0, m_width, m_height, SRCCOPY);
    return;
  }
  target->FillRect(&box, &GetTheme().interfaceBrushes[Theme::kPanelBackgroundBrush]);
  const CPoint centre = box.CenterPoint();
  // Right and bottom are the left and top plus the full size, so an odd size loses no pixel: width
  // 5 around centre 10 runs from 8 to 13.
  const CRect placed(centre.x - m_width / 2, centre.y - m_height / 2, centre.x - m_width / 2 + m_width,
                     centre.y - m_height / 2 + m_height);
  CRect shown;
  if (!shown.IntersectRect(placed, box)) return;
  // A picture larger than the box is cut on both sides: if it is placed at -3 and the box begins
  // at 0, copying starts at its column 3.
  target->BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), this, shown.left - placed.left,
                 shown.top - placed.top, SRCCOPY);
}
