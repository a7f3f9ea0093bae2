#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using m7100::ProjectBalancer;
using Record = BalancerRunRecord;

constexpr double kTol = 1e-9;

// The correction weight a record holds, as a complex number in kg.
Complex WeightOf(const Record& record) {
  EXPECT_EQ(record.massUnit, m7100::kUnitKilogram);
  return Polar(record.weightMass, record.weightAngle);
}

Complex CoefficientOf(const Record& record) { return Polar(record.coefficientMagnitude, record.coefficientAngle); }

void ExpectNear(const Complex& actual, const Complex& expected, const char* what) {
  EXPECT_NEAR(actual.real(), expected.real(), kTol * (1.0 + std::abs(expected))) << what;
  EXPECT_NEAR(actual.imag(), expected.imag(), kTol * (1.0 + std::abs(expected))) << what;
}

// The polar value that lies d (mm/s) from the vector along the real axis.
Measured Shifted(const Measured& v, double d) {
  const Complex z = v.z() + Complex(d, 0.0);
  return {std::abs(z), Degrees(z)};
}

TEST(BalancerCalculationTest, OnePlaneMatchesComplexArithmetic) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const Complex t = Polar(kOneTrialGrams / 1000.0, 0.0);
  const Complex a = (kOneTrial.z() - kOneInitial.z()) / t;
  ExpectNear(CoefficientOf(*job.GetRunRecord(1, 0)), a, "stored coefficient");
  ExpectNear(WeightOf(*job.GetRunRecord(1, 0)), -kOneInitial.z() / a, "first correction from the initial run");
  for (int i = 0; i < 2; ++i)
    ExpectNear(WeightOf(*job.GetRunRecord(2 + i, 0)), -kOneCorrections[i].z() / a, "further correction");
  EXPECT_TRUE(job.IsRunComplete(3));
  EXPECT_GT(job.GetRunRecord(1, 0)->weightAngle, -180.0);
  EXPECT_LE(job.GetRunRecord(1, 0)->weightAngle, 180.0);

  // With the trial weight kept mounted the first correction works against the trial
  // run's vibration, unless asked to start from the initial run.
  job.settings.keepFlags = 1;
  ASSERT_TRUE(job.Calculate(1, false));
  ExpectNear(WeightOf(*job.GetRunRecord(1, 0)), -kOneTrial.z() / a, "trial weight kept");
  double kg = 0.0;
  ASSERT_TRUE(job.GetCorrectionMass(1, 0, kg));
  EXPECT_NEAR(kg, std::abs(kOneInitial.z() / a), kTol) << "a trial run's correction mass is against the initial run";
  ASSERT_TRUE(job.Calculate(1, true));
  ExpectNear(WeightOf(*job.GetRunRecord(1, 0)), -kOneInitial.z() / a, "fromInitial");
}

// A[sensor][plane] W[plane] = -V[sensor], solved by elimination.
void SolveIndependently(const Complex a[2][2], const Complex v[2], Complex w[2]) {
  const Complex factor = a[1][0] / a[0][0];
  const Complex a11 = a[1][1] - factor * a[0][1];
  const Complex rhs1 = -v[1] + factor * v[0];
  w[1] = rhs1 / a11;
  w[0] = (-v[0] - a[0][1] * w[1]) / a[0][0];
}

TEST(BalancerCalculationTest, TwoPlanesMatchAnIndependentSolve) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  Complex a[2][2];
  for (int plane = 0; plane < 2; ++plane) {
    const Complex t = Polar(kTwoTrialGrams[plane] / 1000.0, kTwoTrialAngles[plane]);
    for (int sensor = 0; sensor < 2; ++sensor) {
      a[sensor][plane] = (kTwo[plane + 1][sensor].z() - kTwo[0][sensor].z()) / t;
      ExpectNear(CoefficientOf(*job.GetRunRecord(plane + 1, sensor)), a[sensor][plane], "coefficient");
    }
  }
  for (int run = 2; run <= 4; ++run) {
    const int vectorRun = run == 2 ? 0 : run;
    const Complex v[2] = {kTwo[vectorRun][0].z(), kTwo[vectorRun][1].z()};
    Complex w[2];
    SolveIndependently(a, v, w);
    for (int plane = 0; plane < 2; ++plane) {
      ExpectNear(WeightOf(*job.GetRunRecord(run, plane)), w[plane], "correction weight");
      // The weights cancel the vibration they were computed for.
      const Complex left = v[plane] + a[plane][0] * w[0] + a[plane][1] * w[1];
      EXPECT_NEAR(std::abs(left), 0.0, 1e-9);
    }
  }
  EXPECT_EQ(job.RunCount(), 6);
}

