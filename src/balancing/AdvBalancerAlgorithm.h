#pragma once
// The advanced balancer's solver job: on a worker thread it turns the runs of a private
// copy of a job into correction masses for one run (the target run).
//
// From the initial run and the trial runs it forms the influence coefficients A (row =
// point, column = plane) and the vibration to balance b, takes the minimum-norm least
// squares solution of A x = b (solution 0), refines it towards the smallest largest
// residual by a random-direction descent when there are more points than planes
// (solution 1), and estimates for 5, 10 and 20 % mass errors the worst residual of each
// point. x is stored as it solves A x = b, with no sign change: the mass whose effect
// equals the vibration b.
//
// Threads: Start, Stop, IsBusy and GetJob belong to the owner's thread; the worker
// touches only the job copy, A, b and the tolerance estimates' directions. The owner
// reads the copy once the end notification came and IsBusy is false. A notifier
// (installed by the owner) hears kSolveBegin and kSolveEnd from the worker; after a stop
// request neither comes.

#include <atomic>
#include <complex>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "balancing/AdvBalancerData.h"
#include "core/log/WorkerThread.h"
#include "platform/base/WinTypes.h"

using ComplexVector = std::vector<std::complex<double>>;

// The largest magnitude of the entries, 0 for none.
double MaxComplexMagnitude(const ComplexVector& values);

// The minimum-norm least-squares solution of A x = b; A row-major, rows x cols.
ComplexVector SolveLeastSquares(const ComplexVector& a, int rows, int cols, const ComplexVector& b);

class AdvBalancerAlgorithm {
 public:
  using Notifier = std::function<void(UINT message)>;
  static constexpr UINT kSolveBegin = 0x8026;
  static constexpr UINT kSolveEnd = 0x8027;

  // Limits of the random searches.
  static constexpr std::uint32_t kTryLimit = 10000;
  static constexpr std::uint32_t kToleranceSamples = 10000;
  static constexpr DWORD kRefineTimeMs = 5000;
  static constexpr double kSmallestStep = 0.001;
  // Samples of a tolerance estimate between two looks at the stop request.
  static constexpr std::uint32_t kStopTestInterval = 64;
  // A trial weight below this cannot scale an influence coefficient.
  static constexpr double kSmallestTrialWeight = 1e-40;
  // Above this condition number of A the planes' effects cannot be told apart: the masses
  // would be rounding noise blown up, so none is given.
  static constexpr double kLargestCondition = 1e6;

  explicit AdvBalancerAlgorithm(Notifier notifier = {});
  ~AdvBalancerAlgorithm();
  AdvBalancerAlgorithm(const AdvBalancerAlgorithm&) = delete;
  AdvBalancerAlgorithm& operator=(const AdvBalancerAlgorithm&) = delete;

  // Ends a running solve, then validates the job's runs up to the target run (the larger
  // of run and P) into the job's error word and, when every point of both runs has an
  // amplitude and nothing failed, starts solving a copy. True when a solve started.
  bool Start(AdvBalancerData& job, int run);
  // Requests the stop and waits for the worker.
  void Stop();
  // True from a start that answered true while that solve runs without a stop request;
  // false from the moment the solve has stored its results, so that an owner handling the
  // end notification finds the solve ended even before the worker has returned.
  bool IsBusy() const;
  const AdvBalancerData& GetJob() const { return job_; }
  int GetTargetRun() const { return static_cast<int>(targetRun_); }
  // Where the solver writes A and b; none by default.
  void SetLogStream(std::wostream* log) { log_ = log; }

  // ---- The solver, on the worker (public for the owner's tests and measurements)

  // Takes a copy of the job and the run as a start does, without validating or starting.
  void SetJob(const AdvBalancerData& job, int run);
  // A and b from the runs of the copy (steps 1 to 5 of a solve); false, with the error
  // bit of a failed solve set, when a trial weight is below kSmallestTrialWeight or not
  // finite, or an entry of A or b is not a finite number.
  bool BuildSystem();
  // The whole solve; the results are stored into the copy's target run unless a stop
  // request came (or the system was refused).
  void Solve();
  ComplexVector GetRunVector(int run) const;
  ComplexVector ComputeResidual(const ComplexVector& x) const;
  ComplexVector LeastSquares() const;
  // The ratio of the largest to the smallest singular value of A (infinite when A is
  // rank-deficient).
  double ConditionNumber() const;
  ComplexVector Refine(const ComplexVector& x0);
  std::vector<double> ComputeMassTolerance(const ComplexVector& x, double percent);
  void StoreRunResults(int run, std::vector<std::vector<AdvBalancerMass>> masses,
                       std::vector<std::vector<AdvBalancerVibration>> residuals,
                       std::vector<AdvBalancerTolerance> tolerances);
  ComplexVector GetMatrixA() const;  // row-major
  ComplexVector GetVectorB() const;

  // Four right-aligned fields of width 8 per entry (real, imaginary, magnitude, angle),
  // 3 significant digits; a matrix row by row, a vector on one line.
  static void LogMatrix(std::wostream& out, const ComplexVector& rowMajor, int rows, int cols);
  static void LogVector(std::wostream& out, const ComplexVector& vector);

 private:
  struct System;

  void Run();
  bool KeepRunning() const { return worker_.KeepRunning(); }

  AdvBalancerData job_;
  std::uint32_t points_ = 0;
  std::uint32_t planes_ = 0;
  std::uint32_t requestedRun_ = 0;
  std::uint32_t targetRun_ = 0;
  Notifier notifier_;
  std::unique_ptr<System> system_;
  std::wostream* log_ = nullptr;
  std::atomic<bool> started_{false};
  std::atomic<bool> solved_{false};  // the worker is done with the copy
  WorkerThread worker_;
};
