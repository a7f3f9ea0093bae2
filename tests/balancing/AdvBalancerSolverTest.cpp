/*
 * Runs the solver on the calling thread, either whole through SetJob and Solve or step by step
 * through BuildSystem, LeastSquares and ComputeMassTolerance. Many of the jobs are made backwards:
 * MakeSystem draws influence columns and a vibration from a seed, MakeSystemJob turns them into
 * the runs such a rotor would show, and the masses read back are put into the known columns again.
 * The other tests use fixed numbers: a data file of solved systems, hand-written runs, a closed
 * formula, or the exact text of the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "AdvJobFixture.h"
#include "balancing/AdvBalancerAlgorithm.h"
#include "balancing/DirectionGenerator.h"
#include "platform/base/Clock.h"

namespace pm::test {
namespace {

// ---- Least squares against numpy

struct LstsqCase {
  std::string name;
  int rows = 0, cols = 0;
  // Row count times column count entries in a, one entry per row in b, and one per column in x,
  // the expected solution.
  ComplexVector a, b, x;
};

// Reads records separated by white space: the word "case", a name, the two sizes, then three
// labelled lists of real and imaginary pairs. A file that cannot be opened gives an empty list,
// which the caller has to catch by its count.
std::vector<LstsqCase> ReadLstsqCases() {
  std::ifstream in(std::string(PM_TEST_DATA_DIR) + "/lstsq-cases.txt");
  std::vector<LstsqCase> cases;
  std::string word;
  const auto readNumbers = [&in](ComplexVector& out, int count) {
    // The label before the numbers is read only to step over it; the order a, b, x decides where
    // the numbers go.
    std::string label;
    in >> label;
    for (int k = 0; k < count; ++k) {
      double re = 0, im = 0;
      in >> re >> im;
      out.emplace_back(re, im);
    }
  };
  while (in >> word) {
    // A wrong word is reported but does not end the reading: the ASSERT macros return without a
    // value, which a function returning a vector does not allow.
    EXPECT_EQ(word, "case");
    LstsqCase c;
    in >> c.name >> c.rows >> c.cols;
    readNumbers(c.a, c.rows * c.cols);
    readNumbers(c.b, c.rows);
    readNumbers(c.x, c.cols);
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(AdvBalancerSolverTest, LeastSquaresAgreesWithNumpy) {
  const std::vector<LstsqCase> cases = ReadLstsqCases();
  // Without this count an empty or shortened data file would let the loop below pass having
  // checked little or nothing.
  ASSERT_EQ(cases.size(), 12u);
  for (const LstsqCase& c : cases) {
    const ComplexVector x = SolveLeastSquares(c.a, c.rows, c.cols, c.b);
    ASSERT_EQ(x.size(), c.x.size()) << c.name;
    // The allowed error grows with the largest expected entry but never falls below 1e-9: with a
    // largest entry of 50 each entry may be off by 5e-8, with 0.2 by 1e-9.
    double norm = 0;
    for (const auto& v : c.x) norm = std::max(norm, std::abs(v));
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_LE(std::abs(x[i] - c.x[i]), 1e-9 * std::max(1.0, norm)) << c.name << " entry " << i;
  }
}

// ---- Jobs made from a known influence matrix

struct KnownSystem {
  int planes, points;
  // Indexed by plane, then by point: columns[i][j] is the change at point j per unit of weight in
  // plane i. The solver's matrix is laid out the other way, point by point.
  std::vector<ComplexVector> columns;  // per plane
  ComplexVector v0;
  ComplexVector weights;
};

// The same seed gives the same system within one build. The tests compare with the returned system
// itself, not with stored numbers, so the values drawn do not matter.
KnownSystem MakeSystem(int planes, int points, unsigned seed, bool zeroVibration = false) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  KnownSystem s{planes, points, {}, {}, {}};
  for (int i = 0; i < planes; ++i) {
    ComplexVector column;
    for (int j = 0; j < points; ++j) column.emplace_back(u(random), u(random));
    s.columns.push_back(column);
    // The trial weights are fixed and not drawn: 2 at 0 degrees, 3 at 40, 4 at 80 and so on. They
    // cannot come out as zero, which matters because the solver divides by them.
    s.weights.push_back(ComplexFromPolar(2.0 + i, 40.0 * i));
  }
  // With zeroVibration the right-hand side is exactly zero, while the trial runs still differ from
  // run 0 and the matrix stays usable.
  for (int j = 0; j < points; ++j) s.v0.push_back(zeroVibration ? Cplx() : Cplx(u(random) * 3, u(random) * 3));
  return s;
}

// Run 0 = V0, trial run i = V0 + column i * W_i (every trial weight removed).
AdvBalancerData MakeSystemJob(const KnownSystem& s) {
  AdvBalancerData job = MakeJob(s.planes, s.points);
  SetRunVector(job, 0, s.v0);
  for (int i = 0; i < s.planes; ++i) {
    ComplexVector run;
    // Taking run 0 away and dividing by the weight gives the column back. With V0 = 1, a column
    // entry of 0.5 and a weight of 2 the run is 2, and (2 - 1) / 2 = 0.5.
    for (int j = 0; j < s.points; ++j) run.push_back(s.v0[j] + s.columns[i][j] * s.weights[i]);
    SetRunVector(job, i + 1, run);
    job.SetTrialWeight(i + 1, std::abs(s.weights[i]), ComplexAngleDegrees(s.weights[i]));
  }
  return job;
}

// Turns the stored magnitudes and angles back into complex numbers, in plane order, so that they
// can be multiplied with the influence columns.
ComplexVector MassesAsComplex(const AdvBalancerData& job, int run, int solution) {
  ComplexVector x;
  for (const AdvBalancerMass& m : job.GetMasses(run, solution)) x.push_back(ComplexFromPolar(m.magnitude, m.angle));
  return x;
}

// With as many points as planes the equations can be met exactly. Nothing is left to refine, so
// there is one solution and no residual is stored, but the tolerance estimate is still made for
// it.
TEST(AdvBalancerSolverTest, ASquareSystemGivesTheInverseSolutionOnly) {
  for (int p : {1, 2, 5}) {
    const KnownSystem s = MakeSystem(p, p, 7u + p);
    AdvBalancerAlgorithm solver;
    solver.SetJob(MakeSystemJob(s), 0);
    solver.Solve();
    const AdvBalancerData& job = solver.GetJob();
    ASSERT_EQ(job.GetFlags(), 0);
    // Run 0 was asked for; the solver turns that into the last trial run, whose number equals the
    // plane count, and stores its results there.
    EXPECT_EQ(solver.GetTargetRun(), p);
    ASSERT_EQ(job.GetSolutionCount(p), 1) << p;
    EXPECT_TRUE(job.GetResiduals(p, 0).empty());
    EXPECT_EQ(job.GetResidualTable()[p].size(), 0u);
    ASSERT_EQ(job.GetToleranceTable()[p].size(), 1u);
    const auto& entries = job.GetToleranceTable()[p][0].entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].percent, 5.0f);
    EXPECT_EQ(entries[1].percent, 10.0f);
    EXPECT_EQ(entries[2].percent, 20.0f);
    // A x0 = V0, checked by substitution into the known matrix.
    const ComplexVector x = MassesAsComplex(job, p, 0);
    for (int j = 0; j < p; ++j) {
      Cplx ax;
      for (int i = 0; i < p; ++i) ax += s.columns[i][j] * x[i];
      EXPECT_LE(std::abs(ax - s.v0[j]), 1e-9 * std::max(1.0, std::abs(s.v0[j]))) << p << " point " << j;
    }
  }
}

TEST(AdvBalancerSolverTest, AnOverdeterminedSystemIsRefined) {
  ManualClock clock;  // frozen: the refinement ends by its step, not by the time
  ClockScope scope(clock);
  const KnownSystem s = MakeSystem(2, 5, 3u);
  AdvBalancerAlgorithm solver;
  solver.SetJob(MakeSystemJob(s), 2);
  solver.Solve();
  const AdvBalancerData& job = solver.GetJob();
  ASSERT_EQ(job.GetSolutionCount(2), 2);
  ASSERT_EQ(job.GetResiduals(2, 0).size(), 5u);
  ASSERT_EQ(job.GetResiduals(2, 1).size(), 5u);
  double worst0 = 0, worst1 = 0;
  for (int j = 0; j < 5; ++j) {
    worst0 = std::max(worst0, job.GetResiduals(2, 0)[j].magnitude);
    worst1 = std::max(worst1, job.GetResiduals(2, 1)[j].magnitude);
  }
  // Least squares makes the sum of the squares small, not the largest single residual, so the
  // refinement has room to lower that one at the cost of others. Solution 1 must never be worse,
  // and the next check wants a gain of more than 0.1 %.
  EXPECT_LE(worst1, worst0);
  EXPECT_LT(worst1, worst0 * 0.999) << "the refinement found nothing better";
  // The stored residual is A x - b of the stored masses.
  const ComplexVector x = MassesAsComplex(job, 2, 0);
  for (int j = 0; j < 5; ++j) {
    Cplx r = -s.v0[j];
    for (int i = 0; i < 2; ++i) r += s.columns[i][j] * x[i];
    EXPECT_NEAR(job.GetResiduals(2, 0)[j].magnitude, std::abs(r), 1e-9);
  }
  // Under the frozen clock a second solve is bit-identical.
  AdvBalancerAlgorithm again;
  again.SetJob(MakeSystemJob(s), 2);
  again.Solve();
  for (int q = 0; q < 2; ++q)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(again.GetJob().GetMass(2, q, i).magnitude, job.GetMass(2, q, i).magnitude);
      EXPECT_EQ(again.GetJob().GetMass(2, q, i).angle, job.GetMass(2, q, i).angle);
    }
  // The 20 % estimate of the refined solution is compared exactly too, so the random directions
  // behind it have to repeat as well as the masses.
  EXPECT_EQ(again.GetJob().GetToleranceTable()[2][1].entries[2].values,
            job.GetToleranceTable()[2][1].entries[2].values);
}

// A zero vibration needs no mass and leaves no residual. The solver still stores two solutions,
// the second equal to the first, so readers of an overdetermined job can count on both.
TEST(AdvBalancerSolverTest, NoVibrationLeavesNothingToRefine) {
  const KnownSystem s = MakeSystem(2, 4, 5u, true);
  AdvBalancerAlgorithm solver;
  solver.SetJob(MakeSystemJob(s), 2);
  solver.Solve();
  const AdvBalancerData& job = solver.GetJob();
  ASSERT_EQ(job.GetSolutionCount(2), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(job.GetMass(2, 0, i).magnitude, 0.0);
    EXPECT_EQ(job.GetMass(2, 1, i).magnitude, job.GetMass(2, 0, i).magnitude);
    EXPECT_EQ(job.GetMass(2, 1, i).angle, job.GetMass(2, 0, i).angle);
  }
}

// The columns of A and b follow the trial weights left on the rotor.
TEST(AdvBalancerSolverTest, RemoveAndKeepFlagsChooseTheReferenceRuns) {
  // Five runs for two planes: run 0, the trial runs 1 and 2, and two later ones, so that a target
  // beyond the trial runs can be tried.
  AdvBalancerData base = MakeJob(2, 2);
  const std::vector<ComplexVector> runs = {{Cplx(1, 0), Cplx(0, 1)},  {Cplx(2, 1), Cplx(1, 1)},
                                           {Cplx(3, -1), Cplx(2, 3)}, {Cplx(0.5, 0.5), Cplx(-1, 0)},
                                           {Cplx(0.2, 0), Cplx(0, 0.3)}};
  for (int r = 0; r < 5; ++r) SetRunVector(base, r, runs[r]);
  const Cplx w1 = ComplexFromPolar(2.0, 30.0);
  const Cplx w2 = ComplexFromPolar(4.0, 200.0);
  base.SetTrialWeight(1, 2.0, 30.0);
  base.SetTrialWeight(2, 4.0, 200.0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> remove, keep;
    int run;
    // The first number is the run subtracted from run 2 to get the second column, the other the
    // run that serves as b.
    int column1Against, bRun;
  };
  // A weight left in plane 0 is still on the rotor during run 2, so run 1 becomes the reference:
  // at point 0 the difference is (3 - i) - (2 + i) = 1 - 2i instead of (3 - i) - 1 = 2 - i. Kept
  // for good, it also moves b to run 1; kept temporarily, it is gone afterwards and b stays at run
  // 0. For a target past the trial runs b is that run itself.
  const Case cases[] = {
      {"removed (1, 1)", {1, 1}, {0, 0}, 2, 0, 0},
      {"plane 0 kept", {0, 1}, {0, 0}, 2, 1, 1},
      {"plane 0 kept temporarily", {1, 1}, {1, 0}, 2, 1, 0},
      {"target run P + 2", {1, 1}, {0, 0}, 4, 0, 4},
  };
  for (const Case& c : cases) {
    AdvBalancerData job = base;
    job.GetSettings().removeTrialWeight = c.remove;
    job.GetSettings().keepTemporarily = c.keep;
    AdvBalancerAlgorithm solver;
    solver.SetJob(job, c.run);
    ASSERT_TRUE(solver.BuildSystem()) << c.what;
    const ComplexVector a = solver.GetMatrixA();
    const ComplexVector b = solver.GetVectorB();
    for (int j = 0; j < 2; ++j) {
      // The first column is taken against run 0 in every case, since no trial weight comes before
      // it.
      const Cplx col0 = (runs[1][j] - runs[0][j]) / w1;
      const Cplx col1 = (runs[2][j] - runs[c.column1Against][j]) / w2;
      // The matrix is stored row by row, one row per point and one entry per plane, hence point
      // times 2 plus plane.
      EXPECT_LT(std::abs(a[j * 2 + 0] - col0), 1e-12) << c.what;
      EXPECT_LT(std::abs(a[j * 2 + 1] - col1), 1e-12) << c.what;
      EXPECT_LT(std::abs(b[j] - runs[c.bRun][j]), 1e-12) << c.what;
    }
  }
}

// One plane: the worst residual at p % mass error is |r_j| + |A_j1| |x_1| p / 100.
TEST(AdvBalancerSolverTest, ToleranceOfOnePlaneHasItsClosedForm) {
  const KnownSystem s = MakeSystem(1, 3, 11u);
  AdvBalancerAlgorithm solver;
  solver.SetJob(MakeSystemJob(s), 1);
  solver.Solve();
  const AdvBalancerData& job = solver.GetJob();
  const ComplexVector x = MassesAsComplex(job, 1, 0);
  for (int e = 0; e < 3; ++e) {
    const auto& entry = job.GetToleranceTable()[1][0].entries[e];
    for (int j = 0; j < 3; ++j) {
      const Cplx r = s.columns[0][j] * x[0] - s.v0[j];
      // The residual is longest when the mass error points the same way as r, and then the lengths
      // add up: with |r| = 0.2, |A| = 0.5, |x| = 2 and 10 % it is 0.2 + 0.1 = 0.3. The sampled
      // directions only come close to that one, so the ratio is given 1e-6.
      const double expected = std::abs(r) + std::abs(s.columns[0][j]) * std::abs(x[0]) * entry.percent / 100.0;
      EXPECT_NEAR(entry.values[j] / expected, 1.0, 1e-6) << entry.percent << " point " << j;
    }
  }
}

// A solver keeps the estimates' directions from one job to the next: whatever plane count
// came before (fewer directions drawn, or more), an estimate walks the directions a fresh
// generator draws, and equals a fresh solver's bit for bit.
TEST(AdvBalancerSolverTest, ToleranceDirectionsKeptBetweenJobsAreTheGeneratorsOwn) {
  AdvBalancerAlgorithm kept;
  // The order makes the kept solver go down to fewer planes, up to more than it has had, and back
  // to a count it has used before. The last job is the same as the first.
  for (int planes : {2, 1, 3, 2}) {
    const KnownSystem s = MakeSystem(planes, planes + 1, 20u + planes);
    AdvBalancerAlgorithm fresh;
    kept.SetJob(MakeSystemJob(s), planes);
    fresh.SetJob(MakeSystemJob(s), planes);
    ASSERT_TRUE(kept.BuildSystem());
    ASSERT_TRUE(fresh.BuildSystem());
    // Both solvers get this one vector, so a difference between their estimates can come only from
    // the directions or the system.
    const ComplexVector x = kept.LeastSquares();
    const std::vector<double> estimate = kept.ComputeMassTolerance(x, 10.0);
    EXPECT_EQ(estimate, fresh.ComputeMassTolerance(x, 10.0)) << planes;

    // The definition: the worst |A (x + diag(|x| / 10) d) - b| over the generator's directions.
    const ComplexVector a = kept.GetMatrixA();
    const ComplexVector b = kept.GetVectorB();
    std::vector<double> worst(s.points, 0.0);
    // A new generator for each plane count starts at the first direction again, which is where
    // every estimate has to start, however many the kept solver has used.
    DirectionGeneratorRandom directions(planes, AdvBalancerAlgorithm::kTryLimit);
    for (std::uint32_t sample = 0; sample < AdvBalancerAlgorithm::kToleranceSamples; ++sample) {
      // Drawn once per sample and outside the loop over the points: one direction disturbs all
      // planes together, and all points must see the same disturbance.
      const ComplexVector& d = directions.Draw();
      for (int j = 0; j < s.points; ++j) {
        Cplx r = -b[j];
        // The factor 0.1 is the 10 % asked for above: a mass of 5 is moved by 0.5 in the direction
        // d[i].
        for (int i = 0; i < planes; ++i) r += a[j * planes + i] * (x[i] + std::abs(x[i]) * 0.1 * d[i]);
        worst[j] = std::max(worst[j], std::abs(r));
      }
    }
    ASSERT_EQ(estimate.size(), worst.size());
    for (int j = 0; j < s.points; ++j) EXPECT_NEAR(estimate[j] / worst[j], 1.0, 1e-12) << planes << " point " << j;
  }
}

// Influence columns that hardly differ cannot tell the planes apart: the masses would be
// rounding noise magnified, so the solve is flagged and gives none.
TEST(AdvBalancerSolverTest, PlanesTheCoefficientsDoNotSeparateGiveNoMass) {
  struct Case {
    const char* what;
    int points;
    double spread;  // how far the second column lies from the first, relative
    bool solved;
  };
  const Case cases[] = {{"square, distinct", 2, 1e-3, true},   {"overdetermined, distinct", 3, 1e-3, true},
                        {"square, condition near 1e7", 2, 1e-7, false}, {"overdetermined, near 1e10", 3, 1e-10, false},
                        {"square, near 1e14", 2, 1e-14, false},       {"equal columns", 3, 0.0, false}};
  ManualClock clock;  // the refinement of a solved overdetermined job ends by its step
  for (const Case& c : cases) {
    KnownSystem s = MakeSystem(2, c.points, 11u);
    // The factor has to change from point to point. A common factor would leave the columns
    // parallel whatever the spread; with 1e-3 the points get 1.001, 1.002 and so on, and with 0
    // the columns are equal.
    for (int j = 0; j < c.points; ++j) s.columns[1][j] = s.columns[0][j] * (1.0 + c.spread * (j + 1));
    AdvBalancerAlgorithm solver;
    solver.SetJob(MakeSystemJob(s), 0);
    solver.Solve();
    const AdvBalancerData& job = solver.GetJob();
    // Only this one bit is tested here; for the cases that are solved the whole flag word must be
    // 0, as checked below.
    const bool flagged = (job.GetFlags() & kAdvPlanesNotSeparated) != 0;
    EXPECT_EQ(flagged, !c.solved) << c.what << ": condition " << solver.ConditionNumber();
    EXPECT_EQ(job.GetSolutionCount(2) > 0, c.solved) << c.what;
    if (c.solved) {
      EXPECT_EQ(job.GetFlags(), 0) << c.what;
      for (const AdvBalancerMass& m : job.GetMasses(2, 0)) EXPECT_TRUE(std::isfinite(m.magnitude)) << c.what;
    }
  }
}

// A mass a rounding error below 0 degrees is stored at 0, never at 360.
TEST(AdvBalancerSolverTest, AnglesStayBelow360) {
  AdvBalancerData job = MakeJob(1, 1);
  // The matrix is (2 - 1) / 1 = 1, so the mass takes the angle of run 0, about -1e-15 degrees.
  // Adding 360 to that rounds to exactly 360 in a double, so lifting negative angles by a full
  // turn is not enough.
  job.SetRunValue(0, 0, AdvBalancerRunValue{0, 1.0, -1e-15, 25.0});
  job.SetRunValue(1, 0, AdvBalancerRunValue{0, 2.0, 0.0, 25.0});
  job.SetTrialWeight(1, 1.0, 0.0);
  AdvBalancerAlgorithm solver;
  solver.SetJob(job, 0);
  solver.Solve();
  ASSERT_EQ(solver.GetJob().GetSolutionCount(1), 1);
  const double angle = solver.GetJob().GetMasses(1, 0)[0].angle;
  EXPECT_GE(angle, 0.0);
  EXPECT_LT(angle, 360.0);
}

TEST(AdvBalancerSolverTest, UnusableNumbersAreRefusedAndNothingStored) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double mass, amplitude, phase;
  };
  // Each case spoils one number and leaves the others usable, so the refusal can be traced to it.
  // The mass 1e-41 is not zero, and a plain comparison with 0 would let it through.
  const Case cases[] = {{"mass 0", 0.0, 1, 0},       {"mass 1e-41", 1e-41, 1, 0}, {"mass NaN", kNaN, 1, 0},
                        {"mass inf", kInf, 1, 0},    {"amplitude NaN", 2, kNaN, 0}, {"phase inf", 2, 1, kInf},
                        {"amplitude undefined", 2, m7100::UndefinedValue(), 0}};
  for (const Case& c : cases) {
    AdvBalancerData job = MakeSystemJob(MakeSystem(1, 2, 2u));
    job.SetTrialWeight(1, c.mass, 0.0);
    job.SetRunValue(1, 1, AdvBalancerRunValue{0, c.amplitude, c.phase, 25.0});
    AdvBalancerAlgorithm solver;
    solver.SetJob(job, 1);
    solver.Solve();
    // The flag is the top bit, which is the sign in a signed 32-bit number; the cast lets it be
    // compared with the unsigned constant.
    EXPECT_EQ(static_cast<std::uint32_t>(solver.GetJob().GetFlags()), 0x80000000u) << c.what;
    EXPECT_EQ(solver.GetJob().GetSolutionCount(1), 0) << c.what;
  }
}

// ---- Direction generators and the log

TEST(AdvBalancerSolverTest, RandomAnglesComeFromTheStandardTwister) {
  // The fixed angles pin both the seed and the way the generator's output becomes degrees. A
  // change in either would give other directions, and so other tolerance estimates for the same
  // job.
  RandomAngleSource source;
  EXPECT_NEAR(source.Next(), 48.771721546841, 1e-9);
  EXPECT_NEAR(source.Next(), 300.603092398049, 1e-9);
  RandomAngleSource a, b;
  for (int k = 0; k < 1000; ++k) {
    const double angle = a.Next();
    EXPECT_EQ(angle, b.Next());
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
  }
  std::mt19937 twister(RandomAngleSource::kSeed);
  // The C++ standard gives this value for the 10000th output of a default-seeded mt19937, so 9999
  // are skipped first. It ties kSeed to the default seed.
  twister.discard(9999);
  EXPECT_EQ(twister(), 4123659995u);

  DirectionGeneratorRandom generator(3, 10000);
  // The limit counts the tries that are allowed: the 10000th still succeeds and the next one
  // fails, until Reset starts the count again.
  for (int k = 0; k < 10000; ++k) ASSERT_TRUE(generator.CountTry()) << k;
  EXPECT_FALSE(generator.CountTry());
  generator.Reset();
  EXPECT_TRUE(generator.CountTry());
  EXPECT_EQ(std::wstring(generator.Describe().str()), L"Direction Generator Random (10000 iterations)");
  const ComplexVector d = generator.Generate();
  ASSERT_EQ(d.size(), 3u);
  // A direction takes one angle per plane, in plane order. The first direction starts at the first
  // angle of a new source, so the tries counted above have not used any up.
  RandomAngleSource same;
  for (const Cplx& z : d) {
    EXPECT_NEAR(std::abs(z), 1.0, 1e-15);
    EXPECT_NEAR(ComplexAngleDegrees(z), same.Next(), 1e-9);
  }
}

TEST(AdvBalancerSolverTest, TheLogWritesFourFieldsPerEntry) {
  std::wostringstream matrix;
  // An entry is written as real part, imaginary part, modulus and angle, each 8 characters wide
  // with three significant digits: 3 + 4i gives 3, 4, 5 and 53.1.
  AdvBalancerAlgorithm::LogMatrix(matrix, {Cplx(3, 4)}, 1, 1);
  EXPECT_EQ(matrix.str(), L"       3       4       5    53.1\n");
  std::wostringstream rows;
  // The entries are taken row by row. The angle of -2i is written as 270, not -90, and 1.23e+03
  // fills its 8 characters completely, so it stands against its neighbour without a gap.
  AdvBalancerAlgorithm::LogMatrix(rows, {Cplx(1, 0), Cplx(0, -2), Cplx(-0.5, 0), Cplx(1234.5, 0)}, 2, 2);
  EXPECT_EQ(rows.str(),
            L"       1       0       1       0       0      -2       2     270\n"
            L"    -0.5       0     0.5     180"
            L"1.23e+03       01.23e+03       0\n");
  std::wostringstream vector;
  AdvBalancerAlgorithm::LogVector(vector, {Cplx(0, 1), Cplx(-1, 0)});
  EXPECT_EQ(vector.str(), L"       0       1       1      90      -1       0       1     180\n");

  // A solve writes "A:" with the matrix and "b:" with the vector.
  std::wostringstream log;
  AdvBalancerAlgorithm solver;
  solver.SetLogStream(&log);
  solver.SetJob(MakeSystemJob(MakeSystem(1, 1, 4u)), 1);
  solver.Solve();
  const std::wstring text = log.str();
  EXPECT_EQ(text.rfind(L"A:\n", 0), 0u);
  EXPECT_NE(text.find(L"\nb:\n"), std::wstring::npos);
  // One plane and one point give four lines: the two headings, one matrix row and the vector.
  EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 4);
}

}  // namespace
}  // namespace pm::test
