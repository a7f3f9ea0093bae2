/*
 * Solves A x = b for the balancing masses x, where column i of A is the vibration change per unit
 * of trial weight in plane i and b is the vibration to be matched. Start checks the caller's job,
 * takes it over into job_ and lets a worker thread run Solve, which builds the system, checks its
 * condition, solves it, refines it and estimates tolerances. Results and failure flags end up in
 * job_. The worker shares job_ and system_ with the caller's thread, so Start ends an earlier
 * solve before touching them. A stopped solve stores no masses and sends no end notice.
 */
#include "balancing/AdvBalancerAlgorithm.h"

#include <Eigen/Dense>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "analysis/PolarComplex.h"
#include "balancing/DirectionGenerator.h"
#include "core/log/Logger.h"
#include "platform/base/WinTime.h"

struct AdvBalancerAlgorithm::System {
  // One row per measuring point, one column per plane.
  Eigen::MatrixXcd a;
  Eigen::VectorXcd b;
  // The tolerance estimates' directions, kept from one estimate (and solve) to the next.
  UnitPhasorSequence directions;
};

namespace {

// Map only views v's memory; the returned vector is a copy and may outlive v.
Eigen::VectorXcd ToEigen(const ComplexVector& v) {
  return Eigen::Map<const Eigen::VectorXcd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

ComplexVector FromEigen(const Eigen::VectorXcd& v) { return ComplexVector(v.data(), v.data() + v.size()); }

// The SVD gives the least-squares answer for more points than planes, and solve needs both thin
// factors.
Eigen::VectorXcd LeastSquaresOf(const Eigen::MatrixXcd& a, const Eigen::VectorXcd& b) {
  const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
  return svd.solve(b);
}

double ConditionOf(const Eigen::MatrixXcd& a) {
  // Without entries there is no singular value, and the index below would be -1.
  if (a.size() == 0) return std::numeric_limits<double>::infinity();
  const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(a);
  const Eigen::VectorXd& s = svd.singularValues();  // sorted, largest first
  const double smallest = s[s.size() - 1];
  // Written as a negation so that NaN counts as singular too. Singular values 10 and 0.1 give a
  // condition of 100.
  if (!(smallest > 0.0)) return std::numeric_limits<double>::infinity();
  return s[0] / smallest;
}

bool IsFiniteNumber(const std::complex<double>& z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag()) && !m7100::IsUndefined(z.real()) &&
         !m7100::IsUndefined(z.imag());
}

void LogEntry(std::wostream& out, const std::complex<double>& z) {
  // setw holds for one output only, so it is repeated for each of the four columns: real part,
  // imaginary part, magnitude, angle.
  out << std::setw(8) << z.real() << std::setw(8) << z.imag() << std::setw(8) << ComplexAbs(z) << std::setw(8)
      << ComplexAngleDegrees(z);
}

}  // namespace

// The cost that Refine lowers: the worst single entry, not a sum. An empty vector gives 0.
double MaxComplexMagnitude(const ComplexVector& values) {
  double largest = 0.0;
  for (const auto& z : values) largest = std::max(largest, ComplexAbs(z));
  return largest;
}

ComplexVector SolveLeastSquares(const ComplexVector& a, int rows, int cols, const ComplexVector& b) {
  // Eigen stores by column unless told otherwise; RowMajor makes {1, 2, 3, 4} with two columns
  // read as rows 1 2 and 3 4. The array must hold rows * cols values.
  const Eigen::MatrixXcd matrix =
      Eigen::Map<const Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
          a.data(), rows, cols);
  return FromEigen(LeastSquaresOf(matrix, ToEigen(b)));
}

AdvBalancerAlgorithm::AdvBalancerAlgorithm(Notifier notifier)
    : notifier_(std::move(notifier)), system_(std::make_unique<System>()) {}

// The thread works on members of this object, so it has to end before they are destroyed.
AdvBalancerAlgorithm::~AdvBalancerAlgorithm() { Stop(); }

// ---- The job

bool AdvBalancerAlgorithm::Start(AdvBalancerData& job, int run) {
  Stop();
  // Run 0 is the reference and runs 1 to the plane count are the trial runs, all needed for A.
  // With two planes, a request for run 1 therefore solves run 2, and run 3 stays 3.
  const int target = std::max(run, job.GetPlaneCount());
  requestedRun_ = static_cast<std::uint32_t>(std::max(run, 0));
  targetRun_ = static_cast<std::uint32_t>(std::max(target, 0));
  if (!job.IsRunAmplitudeComplete(target) || !job.IsRunAmplitudeComplete(run)) {
    // Runs on the caller's job, not on job_, so what the check finds is left where the caller can
    // read it.
    job.CheckRun(run, true);
    return false;
  }
  job.CheckRuns(target);
  if (job.GetFlags() != 0) return false;
  SetJob(job, run);
  // Cleared before the thread starts; afterwards it could wipe out the true of a quick solve.
  solved_ = false;
  started_ = worker_.Start([this] { Run(); });
  return started_;
}

