/*
 * MakeJob gives an empty job of the wanted size, SetRunVector fills it one run at a time, and
 * ExpectSameJob compares two finished jobs down to the single value. The comparison checks the
 * size of each table before it indexes into it, so jobs of different shape give a failed check and
 * not a read past the end.
 */
#pragma once
// Advanced balancing jobs built in the tests: runs from complex vectors, and a field by
// field comparison of two jobs (NaN equal to NaN).

#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "analysis/PolarComplex.h"
#include "balancing/AdvBalancerData.h"
#include "core/values/ValueFunctions.h"

namespace pm::test {

using Cplx = std::complex<double>;

// The two counts have to be set before NormalizeSizes, and the job takes the settings only after
// that. Tests that need other settings change them in the returned job.
inline AdvBalancerData MakeJob(int planes, int points) {
  AdvBalancerSettings settings;
  settings.planes = static_cast<std::uint32_t>(planes);
  settings.points = static_cast<std::uint32_t>(points);
  settings.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(settings);
  return job;
}

// Stores one value per entry, from point 0 on. A vector shorter than the point count leaves the
// remaining points untouched, which is how a test gets a point that was not measured.
inline void SetRunVector(AdvBalancerData& job, int run, const std::vector<Cplx>& vector, double speed = 25.0) {
  for (std::size_t j = 0; j < vector.size(); ++j) {
    AdvBalancerRunValue value;
    // Runs are kept in polar form: 3 + 4i becomes amplitude 5 and a phase of about 53.13 degrees.
    // Reading them back therefore brings a small rounding error.
    value.amplitude = ComplexAbs(vector[j]);
    value.phase = ComplexAngleDegrees(vector[j]);
    value.speed = speed;
    job.SetRunValue(run, static_cast<int>(j), value);
  }
}

// A plain EXPECT_EQ would fail for two NaN values, as NaN is not equal to itself. There is no
// tolerance: other numbers have to be equal.
inline void ExpectSameValue(double a, double b, const char* what) {
  EXPECT_TRUE(EqualOrBothNaN(a, b)) << what << ": " << a << " vs " << b;
}

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for that
// itself.
inline void ExpectSameJob(const AdvBalancerData& a, const AdvBalancerData& b) {
  EXPECT_TRUE(a.GetSettings() == b.GetSettings());
  EXPECT_EQ(a.GetFlags(), b.GetFlags());
  EXPECT_EQ(a.GetWarnings(), b.GetWarnings());
  ASSERT_EQ(a.GetRuns().size(), b.GetRuns().size());
  for (std::size_t r = 0; r < a.GetRuns().size(); ++r) {
    ASSERT_EQ(a.GetRuns()[r].size(), b.GetRuns()[r].size()) << "run " << r;
    for (std::size_t j = 0; j < a.GetRuns()[r].size(); ++j) {
      ExpectSameValue(a.GetRuns()[r][j].amplitude, b.GetRuns()[r][j].amplitude, "amplitude");
      ExpectSameValue(a.GetRuns()[r][j].phase, b.GetRuns()[r][j].phase, "phase");
      ExpectSameValue(a.GetRuns()[r][j].speed, b.GetRuns()[r][j].speed, "speed");
    }
  }
  ASSERT_EQ(a.GetTrialWeightCount(), b.GetTrialWeightCount());
  for (int p = 0; p < a.GetTrialWeightCount(); ++p) {
    ExpectSameValue(a.GetTrialWeight(p).magnitude, b.GetTrialWeight(p).magnitude, "trial mass");
    ExpectSameValue(a.GetTrialWeight(p).angle, b.GetTrialWeight(p).angle, "trial angle");
  }
  // Masses and residuals share the same nesting of run, solution and entry, so one comparison
  // serves both. A size mismatch returns from the lambda alone, and the tables after it are still
  // compared.
  const auto samePolarTable = [](const auto& x, const auto& y, const char* what) {
    ASSERT_EQ(x.size(), y.size()) << what;
    for (std::size_t r = 0; r < x.size(); ++r) {
      ASSERT_EQ(x[r].size(), y[r].size()) << what << " run " << r;
      for (std::size_t s = 0; s < x[r].size(); ++s) {
        ASSERT_EQ(x[r][s].size(), y[r][s].size()) << what << " run " << r << " solution " << s;
        for (std::size_t i = 0; i < x[r][s].size(); ++i) {
          ExpectSameValue(x[r][s][i].magnitude, y[r][s][i].magnitude, what);
          ExpectSameValue(x[r][s][i].angle, y[r][s][i].angle, what);
        }
      }
    }
  };
  samePolarTable(a.GetMassTable(), b.GetMassTable(), "masses");
  samePolarTable(a.GetResidualTable(), b.GetResidualTable(), "residuals");
  // Tolerances need their own loops: each solution holds entries made of a percentage and a list
  // of plain numbers, not of magnitude and angle pairs.
  const auto& ta = a.GetToleranceTable();
  const auto& tb = b.GetToleranceTable();
  ASSERT_EQ(ta.size(), tb.size());
  for (std::size_t r = 0; r < ta.size(); ++r) {
    ASSERT_EQ(ta[r].size(), tb[r].size());
    for (std::size_t s = 0; s < ta[r].size(); ++s) {
      ASSERT_EQ(ta[r][s].entries.size(), tb[r][s].entries.size());
      for (std::size_t e = 0; e < ta[r][s].entries.size(); ++e) {
        EXPECT_EQ(ta[r][s].entries[e].percent, tb[r][s].entries[e].percent);
        ASSERT_EQ(ta[r][s].entries[e].values.size(), tb[r][s].entries[e].values.size());
        for (std::size_t v = 0; v < ta[r][s].entries[e].values.size(); ++v)
          ExpectSameValue(ta[r][s].entries[e].values[v], tb[r][s].entries[e].values[v], "tolerance");
      }
    }
  }
}

}  // namespace pm::test
