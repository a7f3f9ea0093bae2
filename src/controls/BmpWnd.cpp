/*
 * Fills the whole client area with the skin brush first, so that this background shows through the
 * picture's transparent parts.
 */
#include "controls/BmpWnd.h"

#include "controls/Skin.h"
#include "controls/Theme.h"
#include "platform/ui/WndDc.h"

void BmpWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush]);
  picture.DrawTransparent(&dc, client, Skin::kDefaultTransparentColour);
}