void AdvBalancerAlgorithm::Stop() {
  worker_.RequestStop();
  // Waits without limit, so the wait lasts until Solve reaches its next KeepRunning test.
  worker_.Stop(INFINITE);
}

// A solve that has been asked to stop no longer counts as busy.
bool AdvBalancerAlgorithm::IsBusy() const { return started_ && !solved_ && worker_.KeepRunning(); }

void AdvBalancerAlgorithm::Run() {
  // The notifier is called on the worker thread, not on the one that called Start.
  if (notifier_ && KeepRunning()) notifier_(kSolveBegin);
  // No exception may leave the thread function; it becomes a log line and a flag in job_ instead.
  try {
    Solve();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"Advanced balancer: the solve failed: %hs", e.what());
    job_.SetFlags(static_cast<std::int32_t>(kAdvSolverFailed));
  } catch (...) {
    MainLog.WriteLog(0, L"Advanced balancer: the solve failed");
    job_.SetFlags(static_cast<std::int32_t>(kAdvSolverFailed));
  }
  if (!KeepRunning()) return;
  // Set before the notice, so that a receiver asking IsBusy at once gets false.
  solved_ = true;
  if (notifier_) notifier_(kSolveEnd);
}

void AdvBalancerAlgorithm::SetJob(const AdvBalancerData& job, int run) {
  job_.Assign(job);
  points_ = static_cast<std::uint32_t>(job_.GetPointCount());
  planes_ = static_cast<std::uint32_t>(job_.GetPlaneCount());
  requestedRun_ = static_cast<std::uint32_t>(std::max(run, 0));
  targetRun_ = std::max(requestedRun_, planes_);
}

// ---- The solver

ComplexVector AdvBalancerAlgorithm::GetRunVector(int run) const {
  ComplexVector v(points_);
  for (std::uint32_t j = 0; j < points_; ++j) {
    const AdvBalancerRunValue value = job_.GetRunValue(run, static_cast<int>(j));
    v[j] = MakeComplexFromPolar(value.amplitude, value.phase);
  }
  return v;
}

bool AdvBalancerAlgorithm::BuildSystem() {
  // Logs the reason, sets the failure flag and returns false, so a check can end with "return
  // refuse(...)".
  const auto refuse = [this](const wchar_t* why) {
    MainLog.WriteLog(0, L"Advanced balancer: run %u not solved: %s", targetRun_, why);
    job_.SetFlags(static_cast<std::int32_t>(kAdvSolverFailed));
    return false;
  };
  const Eigen::Index m = points_;
  const Eigen::Index p = planes_;
  Eigen::VectorXcd reference = ToEigen(GetRunVector(0));
  Eigen::VectorXcd b = reference;
  Eigen::MatrixXcd a(m, p);
  for (Eigen::Index i = 0; i < p; ++i) {
    const AdvBalancerMass trial = job_.GetTrialWeight(static_cast<int>(i));
    const std::complex<double> w = ComplexFromPolar(trial.magnitude, trial.angle);
    // Tested before the division below, where a tiny weight would blow the column up.
    if (!IsFiniteNumber(w) || !(std::abs(w) >= kSmallestTrialWeight)) return refuse(L"no usable trial weight");
    // The trial weight of plane i was on during run i + 1.
    const Eigen::VectorXcd trialRun = ToEigen(GetRunVector(static_cast<int>(i) + 1));
    // The influence of one unit of weight: a vibration going from 10 to 6 at the same phase under
    // a weight of 2 at 0 degrees gives (6 - 10) / 2 = -2.
    a.col(i) = (trialRun - reference) / w;
    // A weight left on also acts in the next trial run, so that run is compared with this one;
    // otherwise the effect would be charged to the next plane.
    if (job_.IsTrialWeightKeptForNext(static_cast<int>(i))) reference = trialRun;
    // b follows the last run whose weight stays on the rotor, since that is the state to be
    // balanced.
    if (job_.IsTrialWeightKept(static_cast<int>(i))) b = trialRun;
  }
  system_->a = a;
  if (log_) {
    *log_ << L"A:\n";
    LogMatrix(*log_, GetMatrixA(), static_cast<int>(m), static_cast<int>(p));
  }
  // A run after the trial runs brings its own vibration: with two planes, target 3 takes b from
  // run 3, while target 2 keeps the b of the loop.
  if (targetRun_ != planes_) b = ToEigen(GetRunVector(static_cast<int>(targetRun_)));
  system_->b = b;
  if (log_) {
    *log_ << L"b:\n";
    LogVector(*log_, GetVectorB());
  }
  for (Eigen::Index k = 0; k < a.size(); ++k)
    if (!IsFiniteNumber(a.data()[k])) return refuse(L"an influence coefficient is no number");
  for (Eigen::Index k = 0; k < b.size(); ++k)
    if (!IsFiniteNumber(b[k])) return refuse(L"a vibration is no number");
  return true;
}

