#pragma once
// One pane of the density graph: the percentage bars of the classes of one sign. The
// negative pane is mirrored, larger magnitudes to the left. The shown class range follows
// the range settings of the measurement and widens with every class seen until the data
// become invalid.

#include <climits>
#include <cstdint>
#include <map>

#include "graphs/plot/SignalWindowProporcional.h"

struct MeasEvalSettings;

class WindowForDensity : public SignalWindowProporcional {
 public:
  using Counts = std::map<std::int32_t, std::uint32_t>;

  explicit WindowForDensity(bool positive);

  // Rebuilds the percentages and the shown classes from the counts; raises largest to the
  // largest percentage. A log step that is no positive number leaves the pane empty.
  void Rebuild(const Counts* counts, double logStep, std::uint64_t total, const MeasEvalSettings* settings,
               bool otherHasSeen, double& largest);
  void ResetSeen();
  void Clear();

  bool IsEmpty() const { return first_ >= last_; }
  bool IsPositive() const { return positive_; }
  bool HasSeen() const { return lowestSeen_ <= highestSeen_; }
  int GetFirstClass() const { return first_; }
  int GetLastClass() const { return last_; }
  double GetLogStep() const { return logStep_; }
  std::uint64_t GetTotal() const { return total_; }
  double GetPercentage(int k) const;
  std::uint32_t GetCount(int k) const;
  const std::map<int, double>& GetPercentages() const { return percentages_; }
  // The label precision of the last label making (2 to 5).
  int GetLabelPrecision() const;
  // The bounds of class k in signed values.
  void GetBounds(int k, double& low, double& high) const;

 private:
  bool positive_;
  double logStep_ = 0.0;
  int first_ = 0;
  int last_ = 0;
  int lowestSeen_ = INT_MAX;
  int highestSeen_ = INT_MIN;
  std::uint64_t total_ = 0;
  std::map<int, double> percentages_;
  const Counts* counts_ = nullptr;
  class AxeValuesCreatorForDensity* labels_ = nullptr;  // owned by the abscissa's labels
};
