#pragma once
// Checks on laid-out tick labels: their texts in order, and whether any two overlap
// (their extents along the axis intersect by more than a touch).

#include <string>
#include <vector>

#include "graphs/axes/AxeLabels.h"

namespace pm::test {

inline std::vector<std::wstring> LabelTexts(const AxeLabels& labels) {
  std::vector<std::wstring> texts;
  for (const auto& l : labels.GetLabels()) texts.emplace_back(l.text.GetString());
  return texts;
}

inline bool Overlaps(const AxeLabels& labels, const AxeTextMeasure& measure) {
  const auto& list = labels.GetLabels();
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      const int ai = list[i].pos, bi = ai + labels.ExtentOf(list[i], measure);
      const int aj = list[j].pos, bj = aj + labels.ExtentOf(list[j], measure);
      if (ai < bj && aj < bi) return true;
    }
  }
  return false;
}

}  // namespace pm::test
