/*
 * Paints the background strip behind a group of keys: a rounded outline open towards one side,
 * with separator lines between the keys. AddKeys only stores the positions and the kind, which
 * OnPaint reads at the next paint.
 */
#include "controls/keys/KeyboardPanel.h"

#include "controls/Theme.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/WndDc.h"

namespace {
constexpr int kCornerRadius = 10;
// How far the outline runs past the window on the side facing the screen edge.
constexpr int kOpenSide = 10;
}  // namespace

KeyboardPanel::~KeyboardPanel() { DestroyWindow(); }

void KeyboardPanel::AddKeys(const std::vector<int>& positions, int kind) {
  positions_ = positions;
  kind_ = kind;
}

BOOL KeyboardPanel::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }  // the paint fills everything

void KeyboardPanel::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Theme& theme = GetTheme();
  dc.FillRect(&client, &theme.interfaceBrushes[Theme::kKeyboardBrush]);
  const int m = GetMainLayout().keyboardPenWidth;
  const int d = m / 2;
  const int w = client.Width();
  const int h = client.Height();
  const COLORREF outline = theme.InterfaceColourOf(Theme::kSkinColour5);
  // The side beyond the window is clipped away together with its rounded corners, which leaves the
  // strip open there.
  CRect frame;
  switch (kind_) {
    case kLeftStrip: frame.SetRect(-kOpenSide, d, w - d, h - d); break;
    case kBottomStrip: frame.SetRect(d, d, w - d, h + kOpenSide); break;
    default: frame.SetRect(d, d, w + kOpenSide, h - d); break;
  }
  DrawRoundRect(&dc, frame, outline, kCornerRadius, m);
  if (positions_.size() < 3 || m <= 0) return;
  CPen pen(PS_SOLID, m, outline);
  CPen* old = dc.SelectObject(&pen);
  // The first and last positions are the strip's ends and get no line. With a pen of 4, d is 2, so
  // a position of 60 draws at 62, and the line stops 16 short of the closed side.
  for (std::size_t i = 1; i + 1 < positions_.size(); ++i) {
    const int at = d + positions_[i];
    switch (kind_) {
      case kLeftStrip:
        dc.MoveTo(0, at);
        dc.LineTo(w - 4 * m, at);
        break;
      case kBottomStrip:
        dc.MoveTo(at, h);
        dc.LineTo(at, 4 * m);
        break;
      default:
        dc.MoveTo(w, at);
        dc.LineTo(4 * m, at);
        break;
    }
  }
  // The pen must be deselected before it is destroyed at the end of the function.
  dc.SelectObject(old);
}