TEST(BalancerCalculationTest, AfterTheFirstOfTwoTrialRunsOnlyPlaneOneCoefficients) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job, 2);
  EXPECT_TRUE(job.HasCoefficient(0, 0));
  EXPECT_TRUE(job.HasCoefficient(0, 1));
  EXPECT_FALSE(job.HasCoefficient(1, 0));
  for (int sensor = 0; sensor < 2; ++sensor) {
    EXPECT_TRUE(m7100::IsUndefined(job.GetRunRecord(1, sensor)->weightMass));
    EXPECT_EQ(job.GetRunRecord(1, sensor)->status, 0);
  }
  EXPECT_EQ(job.RunCount(), 3) << "the first trial run is complete";
  // Only one record of the second trial run: checked, nothing solved.
  ASSERT_TRUE(Store(job, 2, 0, kTwo[2][0]));
  EXPECT_FALSE(job.IsRunComplete(2));
  EXPECT_TRUE(m7100::IsUndefined(job.GetRunRecord(2, 0)->weightMass));
}

struct EdgeCase {
  const char* name;
  double trialGrams;
  Measured trial;
  double trialRpm;
  std::uint8_t status;
  std::uint8_t warnings;
  bool solved;
};

TEST(BalancerCalculationTest, OnePlaneEdgeList) {
  const EdgeCase cases[] = {
      {"trial weight 0", 0.0, kOneTrial, kRpm25Hz, Record::kNoTrialWeight, 0, false},
      {"identical vectors", kOneTrialGrams, kOneInitial, kRpm25Hz, Record::kWeakEffect, 0, false},
      {"speed 106 %", kOneTrialGrams, kOneTrial, kRpm25Hz * 1.06, Record::kSpeedOffNominal, 0, false},
      {"speed 104 %", kOneTrialGrams, kOneTrial, kRpm25Hz * 1.04, 0, 0, true},
      {"speed 95.5 %", kOneTrialGrams, kOneTrial, kRpm25Hz * 0.955, 0, 0, true},
      {"speed 94 %", kOneTrialGrams, kOneTrial, kRpm25Hz * 0.94, Record::kSpeedOffNominal, 0, false},
      {"effect 0.5 %", kOneTrialGrams, Shifted(kOneInitial, 0.02), kRpm25Hz, Record::kWeakEffect, 0, false},
      {"effect 10 %", kOneTrialGrams, Shifted(kOneInitial, 0.4), kRpm25Hz, 0, Record::kWeakEffect, true},
      {"effect 25 %", kOneTrialGrams, Shifted(kOneInitial, 1.0), kRpm25Hz, 0, 0, true},
      {"speed 0", kOneTrialGrams, kOneTrial, 0.0, Record::kNoSpeed, 0, false},
      {"NaN amplitude", kOneTrialGrams, {std::nan(""), 75.0}, kRpm25Hz, Record::kNoAmplitude, 0, false},
      {"infinite amplitude", kOneTrialGrams, {HUGE_VAL, 75.0}, kRpm25Hz, Record::kNoAmplitude, 0, false},
      {"NaN phase", kOneTrialGrams, {6.5, std::nan("")}, kRpm25Hz, Record::kNoPhase, 0, false},
      {"infinite speed", kOneTrialGrams, kOneTrial, HUGE_VAL, Record::kNoSpeed, 0, false},
      {"NaN trial weight", std::nan(""), kOneTrial, kRpm25Hz, Record::kNoTrialWeight, 0, false},
      {"infinite trial weight", HUGE_VAL, kOneTrial, kRpm25Hz, Record::kNoTrialWeight, 0, false},
  };
  for (const EdgeCase& c : cases) {
    ProjectBalancer job;
    job.settings = TestSettings(4);
    ASSERT_TRUE(job.AppendRun());
    ASSERT_TRUE(Store(job, 0, 0, kOneInitial));
    job.SetTrialWeight(0, c.trialGrams, 0.0);
    ASSERT_TRUE(Store(job, 1, 0, c.trial, c.trialRpm));
    const Record& record = *job.GetRunRecord(1, 0);
    EXPECT_EQ(record.status, c.status) << c.name;
    EXPECT_EQ(record.warnings, c.warnings) << c.name;
    EXPECT_EQ(record.HasWeight(), c.solved) << c.name;
    EXPECT_EQ(record.HasCoefficient(), c.solved) << c.name;
    EXPECT_EQ(job.RunCount(), c.solved ? 3 : 2) << c.name;
  }
}

