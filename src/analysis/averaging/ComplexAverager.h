#pragma once
// Averages one complex value per line over the blocks of a run: the RMS (or maximum) of
// the block amplitudes, and the phase of the complex sum when the blocks' phases agree
// well enough. Inputs at or above the no-value marker make the line no value for the
// rest of the run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ComplexAverager {
 public:
  using PhaseFunction = std::function<double(double re, double im)>;

  ComplexAverager();

  void Init(std::uint32_t lineCount, int targetCount, double phaseThreshold, std::optional<int> mode,
            bool withMinMax);
  void Add(std::uint32_t line, double re, double im, double& amplitude, double& phase);
  void NextBlock();
  void Restart() { blockNumber_ = 1; }
  void SetPhaseFunction(PhaseFunction function) { phaseFunction_ = std::move(function); }
  void FreeBuffers();

  const std::vector<double>& GetMinimum() const { return minimum_; }
  const std::vector<double>& GetMaximum() const { return maximum_; }
  int GetBlockNumber() const { return blockNumber_; }
  bool restartAtTarget = true;

 private:
  void AddFirst(std::uint32_t line, double re, double im, double& amplitude, double& phase);
  void SetExtremes(std::uint32_t line, double value, bool onlyWhenBeyond);

  std::uint32_t lineCount_ = 0;
  std::unique_ptr<double[]> powerSums_;
  std::unique_ptr<double[]> amplitudeSums_;
  std::unique_ptr<double[]> realSums_;
  std::unique_ptr<double[]> imagSums_;
  double phaseThreshold_ = 0.0;
  int mode_ = 0;
  PhaseFunction phaseFunction_;
  std::vector<double> minimum_;
  std::vector<double> maximum_;
  int targetCount_ = 1;
  int blockNumber_ = 1;
};
