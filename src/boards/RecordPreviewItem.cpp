/*
 * Keeps a running range per point in working arrays and copies finished points to separate shown
 * arrays, so a range still being widened stays out of what is drawn.
 */
#include "boards/RecordPreviewItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/texts/TextsCommon.h"

RecordPreviewItem::RecordPreviewItem(std::int32_t newKind, std::int32_t newChannel, bool icp, bool over)
    : kind(newKind),
      channel(newChannel),
      icpError(icp ? 1 : 0),
      overload(over ? 1 : 0),
      workMin(kPoints),
      workMax(kPoints),
      shownMin(kPoints, 0.0),
      shownMax(kPoints, 0.0) {
  ResetWork();
}

void RecordPreviewItem::ResetWork() {
  std::fill(workMin.begin(), workMin.end(), std::numeric_limits<double>::max());
  std::fill(workMax.begin(), workMax.end(), -std::numeric_limits<double>::max());
}

// The start values lie at the far ends, so the first finite value sets both limits. The point is
// not checked and must lie in 0 to kPoints - 1.
void RecordPreviewItem::Add(int point, double value) {
  if (!std::isfinite(value)) return;
  double& low = workMin[static_cast<std::size_t>(point)];
  double& high = workMax[static_cast<std::size_t>(point)];
  if (value < low) low = value;
  if (value > high) high = value;
}

// A point that got no finite value is copied as it is, its minimum still above its maximum.
void RecordPreviewItem::Publish(int count) {
  const auto n = static_cast<std::ptrdiff_t>(std::clamp(count, 0, kPoints));
  std::copy(workMin.begin(), workMin.begin() + n, shownMin.begin());
  std::copy(workMax.begin(), workMax.begin() + n, shownMax.begin());
}

CString RecordPreviewItem::GetLabel() const {
  CString label;
  if (icpError != 0) label = g_TextsError.Icp;
  if (overload != 0) {
    if (!label.IsEmpty()) label += L", ";
    label += g_TextsError.Overload;
  }
  return label;
}

// Minimums 0, 0, 5 become 5, 5, 5; if all n are 0, nothing changes.
void RecordPreviewItem::FillLeadingGap(int n) {
  n = std::clamp(n, 0, kPoints);
  for (int i = 0; i < n; ++i) {
    if (workMin[static_cast<std::size_t>(i)] != 0.0) {
      std::fill(workMin.begin(), workMin.begin() + i, workMin[static_cast<std::size_t>(i)]);
      std::fill(workMax.begin(), workMax.begin() + i, workMax[static_cast<std::size_t>(i)]);
      return;
    }
  }
}
