#pragma once
// Biquad cascades that all filter the same signal, each reporting the sum of squares of its output. One
// cascade alone spends most of its time waiting on its own feedback; here kLanes cascades run side by side
// over each sample, their taps and delay lines stored lane by lane, so the recurrences overlap and the
// arithmetic vectorises across the filters. Each filter's arithmetic is that of ippsIIR_64f followed by a
// running sum of squares, so the sums equal those of filtering one by one.

#include <vector>

class BandFilterSet {
 public:
  static constexpr int kLanes = 4;

  // taps[f]: sectionCount sections of six taps b0 b1 b2 a0 a1 a2 for filter f; delay lines start at zero.
  // False, the set left empty, for no filters or sections, a null table or a0 = 0.
  bool Init(const double* const* taps, int filterCount, int sectionCount);
  int GetFilterCount() const { return filterCount_; }
  // Runs `length` samples through every filter (states carried on); sums[f] = sum of filter f's squared outputs.
  void SumSquares(const double* input, int length, double* sums);
  // The same for one filter only; the other filters' states stay as they are.
  double SumSquares(int filter, const double* input, int length);

 private:
  // One section of one group of filters: taps divided by a0, and the transposed direct form II state.
  struct alignas(32) Section {
    double b0[kLanes], b1[kLanes], b2[kLanes], a1[kLanes], a2[kLanes];
    double z1[kLanes], z2[kLanes];
  };
  Section* Group(int group) { return sections_.data() + static_cast<std::size_t>(group) * sectionCount_; }
  // All kLanes lanes of one group over the input (built once per instruction set).
  static void RunGroup(Section* sections, int sectionCount, const double* input, int length, double* sums);

  std::vector<Section> sections_;  // group by group, each group's sections in cascade order
  int filterCount_ = 0;
  int sectionCount_ = 0;
};