ComplexVector AdvBalancerAlgorithm::LeastSquares() const { return FromEigen(LeastSquaresOf(system_->a, system_->b)); }

double AdvBalancerAlgorithm::ConditionNumber() const { return ConditionOf(system_->a); }

ComplexVector AdvBalancerAlgorithm::ComputeResidual(const ComplexVector& x) const {
  return FromEigen(system_->a * ToEigen(x) - system_->b);
}

void AdvBalancerAlgorithm::Solve() {
  if (!BuildSystem() || !KeepRunning()) return;
  const double condition = ConditionNumber();
  // The negation refuses a NaN condition as well. Beyond the limit the planes act too much alike
  // for the masses to be told apart.
  if (!(condition <= kLargestCondition)) {
    MainLog.WriteLog(0, L"Advanced balancer: run %u not solved: condition number %g", targetRun_, condition);
    job_.SetFlags(job_.GetFlags() | static_cast<std::int32_t>(kAdvPlanesNotSeparated));
    StoreRunResults(static_cast<int>(targetRun_), {}, {}, {});
    return;
  }
  // Entry 0 is the least-squares solution, entry 1 the refined one if there is one; masses,
  // residuals and tolerances keep the same order.
  std::vector<ComplexVector> solutions{LeastSquares()};
  if (!KeepRunning()) return;
  // With no more points than planes the system can be met exactly, so there is nothing to refine
  // and the residual list stays empty.
  const bool overdetermined = points_ > planes_;
  if (overdetermined) solutions.push_back(Refine(solutions[0]));
  if (!KeepRunning()) return;

  std::vector<std::vector<AdvBalancerMass>> masses;
  for (const ComplexVector& x : solutions) {
    auto& list = masses.emplace_back();
    for (const auto& xi : x) list.emplace_back(ComplexAbs(xi), ComplexAngleDegrees(xi));
  }
  if (!KeepRunning()) return;
  std::vector<std::vector<AdvBalancerVibration>> residuals;
  if (overdetermined)
    for (const ComplexVector& x : solutions) {
      auto& list = residuals.emplace_back();
      for (const auto& rj : ComputeResidual(x)) list.emplace_back(ComplexAbs(rj), ComplexAngleDegrees(rj));
    }
  if (!KeepRunning()) return;
  std::vector<AdvBalancerTolerance> tolerances;
  for (const ComplexVector& x : solutions) {
    AdvBalancerTolerance& tolerance = tolerances.emplace_back();
    // All three estimates, for either solution, use the same stored directions, so their
    // differences come from the masses and percentages and not from chance.
    for (float percent : {5.0f, 10.0f, 20.0f})
      tolerance.entries.push_back({0, percent, ComputeMassTolerance(x, percent)});
  }
  if (!KeepRunning()) return;
  StoreRunResults(static_cast<int>(targetRun_), std::move(masses), std::move(residuals), std::move(tolerances));
}

// Random search for a smaller worst residual, starting from the least-squares solution, which
// lowers the sum of squares instead. A step is taken only if it lowers the cost, so the result is
// never worse than x0, even after a stop or when time runs out.
ComplexVector AdvBalancerAlgorithm::Refine(const ComplexVector& x0) {
  double step = 0.5 * MaxComplexMagnitude(x0);
  DirectionGeneratorRandom directions(static_cast<int>(planes_), kTryLimit);
  ComplexVector x = x0;
  double cost = MaxComplexMagnitude(ComputeResidual(x));
  const DWORD start = GetTickCount();
  if (!KeepRunning()) return x;
  ComplexVector candidate(x.size());
  while (step >= kSmallestStep) {
    // The unsigned difference stays right when the tick counter wraps.
    if (GetTickCount() - start >= kRefineTimeMs) break;
    bool improved = false;
    directions.Reset();
    while (directions.CountTry()) {
      const ComplexVector& d = directions.Draw();
      for (std::size_t i = 0; i < x.size(); ++i) candidate[i] = x[i] + step * d[i];
      const double candidateCost = MaxComplexMagnitude(ComputeResidual(candidate));
      if (candidateCost < cost) {
        x = candidate;
        cost = candidateCost;
        improved = true;
        // The next round starts from the new point with the same step and a fresh count of tries.
        break;
      }
    }
    // No try helped, so the search narrows: a largest mass of 20 starts with step 10, then 2, then
    // 0.4.
    if (!improved) step /= 5.0;
    if (!KeepRunning()) break;
  }
  return x;
}

