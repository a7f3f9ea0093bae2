/*
 * Draws a rotor with its correction weights, and a results picture that sets such a diagram above
 * a table of values for each plane. BalancerResult stores what Set and SetRotor receive; Draw then
 * sizes the plot, orients it, adds the pointer, labels and rotation arrow, and places the weights
 * last. The order matters, as the labels avoid boxes recorded by the pointer and the arc's label
 * avoids the box left by the weight. BalanceResultPainter builds a temporary BalancerResult per
 * plane from the project and passes the same correction to ValueRows for the table.
 */
#include "graphs/balancing/BalancerResult.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "controls/Theme.h"
#include "controls/EmfPicture.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/units/Unit.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

// Validity rests on the total mass and angle, even when the correction is split; DrawWeights
// checks the parts one by one. Fewer than three positions are stored as 0, which selects the free
// angle scale in Draw.
void BalancerResult::Set(const BalancerSplitCorrection& correction, int positions, const CString& unit) {
  correction_ = correction;
  positions_ = positions >= 3 ? positions : 0;
  unit_ = unit;
  valid_ = PolarPlot::IsPresent(correction.mass) && PolarPlot::IsPresent(correction.angle);
}

void BalancerResult::SetRotor(std::uint32_t direction, bool countedAgainst, double pointer, bool arc) {
  direction_ = direction;
  countedAgainst_ = countedAgainst;
  pointer_ = pointer;
  arc_ = arc;
}

// Integer division makes the step grow with the count: 12 positions give 1, 20 give 2 and 60 give
// 4, so every fourth number.
int BalancerResult::NumberStep(int positions) { return positions / 20 + 1; }

EmfPicture* BalancerResult::WeightIcon() {
  // User-interface thread only; loaded again when the work folder changes.
  static std::wstring loadedFrom;
  // The static keeps ownership, so callers must not delete the picture or hold its pointer past a
  // later call, which may replace it.
  static std::unique_ptr<EmfPicture> icon;
  const std::wstring path = JoinPath(AppPaths::Get().BalancerBmpDir, L"mass.emf");
  if (path != loadedFrom) {
    // Remembered before loading, so a failed load leaves a null icon and is not tried again on
    // each draw while the path stays the same.
    loadedFrom = path;
    icon = std::make_unique<EmfPicture>();
    if (!icon->Load(path.c_str())) icon.reset();
  }
  return icon.get();
}

// The plus flag writes the sign of positive angles as well, so 45 becomes +45.0 followed by the
// degree sign.
CString BalancerResult::AngleText(double angle) {
  CString text;
  if (!PolarPlot::IsPresent(angle)) return CString(L"-");
  text.Format(L"%+.1f\u00B0", angle);
  return text;
}

void BalancerResult::Orient() {
  // With no defined direction there is nothing to count with or against, so the angles grow
  // counter-clockwise.
  if (direction_ != 0 && direction_ != 1) {
    plot_.SetZeroAngle(90);
    plot_.SetClockwise(false);
    return;
  }
  // Counting against the rotation reverses the sense: direction 1 gives clockwise angles when
  // counted against and counter-clockwise ones otherwise.
  const bool clockwise = countedAgainst_ ? direction_ == 1 : direction_ == 0;
  plot_.SetClockwise(clockwise);
  // The sign of the zero angle changes with the sense, which keeps 0 at the top in both cases.
  plot_.SetZeroAngle(clockwise ? -90 : 90);
}

