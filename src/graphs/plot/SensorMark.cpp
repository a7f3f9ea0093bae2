/*
 * Sizes a labelled circle to its text, places it on a ring and draws it, with two arcs pointing
 * toward a second mark. Place computes the label's square from the stored angle and text, and the
 * drawing methods read that result. SetLabel and SetAngle rerun it with the stored ring, so label
 * and ring may be set in either order.
 */
#include "graphs/plot/SensorMark.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/GdiplusDrawing.h"
#include "core/values/AngleMath.h"
#include "platform/ui/Dc.h"

void SensorMark::SetLabel(float angle, const CString& label, COLORREF colour, CPen* pen) {
  angle_ = angle;
  label_ = label;
  colour_ = colour;
  pen_ = pen;
  Place(radius_, centreX_, centreY_);
}

void SensorMark::SetAngle(float angle) {
  if (angle == angle_) return;
  angle_ = angle;
  Place(radius_, centreX_, centreY_);
}

void SensorMark::Place(int radius, int centreX, int centreY) {
  radius_ = radius;
  centreX_ = centreX;
  centreY_ = centreY;
  const CSize text = GetTextSizeInFont(&GetTheme().Font(Theme::kStatusFont), label_);
  // The longer side of the text plus 2 is the diameter. A 14 by 12 text gives d = 16; with radius
  // 100, h is 91, so the circle reaches out to 99, just inside the ring.
  const int d = std::max(text.cx, text.cy) + 2;
  const double a = angle_ * 0.017453292519943295;
  const int h = radius - (d / 2 + 1);
  labelCentre_ = POINT{centreX + static_cast<int>(h * std::sin(a)), centreY - static_cast<int>(h * std::cos(a))};
  labelRect_ = RECT{labelCentre_.x - d / 2, labelCentre_.y - d / 2, labelCentre_.x - d / 2 + d,
                    labelCentre_.y - d / 2 + d};
}

void SensorMark::DrawLabel(CDC* dc) {
  const COLORREF colour = dc->SetTextColor(colour_);
  CFont* font = dc->SelectObject(&GetTheme().Font(Theme::kStatusFont));
  CPen* pen = pen_ ? dc->SelectObject(pen_) : nullptr;
  // The hollow brush keeps the ellipse, drawn after the text, from painting over it.
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  const int mode = dc->SetBkMode(TRANSPARENT);
  RECT r = labelRect_;
  dc->DrawText(label_, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  dc->Ellipse(&labelRect_);
  dc->SetBkMode(mode);
  dc->SelectObject(brush);
  if (pen) dc->SelectObject(pen);
  dc->SelectObject(font);
  dc->SetTextColor(colour);
}

void SensorMark::DrawArrow(CDC* dc, const SensorMark& other) {
  // Marks this close leave no room for an arc between them.
  if (!(AngleDistance(angle_, other.angle_) >= 5.0)) return;
  const int r = radius_ - (labelRect_.right - labelRect_.left) / 2;
  if (r <= 0) return;
  const double diff = static_cast<double>(other.angle_) - angle_;
  const int s = RotationDirection(angle_, other.angle_);
  const float sweep = static_cast<float>(s * std::min(std::fabs(diff) - 5.0, 30.0));
  // The difference isn't wrapped: from 300 to 60 it is -240 and mid is 180, the far side. The
  // second arc, half a turn on, then lies between the marks.
  const float mid = static_cast<float>(angle_ + diff / 2.0);
  const RECT box{centreX_ - r, centreY_ - r, centreX_ + r, centreY_ + r};
  const COLORREF colour = GetTheme().Colour(13);
  DrawArrowArc(dc, colour, 2.0f, box, mid - sweep / 2 - 90.0f, sweep, 6, 0);
  DrawArrowArc(dc, colour, 2.0f, box, mid + 180.0f - sweep / 2 - 90.0f, sweep, 6, 0);
}
