#include "analysis/filters/BandFilterSet.h"

#include "platform/dsp/VectorLoops.h"

namespace {

// A whole lane group is a hot loop (see VectorLoops.h): in the AVX2 build one 256-bit operation serves all
// four lanes. No FMA, so both builds round every operation alike.

// Lanes lane .. lane + Lanes - 1 of one group of sections over the input. Per lane and sample the same
// operations in the same order as the one-filter biquad; lanes without a filter have zero taps and stay 0.
// Always inlined, so that each build of its caller compiles it for its own instruction set.
template <int Lanes, typename Section>
[[gnu::always_inline]] inline void RunLanes(Section* sections, int sectionCount, int lane, const double* input,
                                            int length, double* sums) {
  double acc[Lanes] = {};
  for (int i = 0; i < length; ++i) {
    double v[Lanes];
    for (int l = 0; l < Lanes; ++l) v[l] = input[i];
    for (int s = 0; s < sectionCount; ++s) {
      Section& c = sections[s];
      for (int l = 0; l < Lanes; ++l) {
        const int k = lane + l;
        const double x = v[l];
        const double y = c.b0[k] * x + c.z1[k];
        c.z1[k] = c.b1[k] * x - c.a1[k] * y + c.z2[k];
        c.z2[k] = c.b2[k] * x - c.a2[k] * y;
        v[l] = y;
      }
    }
    for (int l = 0; l < Lanes; ++l) acc[l] += v[l] * v[l];
  }
  for (int l = 0; l < Lanes; ++l) sums[l] = acc[l];
}

}  // namespace

// A member, not a template: function templates cannot be cloned per instruction set by every compiler.
PM_VECTOR_CLONES void BandFilterSet::RunGroup(Section* sections, int sectionCount, const double* input, int length,
                                              double* sums) {
  RunLanes<kLanes>(sections, sectionCount, 0, input, length, sums);
}

bool BandFilterSet::Init(const double* const* taps, int filterCount, int sectionCount) {
  sections_.clear();
  filterCount_ = 0;
  sectionCount_ = 0;
  if (!taps || filterCount <= 0 || sectionCount <= 0) return false;
  for (int f = 0; f < filterCount; ++f) {
    if (!taps[f]) return false;
    for (int s = 0; s < sectionCount; ++s)
      if (taps[f][6 * s + 3] == 0.0) return false;
  }
  const int groups = (filterCount + kLanes - 1) / kLanes;
  sections_.assign(static_cast<std::size_t>(groups) * sectionCount, Section{});
  filterCount_ = filterCount;
  sectionCount_ = sectionCount;
  for (int f = 0; f < filterCount; ++f) {
    Section* group = Group(f / kLanes);
    const int k = f % kLanes;
    for (int s = 0; s < sectionCount; ++s) {
      const double* t = taps[f] + 6 * s;
      const double a0 = t[3];
      Section& c = group[s];
      c.b0[k] = t[0] / a0;
      c.b1[k] = t[1] / a0;
      c.b2[k] = t[2] / a0;
      c.a1[k] = t[4] / a0;
      c.a2[k] = t[5] / a0;
    }
  }
  return true;
}

void BandFilterSet::SumSquares(const double* input, int length, double* sums) {
  if (!input || !sums || length <= 0) return;
  for (int first = 0; first < filterCount_; first += kLanes) {
    double groupSums[kLanes];
    RunGroup(Group(first / kLanes), sectionCount_, input, length, groupSums);
    for (int k = 0; k < kLanes && first + k < filterCount_; ++k) sums[first + k] = groupSums[k];
  }
}

double BandFilterSet::SumSquares(int filter, const double* input, int length) {
  if (!input || filter < 0 || filter >= filterCount_ || length <= 0) return 0.0;
  double sum = 0.0;
  RunLanes<1>(Group(filter / kLanes), sectionCount_, filter % kLanes, input, length, &sum);
  return sum;
}