// Adds two boxes to the markers, one for the pointer and one for its legend, or none without a
// pointer angle. It must run before the labels are drawn, since they read that list.
void BalancerResult::DrawPointer(CDC* dc, int rim, int textHeight, std::vector<RECT>& markers) {
  if (!PolarPlot::IsPresent(pointer_)) return;
  RECT box{};
  plot_.DrawRimPointer(dc, rim + 2, textHeight, pointer_, box);
  markers.push_back(box);
  // The legend at the top left: a small triangle and what it stands for.
  const CString text = CString(L": ") + g_TextsBalancer.TrialPosition;
  const CSize size = dc->GetTextExtent(text);
  // Two thirds of the text height but at least 4 pixels: a text 15 high gets a triangle of 10.
  const int h = std::max(4, size.cy * 2 / 3);
  const int left = plot_.rect.left + 2, bottom = plot_.rect.top + 2 + size.cy;
  // Pointing down like the pointer on the rim at the top of the diagram.
  const POINT corners[3] = {{left, bottom - 2 - h}, {left + h, bottom - 2 - h}, {left + h / 2, bottom - 2}};
  // Filled with the brush selected in the DC, so this has to happen before Draw switches to the
  // null brush.
  dc->Polygon(corners, 3);
  RECT line{left + h + 2, bottom - size.cy, left + h + 2 + size.cx, bottom};
  dc->DrawText(text, &line, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  markers.push_back(RECT{left, line.top, line.right, line.bottom});
}

void BalancerResult::DrawWeights(CDC* dc, int iconRadius, int iconHalf) {
  EmfPicture* icon = WeightIcon();
  auto weight = [&](double angle) {
    if (PolarPlot::IsPresent(angle)) plot_.DrawIconAt(dc, iconRadius, angle, icon, iconHalf);
  };
  // Positions are usable only if the plot was divided into segments, which Draw does from three
  // positions on. Otherwise a split onto positions is shown at its two angles.
  if (correction_.kind == BalancerSplitCorrection::Positions && positions_ >= 3) {
    for (int position : {correction_.position1, correction_.position2}) {
      // Positions count from 1; a smaller number means that this part has no place and gets no
      // symbol.
      if (position >= 1) plot_.DrawSegmentIcon(dc, iconRadius, position, icon, iconHalf);
    }
  } else if (correction_.kind == BalancerSplitCorrection::Positions ||
             correction_.kind == BalancerSplitCorrection::Angles) {
    weight(correction_.angle1);
    weight(correction_.angle2);
  } else {
    // A single weight is wrapped to the half turn on either side of 0, as for the arc, so both use
    // the same angle.
    weight(WrapAngle180(correction_.angle));
  }
}

void BalancerResult::DrawArc(CDC* dc, int rim, double angle) {
  if (!arc_ || !PolarPlot::IsPresent(angle) || std::fabs(angle) < 10.0) return;
  // Copied first, because the calls below go through the same plot and the label must be compared
  // with the weight's box. DrawWeights has to run before this for the box to be the weight's.
  const RECT weightBox = plot_.lastBox;
  CPen red(PS_SOLID, 2, RGB(255, 0, 0));
  CPen* oldPen = dc->SelectObject(&red);
  plot_.DrawArc(dc, rim, 0, angle);
  const int tick = std::max(2, GetTextSizeInFont(&GetTheme().SmallFont(), CString(L"8")).cy / 4);
  plot_.DrawRadialTick(dc, rim, 0, tick);
  plot_.DrawRadialTick(dc, rim, angle, tick);
  const COLORREF oldText = dc->SetTextColor(RGB(255, 0, 0));
  // Inside the rim at half the angle, moved towards 0 while it covers the weight.
  const CString label = g_TextsBalancer.ArcShortcut;
  double at = angle / 2;
  RECT box = plot_.LabelBox(dc, rim, at, label);
  // Ends after ten steps even if the label still overlaps, and the last box is then used. For an
  // angle of 40 the label is tried at 20, 15, 10 and so on; for -40 at -20, -15, -10.
  for (int step = 0; step < 10 && IntersectsAnyRect(box, {weightBox}); ++step) {
    at += angle < 0 ? 5 : -5;
    box = plot_.LabelBox(dc, rim, at, label);
  }
  arcLabelAngle_ = at;
  dc->DrawText(label, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  dc->SetTextColor(oldText);
  // The red pen is local and must be out of the DC before it is destroyed at the end of this
  // method.
  dc->SelectObject(oldPen);
}

void BalancerResult::Draw(CDC* dc, const RECT& rect) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  const COLORREF ink = theme.InterfaceColourOf(Theme::kTextColour);
  dc->SetTextColor(ink);
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  CPen pen(PS_SOLID, 2, ink);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush fill(ink);
  CBrush* oldBrush = dc->SelectObject(&fill);
  // Used at both exits after this point: the pen and brush are locals, and the DC must not keep
  // them selected once they are gone.
  auto restore = [&] {
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
  };
  const int textHeight = GetDCFontHeight(dc);
  RECT area = rect;
  if (!title_.IsEmpty()) {
    RECT line{rect.left, rect.top + 2, rect.right, rect.top + 2 + textHeight};
    dc->DrawText(title_, &line, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    area.top = line.bottom + 2;
  }
  const int labelWidth = MeasureAngleLabelWidth(dc);
  plot_ = PolarPlot();
  plot_.SetRect(area, 100.0, 0, labelWidth, labelWidth, 2 * textHeight, labelWidth + textHeight, false);
  const int rim = plot_.outerRadius;
  // An area too small for the margins leaves no radius to draw in.
  if (rim <= 0) {
    restore();
    return;
  }
  // Must come before anything is placed by angle, as it sets where 0 lies and which way angles
  // grow.
  Orient();
  std::vector<RECT> markers;
  DrawPointer(dc, rim, textHeight, markers);
  // From here the circles are outlines; with the ink brush still selected the rim would become a
  // solid disc.
  dc->SelectStockObject(NULL_BRUSH);
  const int labelRadius = rim + labelWidth / 2;
  if (positions_ >= 3) {
    plot_.SetSegmentCount(positions_);
    if (positions_ <= kMaxWedges) plot_.DrawSegments(dc, rim, positions_);
    plot_.DrawCircle(dc, rim);
    // The hub has a tenth of the rim's radius: 15 pixels for a rim of 150.
    plot_.DrawCircle(dc, rim / 10);
    plot_.DrawSegmentNumbers(dc, labelRadius, NumberStep(positions_), markers);
  } else {
    plot_.DrawCircle(dc, rim);
    plot_.DrawCircle(dc, rim / 10);
    plot_.DrawAngleScale(dc, labelRadius, 30, markers);
  }
  plot_.DrawRotationArrow(dc, rim + labelWidth, static_cast<int>(direction_));
  // The solid brush returns for the weights, which are drawn as discs when there is no icon.
  dc->SelectObject(&fill);
  const int iconHalf = std::max(3, textHeight / 2);
  // Leaves room for half the diagonal of the square icon, so its corners stay inside the rim at
  // any angle. With a half width of 8 that is 11.3, rounded up to 12, and 2 more pixels: a rim of
  // 150 gives a radius of 136.
  const int iconRadius = rim - static_cast<int>(std::ceil(std::sqrt(2.0) * iconHalf)) - 2;
  // Reset on each draw, so a picture without an arc does not report the label of an earlier one.
  arcLabelAngle_ = std::nan("");
  if (valid_) {
    DrawWeights(dc, iconRadius, iconHalf);
    // Only a single weight gets an arc. Wrapping takes it the short way round: 270 degrees is
    // drawn as -90.
    if (correction_.kind == BalancerSplitCorrection::Plain) DrawArc(dc, rim, WrapAngle180(correction_.angle));
  }
  restore();
}

// Draws one or two columns: a plane count above 1 gives two, and anything else gives one.
void BalanceResultPainter::Draw(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project) {
  const int planes = project.PlaneCount() > 1 ? 2 : 1;
  const int width = (rect.right - rect.left) / planes;
  for (int plane = 0; plane < planes; ++plane) {
    const RECT column{rect.left + plane * width, rect.top, rect.left + (plane + 1) * width, rect.bottom};
    DrawPlane(dc, column, project, plane);
  }
}

std::vector<BalanceResultPainter::Row> BalanceResultPainter::ValueRows(const BalancerSplitCorrection& total,
                                                                       bool valid, const CString& massUnit) {
  const CString massText = L"[" + massUnit + L"]";
  auto mass = [valid](double value) {
    return valid && PolarPlot::IsPresent(value) ? FormatDisplayValueSigned(value, false) : CString(L"-");
  };
  auto numbered = [](const CString& label, int number) {
    CString text;
    text.Format(L"%s %d:", label.GetString(), number);
    return text;
  };
  // Only a valid split onto positions gives four rows. A split onto angles shows its total mass
  // and angle in two rows, and so does an invalid correction, with dashes for values.
  if (valid && total.kind == BalancerSplitCorrection::Positions) {
    auto position = [](int value) { return value >= 1 ? FormatInt(value) : CString(L"-"); };
    return {{numbered(g_TextsCommon.Mass, 1), mass(total.mass1), massText},
            {numbered(g_TextsBalancer.Component, 1), position(total.position1), CString()},
            {numbered(g_TextsCommon.Mass, 2), mass(total.mass2), massText},
            {numbered(g_TextsBalancer.Component, 2), position(total.position2), CString()}};
  }
  const CString angle = valid && PolarPlot::IsPresent(total.angle) ? FormatPhase(total.angle) : CString(L"-");
  return {{g_TextsCommon.Mass + L":", mass(total.mass), massText},
          {g_TextsBalancer.Angle + L":", angle, CString(L"[\u00B0]")}};
}

void BalanceResultPainter::DrawRows(CDC* dc, const RECT& rect, const std::vector<Row>& rows) {
  CFont* font = &GetTheme().Font(Theme::kAxisFont);
  CFont* oldFont = dc->SelectObject(font);
  const int line = GetDCFontHeight(dc);
  int labelWidth = 0;
  // The widest label sets the column width for all rows, so that the values line up.
  for (const Row& row : rows) labelWidth = std::max(labelWidth, static_cast<int>(dc->GetTextExtent(row.label).cx));
  // Reserves the width of a long sample number, so the units stay in place whatever the values
  // are; a longer value is shrunk to fit.
  const int valueWidth = dc->GetTextExtent(CString(L"+88.8e+88")).cx;
  int top = rect.top;
  for (const Row& row : rows) {
    // The right edges are limited to the rectangle, so in a narrow column the cells shrink, down
    // to no width, instead of reaching into the next plane.
    const RECT label{rect.left + 5, top, std::min(rect.right, rect.left + 5 + labelWidth), top + line};
    const RECT value{label.right, top, std::min(rect.right, label.right + valueWidth), top + line};
    const RECT unit{std::min(rect.right, value.right + 5), top, rect.right, top + line};
    DrawTextShrinkToFit(dc, row.label, label, font, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextShrinkToFit(dc, row.value, value, font, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextShrinkToFit(dc, row.unit, unit, font, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    top += line;
  }
  dc->SelectObject(oldFont);
}

void BalanceResultPainter::DrawPlane(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project, int plane) {
  if (dc == nullptr) return;
  const CString unit = project.settings.massUnit.ToWString();
  BalancerSplitCorrection total;
  const bool valid = project.GetTotalCorrection(plane, total);
  BalancerResult diagram;
  // Without a valid total the diagram keeps its unset state: the rotor is still drawn with its
  // angle scale, but without weights.
  if (valid) diagram.Set(total, project.PositionCount(plane), unit);
  // Until a trial weight has been entered the angle is NaN, which makes DrawPointer leave out both
  // the pointer and its legend.
  const double pointer = project.TrialWeightEntered(plane) ? project.GetTrialWeightAngle(plane) : std::nan("");
  diagram.SetRotor(project.RunAngleMode(plane), project.settings.angleCounting != 0, pointer, false);
  CString title;
  title.Format(L"%s %d", g_TextsBalancer.Plane.GetString(), plane + 1);
  diagram.SetTitle(title);
  // The table takes five lines at the bottom (four rows and a blank line above them).
  CFont* oldFont = dc->SelectObject(&GetTheme().Font(Theme::kAxisFont));
  // The axis font is selected just to measure a line, because the table is drawn in it and its
  // height decides how much room the diagram gets.
  const int line = GetDCFontHeight(dc);
  dc->SelectObject(oldFont);
  RECT area = rect;
  // A height of 300 with lines of 15 leaves 225 for the diagram; the table then starts at 240 and
  // its four rows fill the last 60. With less than five lines of height the diagram's area is
  // empty and Draw returns early.
  area.bottom = std::max(rect.top, rect.bottom - 5 * line);
  diagram.Draw(dc, area);
  const COLORREF oldColour = dc->SetTextColor(GetTheme().InterfaceColourOf(Theme::kTextColour));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  DrawRows(dc, RECT{rect.left, area.bottom + line, rect.right, rect.bottom}, ValueRows(total, valid, unit));
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}
