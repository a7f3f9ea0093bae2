#include "controls/BmpWnd.h"

#include "controls/Skin.h"
#include "controls/Theme.h"
#include "platform/ui/WndDc.h"

namespace {
// Interface brush 14: skin colour 1, the background of the main window and its pictures.
constexpr std::size_t kSkinBackgroundBrush = 14;
}  // namespace

void BmpWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[kSkinBackgroundBrush]);
  picture.DrawTransparent(&dc, client, Skin::kDefaultTransparentColour);
}
