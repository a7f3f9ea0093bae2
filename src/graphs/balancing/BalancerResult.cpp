#include "graphs/balancing/BalancerResult.h"

#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "datamodel/units/Unit.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsBalancing.h"

void BalancerResult::Set(const BalancerSplitCorrection& correction, int positions, const CString& unit) {
  correction_ = correction;
  positions_ = positions >= 3 ? positions : 0;
  unit_ = unit;
  valid_ = PolarPlot::IsPresent(correction.mass) && PolarPlot::IsPresent(correction.angle);
}

int BalancerResult::NumberStep(int positions) {
  if (positions > kMaxWedges) return 4;
  return positions > 24 ? 2 : 1;
}

CString BalancerResult::MassText(double mass, const CString& unit) {
  CString text;
  if (!PolarPlot::IsPresent(mass)) return CString(L"-");
  text.Format(L"%.4g %s", mass, unit.GetString());
  return text;
}

CString BalancerResult::AngleText(double angle) {
  CString text;
  if (!PolarPlot::IsPresent(angle)) return CString(L"-");
  text.Format(L"%+.1f\u00B0", angle);
  return text;
}

void BalancerResult::DrawWeight(CDC* dc, int radius, double angle, double mass) {
  if (!PolarPlot::IsPresent(angle)) return;
  plot_.DrawCross(dc, radius, angle, 6);
  plot_.DrawRadialTick(dc, radius, angle, radius / 6);
  CString label = MassText(mass, unit_);
  label += L" ";
  label += AngleText(angle);
  plot_.DrawTextOutside(dc, radius + 8, angle, label);
}

void BalancerResult::Draw(CDC* dc, const RECT& rect) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  RECT area = rect;
  if (!title_.IsEmpty()) {
    const int height = GetDCFontHeight(dc);
    RECT line{rect.left, rect.top + 2, rect.right, rect.top + 2 + height};
    dc->DrawText(title_, &line, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    area.top = line.bottom + 2;
  }
  const int labelRoom = 2 * GetDCFontHeight(dc) + MeasureAngleLabelWidth(dc);
  plot_ = PolarPlot();
  plot_.SetRect(area, 1.0, 4, labelRoom, labelRoom, GetDCFontHeight(dc) + 4, GetDCFontHeight(dc) + 4, false);
  const int radius = plot_.scaleRadius;
  if (radius <= 0) {
    dc->SelectObject(old);
    return;
  }
  plot_.DrawCircle(dc, radius);
  if (positions_ >= 3) {
    plot_.SetSegmentCount(positions_);
    if (positions_ <= kMaxWedges) plot_.DrawSegments(dc, radius, positions_);
    plot_.DrawSegmentNumbers(dc, radius - GetDCFontHeight(dc), NumberStep(positions_), {});
  }
  if (valid_) {
    if (correction_.kind == BalancerSplitCorrection::Positions || correction_.kind == BalancerSplitCorrection::Angles) {
      DrawWeight(dc, radius, correction_.angle1, correction_.mass1);
      DrawWeight(dc, radius, correction_.angle2, correction_.mass2);
    } else {
      DrawWeight(dc, radius, correction_.angle, correction_.mass);
    }
  }
  dc->SelectObject(old);
}

void BalanceResultPainter::Draw(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project) {
  const int planes = project.PlaneCount() > 1 ? 2 : 1;
  const int width = (rect.right - rect.left) / planes;
  const CString unit = project.settings.massUnit.ToWString();
  for (int plane = 0; plane < planes; ++plane) {
    BalancerSplitCorrection total;
    BalancerResult diagram;
    if (project.GetTotalCorrection(plane, total)) diagram.Set(total, project.PositionCount(plane), unit);
    CString title;
    title.Format(L"%s %d", g_TextsBalancer.Plane.GetString(), plane + 1);
    diagram.SetTitle(title);
    const RECT column{rect.left + plane * width, rect.top, rect.left + (plane + 1) * width, rect.bottom};
    diagram.Draw(dc, column);
  }
}