TEST(BalancerCalculationTest, InitialRunChecksOnly) {
  ProjectBalancer job;
  job.settings = TestSettings(4);
  ASSERT_TRUE(job.AppendRun());
  ASSERT_TRUE(job.StoreRunVector(0, 0, Stamp(1), 0, -1.0, m7100::UndefinedValue(), 0.005 * 60.0));
  EXPECT_EQ(job.GetRunRecord(0, 0)->status, Record::kNoAmplitude | Record::kNoPhase | Record::kNoSpeed);
  EXPECT_EQ(job.RunCount(), 1);
}

TEST(BalancerCalculationTest, EffectTakesOnlyMeasuredAmplitudes) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job, 2);
  double percent = 0.0;
  ASSERT_TRUE(job.GetTrialWeightEffect(1, 0, percent));
  const double largest = std::max(kTwo[0][0].amplitude, kTwo[0][1].amplitude);
  EXPECT_NEAR(percent, std::abs(kTwo[1][0].z() - kTwo[0][0].z()) / largest * 100.0, 1e-9);
  // An unmeasured sensor of the reference run must not make every effect look like 0 %.
  job.RunRecordAt(0, 1)->amplitude = m7100::UndefinedValue();
  ASSERT_TRUE(job.GetTrialWeightEffect(1, 0, percent));
  EXPECT_NEAR(percent, std::abs(kTwo[1][0].z() - kTwo[0][0].z()) / kTwo[0][0].amplitude * 100.0, 1e-9);
  // Nothing measured above 0: no effect value.
  job.RunRecordAt(0, 0)->amplitude = 0.0;
  job.RunRecordAt(0, 1)->amplitude = 0.0;
  EXPECT_FALSE(job.GetTrialWeightEffect(1, 0, percent));
  EXPECT_FALSE(job.GetTrialWeightEffect(3, 0, percent)) << "only trial runs have an effect";
}

TEST(BalancerCalculationTest, ProportionalCoefficientsAreSingular) {
  ProjectBalancer job;
  job.settings = TestSettings(2);
  ASSERT_TRUE(job.AppendRun());
  for (int sensor = 0; sensor < 2; ++sensor) ASSERT_TRUE(Store(job, 0, sensor, kTwo[0][sensor]));
  job.SetTrialWeight(0, 10.0, 0.0);
  job.SetTrialWeight(1, 10.0, 0.0);
  // Both trial weights change the vibration alike: A11 A22 = A12 A21.
  for (int run = 1; run <= 2; ++run)
    for (int sensor = 0; sensor < 2; ++sensor) ASSERT_TRUE(Store(job, run, sensor, kTwo[1][sensor]));
  EXPECT_EQ(job.GetRunRecord(2, 0)->status, Record::kSingular);
  EXPECT_EQ(job.GetRunRecord(2, 1)->status, Record::kSingular);
  EXPECT_FALSE(job.GetRunRecord(2, 0)->HasWeight());
  bool amplitude = false, phase = false, speed = false, weight = false;
  job.GetRunRecordFlagBits(2, 0, amplitude, phase, speed, weight);
  EXPECT_TRUE(weight);
  EXPECT_FALSE(amplitude || phase || speed);
}