// Gives, for each point, the largest residual found when every mass is off by the given percentage
// of its amount in a sampled direction. A mass of 20 at 5 percent moves by 1.
std::vector<double> AdvBalancerAlgorithm::ComputeMassTolerance(const ComplexVector& x, double percent) {
  const Eigen::Index m = points_;
  const Eigen::Index p = planes_;
  // A x' - b = (A x - b) + A diag(t) d with t_i = |x_i| percent / 100: one product per
  // sample; the worst squared magnitude is kept and its root taken once at the end.
  Eigen::MatrixXcd scaled = system_->a;
  for (Eigen::Index i = 0; i < p; ++i) scaled.col(i) *= std::abs(x[static_cast<std::size_t>(i)]) * percent / 100.0;
  const Eigen::VectorXcd r0 = system_->a * ToEigen(x) - system_->b;
  Eigen::VectorXd worst = Eigen::VectorXd::Zero(m);
  Eigen::VectorXcd r(m);
  UnitPhasorSequence& directions = system_->directions;
  const std::size_t planes = planes_;
  directions.Reserve(kToleranceSamples * planes);
  const std::complex<double>* d = nullptr;
  for (std::uint32_t sample = 0; sample < kToleranceSamples; ++sample) {
    if (sample % kStopTestInterval == 0) {
      // A stop discards the whole solve, so asking every few samples stops it just as well;
      // the first estimate draws its directions as far as it goes.
      if (!KeepRunning()) break;
      const std::size_t end = std::min(sample + kStopTestInterval, kToleranceSamples);
      // Asks for the sequence from its start up to the end of this block, then skips the samples
      // already used. The pointer is fetched anew because drawing more directions may move them.
      d = directions.First(end * planes) + sample * planes;
    }
    // r does not appear on the right, so noalias can spare the temporary vector.
    r.noalias() = scaled * Eigen::Map<const Eigen::VectorXcd>(d, p);
    d += planes;
    r += r0;
    // Squares rank as magnitudes do, which saves a root per point and sample.
    worst = worst.cwiseMax(r.cwiseAbs2());
  }
  std::vector<double> result(static_cast<std::size_t>(m));
  for (Eigen::Index j = 0; j < m; ++j) result[static_cast<std::size_t>(j)] = std::sqrt(worst[j]);
  return result;
}

void AdvBalancerAlgorithm::StoreRunResults(int run, std::vector<std::vector<AdvBalancerMass>> masses,
                                           std::vector<std::vector<AdvBalancerVibration>> residuals,
                                           std::vector<AdvBalancerTolerance> tolerances) {
  job_.StoreRunResults(run, std::move(masses), std::move(residuals), std::move(tolerances));
}

// Goes row by row because LogMatrix reads it so, while Eigen's own storage runs by column.
ComplexVector AdvBalancerAlgorithm::GetMatrixA() const {
  ComplexVector out;
  out.reserve(static_cast<std::size_t>(system_->a.size()));
  for (Eigen::Index row = 0; row < system_->a.rows(); ++row)
    for (Eigen::Index col = 0; col < system_->a.cols(); ++col) out.push_back(system_->a(row, col));
  return out;
}

ComplexVector AdvBalancerAlgorithm::GetVectorB() const { return FromEigen(system_->b); }

// ---- The log

void AdvBalancerAlgorithm::LogMatrix(std::wostream& out, const ComplexVector& rowMajor, int rows, int cols) {
  out << std::setprecision(3) << std::defaultfloat;
  for (int row = 0; row < rows; ++row) {
    // With three columns, row 1 and column 2 is entry 5.
    for (int col = 0; col < cols; ++col) LogEntry(out, rowMajor[static_cast<std::size_t>(row * cols + col)]);
    out << L'\n' << std::flush;
  }
}

// Puts the whole vector on one line, unlike LogMatrix with its line per row.
void AdvBalancerAlgorithm::LogVector(std::wostream& out, const ComplexVector& vector) {
  out << std::setprecision(3) << std::defaultfloat;
  for (const auto& z : vector) LogEntry(out, z);
  out << L'\n' << std::flush;
}
