#pragma once
// Scalar averagers of successive single-value results. The caller keeps the protocol: with n > 1, before a
// value, count >= n restarts (count 0 and Reset); then count += 1 and Add, which replaces the value by the
// average. A floating averager keeps a window of the last n values and sets the count itself.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Of a sorted copy: the middle value, for an even count the mean of the two middle ones; 0 when empty.
double MedianOf(std::vector<double> values);
// The accumulation step of the root-mean-square averagers.
inline double AddSquare(double a, double b) { return a + b * b; }

namespace SignalAnalysis {

class AvgStat {
 public:
  explicit AvgStat(std::uint32_t limit) : n(limit), count(limit) {}
  virtual ~AvgStat() = default;
  virtual void Reset() = 0;
  virtual void Add(double& value) = 0;

  // The averaging protocol for one new value; true when the result is done.
  bool Average(double& value);
  // After a done result.
  void Restart();

  std::uint32_t n;
  std::uint32_t count;
};

class AvgStatLin : public AvgStat {
 public:
  using AvgStat::AvgStat;
  void Reset() override { sum_ = 0.0; }
  void Add(double& value) override;

 private:
  double sum_ = 0.0;
};

class AvgStatSqr : public AvgStat {
 public:
  using AvgStat::AvgStat;
  void Reset() override { sum_ = 0.0; }
  void Add(double& value) override;

 private:
  double sum_ = 0.0;
};

class AvgStatMax : public AvgStat {
 public:
  explicit AvgStatMax(std::uint32_t limit) : AvgStat(limit) { Reset(); }
  void Reset() override;
  void Add(double& value) override;

 private:
  double extreme_ = 0.0;
};

class AvgStatMin : public AvgStat {
 public:
  explicit AvgStatMin(std::uint32_t limit) : AvgStat(limit) { Reset(); }
  void Reset() override;
  void Add(double& value) override;

 private:
  double extreme_ = 0.0;
};

class AvgStatMed : public AvgStat {
 public:
  using AvgStat::AvgStat;
  void Reset() override { values_.clear(); }
  void Add(double& value) override;

 private:
  std::vector<double> values_;
};

class AvgStatFloat : public AvgStat {
 public:
  using AvgStat::AvgStat;
  void Reset() override { count = static_cast<std::uint32_t>(window_.size()); }
  void Add(double& value) override;
  virtual double Compute() const = 0;

 protected:
  std::deque<double> window_;
};

class AvgStatFloatLin : public AvgStatFloat {
 public:
  using AvgStatFloat::AvgStatFloat;
  double Compute() const override;
};

class AvgStatFloatSqr : public AvgStatFloat {
 public:
  using AvgStatFloat::AvgStatFloat;
  double Compute() const override;
};

class AvgStatFloatMax : public AvgStatFloat {
 public:
  using AvgStatFloat::AvgStatFloat;
  double Compute() const override;
};

class AvgStatFloatMin : public AvgStatFloat {
 public:
  using AvgStatFloat::AvgStatFloat;
  double Compute() const override;
};

class AvgStatFloatMed : public AvgStatFloat {
 public:
  using AvgStatFloat::AvgStatFloat;
  double Compute() const override;
};

}  // namespace SignalAnalysis

// Option 1 maximum, 2 minimum, 3 median; otherwise kinds 0, 6 and 7 quadratic, the rest linear; the floating
// kinds with the "floating avg" option.
std::unique_ptr<SignalAnalysis::AvgStat> CreateAvgStat(std::uint32_t n, std::uint32_t option, std::uint32_t kind,
                                                       bool floating);
// Absent settings as n 1, option 0, kind 1.
std::unique_ptr<SignalAnalysis::AvgStat> CreateAvgStatFromSettings(const std::uint32_t* n,
                                                                   const std::uint32_t* option,
                                                                   const std::uint32_t* kind, bool floating);