// The two-plane solve is judged against the size of the coefficients: equal influences
// that differ by rounding alone are refused at any scale, a sound system is solved at any.
TEST(BalancerCalculationTest, TwoPlaneConditioningIsRelativeToTheCoefficients) {
  struct Case {
    const char* what;
    double scale;        // of every vibration
    bool equalInfluence;  // both trial weights change the vibration by c * T
    bool solved;
  };
  const Case cases[] = {{"sound", 1.0, false, true},
                        {"sound, scaled by 1e-21", 1e-21, false, true},
                        {"sound, scaled by 1e-24", 1e-24, false, true},
                        {"equal influence", 1.0, true, false},
                        {"equal influence, scaled by 1e-21", 1e-21, true, false}};
  // The weights of the unscaled sound system: scaling A and V alike leaves them as they are.
  ProjectBalancer reference;
  MakeTwoPlaneJob(reference, 3);
  const Complex expected[2] = {WeightOf(*reference.GetRunRecord(2, 0)), WeightOf(*reference.GetRunRecord(2, 1))};
  const Complex c[2] = {Polar(250.0, 40.0), Polar(180.0, -70.0)};  // mm/s per kg
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ProjectBalancer job;
    job.settings = TestSettings(2);
    job.ResizeChannelTable(2);
    ASSERT_TRUE(job.AppendRun());
    auto scaled = [&](const Complex& z) { return Measured{std::abs(z) * k.scale, Degrees(z)}; };
    for (int sensor = 0; sensor < 2; ++sensor) ASSERT_TRUE(Store(job, 0, sensor, scaled(kTwo[0][sensor].z())));
    for (int plane = 0; plane < 2; ++plane) job.SetTrialWeight(plane, kTwoTrialGrams[plane], kTwoTrialAngles[plane]);
    for (int plane = 0; plane < 2; ++plane) {
      const Complex t = Polar(kTwoTrialGrams[plane] / 1000.0, kTwoTrialAngles[plane]);
      for (int sensor = 0; sensor < 2; ++sensor) {
        const Complex v = k.equalInfluence ? kTwo[0][sensor].z() + c[sensor] * t : kTwo[plane + 1][sensor].z();
        ASSERT_TRUE(Store(job, plane + 1, sensor, scaled(v)));
      }
    }
    for (int plane = 0; plane < 2; ++plane) {
      const Record& record = *job.GetRunRecord(2, plane);
      EXPECT_EQ(record.status == Record::kSingular, !k.solved) << record.status;
      EXPECT_EQ(record.HasWeight(), k.solved);
      if (k.solved) ExpectNear(WeightOf(record), expected[plane], "weight");
    }
  }
}

TEST(BalancerCalculationTest, EnteredCoefficientServesLaterCorrections) {
  ProjectBalancer job;
  job.settings = TestSettings(4);
  ASSERT_TRUE(job.AppendRun());
  ASSERT_TRUE(Store(job, 0, 0, kOneInitial));
  const Complex a = Polar(250.0, -40.0);  // mm/s per kg
  ASSERT_TRUE(job.StoreEnteredCoefficient(0, 0, Stamp(5), std::abs(a), Degrees(a)));
  EXPECT_FALSE(job.TrialWeightEntered(0)) << "the coefficient replaces the trial run";
  EXPECT_TRUE(job.RunHasOnlyCoefficients(1));
  ExpectNear(WeightOf(*job.GetRunRecord(1, 0)), -kOneInitial.z() / a, "first correction");
  ASSERT_EQ(job.RunCount(), 3);
  ASSERT_TRUE(Store(job, 2, 0, kOneCorrections[0]));
  ExpectNear(WeightOf(*job.GetRunRecord(2, 0)), -kOneCorrections[0].z() / a, "later correction");
  EXPECT_EQ(job.GetRunRecord(1, 0)->entered, 1);
}

