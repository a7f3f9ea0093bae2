#pragma once
// Labels a time signal in degrees of shaft rotation: 0 (with emphasis) at every tacho mark
// and angles between the marks as far as they fit. Positions on the axis are sample
// indexes; the angle shown for one is the angle since the last mark.

#include <cstdint>
#include <vector>

#include "graphs/axes/AxeValuesCreator.h"

class TrendView;
namespace m7100 {
class DataBuffer;
}

class AxeValuesCreatorDegrees : public AxeValuesCreator {
 public:
  // marks: one byte per sample, non-zero at a mark; window: the shown and available
  // indexes; buffer: its record header says whether angles count positive. None is owned.
  AxeValuesCreatorDegrees(const std::uint8_t* marks, const TrendView* window, const m7100::DataBuffer* buffer);

  void Invalidate() { dirty_ = true; }
  // How many marks the array holds; the window's indexes may reach beyond the stored samples.
  void SetMarkCount(int count) { markCount_ = count; }
  void CreateLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure, const Axe& axis, double lo,
                    double hi) override;
  double ToAxisValue(double x) override;
  double FromAxisValue(double v) override { return v; }

 private:
  bool FindMarkAtOrBefore(int& index) const;
  bool FindMarkAfter(int index, int& found) const;
  int LastMarkIndex() const;
  void AddRevolutionLabels(int i, int j, const AxeTextMeasure& measure, const Axe& axis);
  void AddLabel(const AxeTextMeasure& measure, const CString& text, int pixel, bool emphasis);
  double PixelOf(const Axe& axis, int index) const;

  const std::uint8_t* marks_;
  int markCount_ = -1;  // unknown: the window's last available index bounds the marks
  const TrendView* window_;
  const m7100::DataBuffer* buffer_;
  std::vector<AxeLabel> labels_;
  int minLabelSpan_ = 0;
  int minLabelGap_ = 0;
  int spanStart_ = 0, spanEnd_ = 0;
  int firstShown_ = 0, lastShown_ = 0;
  bool dirty_ = true;
};