// Two planes from coefficients entered by hand: a correction run whose record fails a check has no vector,
// and the record says so besides the failed check; the other record keeps its clean status.
TEST(BalancerCalculationTest, TwoPlanesFromEnteredCoefficientsMarkAMissingVector) {
  ProjectBalancer job;
  job.settings = TestSettings(2);
  job.ResizeChannelTable(2);
  ASSERT_TRUE(job.AppendRun());
  for (int sensor = 0; sensor < 2; ++sensor) ASSERT_TRUE(Store(job, 0, sensor, kTwo[0][sensor]));
  const Complex a[2][2] = {{Polar(250.0, -40.0), Polar(90.0, 20.0)}, {Polar(70.0, 110.0), Polar(300.0, 5.0)}};
  for (int plane = 0; plane < 2; ++plane)
    for (int sensor = 0; sensor < 2; ++sensor)
      ASSERT_TRUE(job.StoreEnteredCoefficient(plane, sensor, Stamp(5), std::abs(a[plane][sensor]),
                                              Degrees(a[plane][sensor])));
  ASSERT_TRUE(Store(job, 3, 1, kTwo[3][1]));
  ASSERT_TRUE(Store(job, 3, 0, {0.0, kTwo[3][0].phase}));
  EXPECT_EQ(job.GetRunRecord(3, 0)->status, Record::kNoAmplitude | Record::kMissingInput);
  EXPECT_EQ(job.GetRunRecord(3, 1)->status, 0);
  EXPECT_FALSE(job.GetRunRecord(3, 0)->HasWeight());

  // Measured properly, the run is solved from the entered coefficients.
  ASSERT_TRUE(Store(job, 3, 1, kTwo[3][1]));
  ASSERT_TRUE(Store(job, 3, 0, kTwo[3][0]));
  EXPECT_EQ(job.GetRunRecord(3, 0)->status, 0);
  EXPECT_TRUE(job.GetRunRecord(3, 0)->HasWeight());
  EXPECT_TRUE(job.GetRunRecord(3, 1)->HasWeight());
}

TEST(BalancerCalculationTest, CoefficientsAreStoredInMmPerSecondRms) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const Complex a = (kOneTrial.z() - kOneInitial.z()) / Polar(0.01, 0.0);
  // Shown as peak: the display values are sqrt(2) larger, the stored ones stay RMS.
  job.settings.amplitudeMode = 1;
  double magnitude = 0.0;
  double angle = 0.0;
  ASSERT_TRUE(job.GetCoefficientDisplay(0, 0, kRpm25Hz, magnitude, angle));
  EXPECT_NEAR(magnitude, std::abs(a) * std::sqrt(2.0), 1e-9);
  ASSERT_TRUE(job.SetCoefficient(0, 0, magnitude, angle));
  ASSERT_TRUE(job.GetCoefficientValues(0, 0, magnitude, angle));
  EXPECT_NEAR(magnitude, std::abs(a), 1e-9);
  EXPECT_NEAR(angle, Degrees(a), 1e-9);
}

// The dynamic factor is read and typed in the job's units: the change of the shown vibration
// per unit of the shown mass, with the phase of the shown quantity, for every amplitude unit,
// detection and mass unit a job can have. Typed back, it reads the same and gives the
// correction the measured runs give.
TEST(BalancerCalculationTest, DynamicFactorsAreReadAndTypedInTheJobsUnits) {
  const m7100::Unit amplitudes[] = {m7100::kUnitGAcc,       m7100::kUnitMPerS2,     m7100::kUnitMmPerS, m7100::kUnitInPerS,
                                    m7100::kUnitMicrometer, m7100::kUnitMillimeter, m7100::kUnitMil};
  const m7100::Unit masses[] = {m7100::kUnitGram, m7100::kUnitOunce};
  // Shown values: V0, the trial weight (in the job's mass unit) and V1 measured a little
  // faster than the initial run.
  const Measured v0{4.0, 30.0}, v1{6.5, 75.0};
  const double trial = 10.0, trialAngle = 20.0;
  for (const m7100::Unit& amplitude : amplitudes) {
    for (int detector : {3, 1, 2}) {
      for (const m7100::Unit& mass : masses) {
        SCOPED_TRACE(::testing::Message() << "unit " << amplitude.id << "/" << amplitude.prefix << " detector "
                                          << detector << " mass " << mass.id);
        BalancerSettings settings = TestSettings(4);
        settings.amplitudeUnit = amplitude;
        settings.amplitudeMode = detector;
        settings.massUnit = mass;
        ProjectBalancer measured;
        measured.settings = settings;
        ASSERT_TRUE(measured.AppendRun());
        ASSERT_TRUE(Store(measured, 0, 0, v0, kRpm25Hz));
        measured.SetTrialWeight(0, trial, trialAngle);
        ASSERT_TRUE(Store(measured, 1, 0, v1, kRpm25Hz * 1.02));
        const Complex factor = (v1.z() - v0.z()) / Polar(trial, trialAngle);
        double value = 0.0, angle = 0.0;
        ASSERT_TRUE(measured.GetFactorDisplay(0, 0, value, angle));
        EXPECT_NEAR(value, std::abs(factor), 1e-9 * std::abs(factor));
        EXPECT_NEAR(angle, Degrees(factor), 1e-7);
        double correctionMass = 0.0, correctionAngle = 0.0;
        ASSERT_TRUE(measured.GetCorrectionWeight(1, 0, correctionMass, correctionAngle));
        // The weight that cancels V0: -V0 / factor, in the job's mass unit.
        const Complex cancel = -v0.z() / factor;
        EXPECT_NEAR(correctionMass, std::abs(cancel), 1e-9 * std::abs(cancel));
        EXPECT_NEAR(correctionAngle, Degrees(cancel), 1e-7);

        ProjectBalancer typed;
        typed.settings = settings;
        ASSERT_TRUE(typed.AppendRun());
        ASSERT_TRUE(Store(typed, 0, 0, v0, kRpm25Hz));
        double stored = 0.0, storedAngle = 0.0;
        ASSERT_TRUE(typed.FactorFromDisplay(value, angle, stored, storedAngle));
        ASSERT_TRUE(typed.StoreEnteredCoefficient(0, 0, Stamp(5), stored, storedAngle));
        double shown = 0.0, shownAngle = 0.0;
        ASSERT_TRUE(typed.GetFactorDisplay(0, 0, shown, shownAngle));
        EXPECT_NEAR(shown, value, 1e-9 * value);
        EXPECT_NEAR(shownAngle, angle, 1e-7);
        double typedMass = 0.0, typedAngle = 0.0;
        ASSERT_TRUE(typed.GetCorrectionWeight(1, 0, typedMass, typedAngle));
        EXPECT_NEAR(typedMass, correctionMass, 1e-9 * correctionMass);
        EXPECT_NEAR(typedAngle, correctionAngle, 1e-7);
      }
    }
  }
}

// One factor worked by hand: 1 mm/s RMS per kg at 0 degrees, at 25 Hz, is a displacement of
// 1 / (2 pi 25) mm RMS per kg, 2 sqrt(2) times that from peak to peak, 90 degrees behind, or
// 0.018006 um per g.
TEST(BalancerCalculationTest, AVelocityFactorReadsAsDisplacementPerGram) {
  ProjectBalancer job;
  job.settings = TestSettings(4);
  job.settings.amplitudeUnit = m7100::kUnitMicrometer;
  job.settings.amplitudeMode = 2;
  ASSERT_TRUE(job.AppendRun());
  ASSERT_TRUE(Store(job, 0, 0, kOneInitial, kRpm25Hz));
  ASSERT_TRUE(job.StoreEnteredCoefficient(0, 0, Stamp(5), 1.0, 0.0));
  double value = 0.0, angle = 0.0;
  ASSERT_TRUE(job.GetFactorDisplay(0, 0, value, angle));
  EXPECT_NEAR(value, 2.0 * std::sqrt(2.0) / (2.0 * kPi * 25.0), 1e-12);
  EXPECT_NEAR(std::fabs(angle), 90.0, 1e-9);
}

}  // namespace
