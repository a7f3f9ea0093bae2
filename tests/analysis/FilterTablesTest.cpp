// The committed filter tables meet the responses the filters rely on, computed here from the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/FilterTables.h"
#include "analysis/filters/IirFilter.h"
#include "analysis/filters/IirStage.h"
#include "analysis/filters/OctaveBands.h"

using pm::test::CascadeResponse;
using pm::test::Db;
using pm::test::FirResponse;
using pm::test::kPi;

namespace {

constexpr double kRate = 65536.0;

double GainDb(const BiquadCoefs& c, double f) {
  return Db(std::abs(c.inputGain * c.outputGain * CascadeResponse(c.coefficients, 5, f, kRate)));
}

BiquadCoefs Section(const std::wstring& file, float f) {
  BiquadCoefs coefs;
  EXPECT_EQ(ReadCoefSection(pm::test::CommittedCoefFolder() + L"/" + file, f, false, coefs), CoefReadResult::kOk);
  EXPECT_EQ(coefs.frequency, f);
  return coefs;
}

std::vector<float> Frequencies(const std::wstring& file) {
  return pm::test::TabledFrequencies(pm::test::CommittedCoefFolder() + L"/" + file);
}

}  // namespace

TEST(FilterTables, CoefficientFilesSpanTheRangeAtMostATwelfthOctaveApart) {
  for (const wchar_t* file : {kLowPassCoefFile, kHighPassCoefFile, kSingleIntegrationCoefFile,
                              kDoubleIntegrationCoefFile}) {
    const std::vector<float> f = Frequencies(file);
    ASSERT_GT(f.size(), 100u);
    EXPECT_FLOAT_EQ(f.front(), 0.25f);
    const bool integrating = file != std::wstring(kLowPassCoefFile) && file != std::wstring(kHighPassCoefFile);
    EXPECT_FLOAT_EQ(f.back(), integrating ? 300.0f : 26000.0f);
    for (std::size_t i = 1; i < f.size(); ++i) EXPECT_LE(f[i] / f[i - 1], std::pow(2.0, 1.0 / 12.0) * 1.000001) << i;
    // The usual cut-offs are tabled exactly.
    for (float round : {1.0f, 10.0f, 100.0f}) EXPECT_NE(std::find(f.begin(), f.end(), round), f.end()) << round;
  }
}

TEST(FilterTables, LowAndHighPassSectionsMeetTheirResponses) {
  for (const bool low : {true, false}) {
    const wchar_t* file = low ? kLowPassCoefFile : kHighPassCoefFile;
    for (float fc : Frequencies(file)) {
      const BiquadCoefs c = Section(file, fc);
      EXPECT_NEAR(GainDb(c, fc), -3.0, 0.1) << fc;
      const double pass = low ? fc / 2.0 : 2.0 * fc;
      const double stop = low ? 2.0 * fc : fc / 2.0;
      if (pass < kRate / 2) {
        EXPECT_NEAR(GainDb(c, pass), 0.0, 0.1) << fc;
      }
      if (stop < kRate / 2) {
        EXPECT_LE(GainDb(c, stop), -55.0) << fc;
      }
    }
  }
}

TEST(FilterTables, IntegratingHighPassesIntegrateOnceOrTwice) {
  for (const int k : {1, 2}) {
    const wchar_t* file = k == 1 ? kSingleIntegrationCoefFile : kDoubleIntegrationCoefFile;
    for (float fc : Frequencies(file)) {
      const BiquadCoefs c = Section(file, fc);
      EXPECT_NEAR(GainDb(c, fc) + k * Db(2 * kPi * fc), -3.0, 0.1) << fc;
      for (double f = 4.0 * fc; f <= 3277.0; f *= 1.1) {
        const double scaled = std::pow(10.0, GainDb(c, f) / 20.0) * std::pow(2 * kPi * f, k);
        // Trapezoidal integration falls short by (x / tan x)^k, x = pi f / rate: 0.8 % at 3277 Hz, its square
        // 1.6 %; twice integrated the band holds 1 % to 2500 Hz.
        const double tolerance = k == 2 && f > 2500.0 ? 0.02 : 0.01;
        EXPECT_NEAR(scaled, 1.0, tolerance) << fc << " Hz section at " << f;
      }
    }
  }
}

// Behind the trapezoidal rule, whose gain is (x / tan x)^k (x = pi f / rate), the corrections give 1 / (2 pi f)^k
// within 0.1 % up to their band's top: the whole band at rate / 2.56, and 0.92 of 90000 Hz at 196608 Hz. They are
// symmetric (linear phase: a pure delay of half their length) and unit gain at 0 Hz.
TEST(FilterTables, IntegrationCorrectionsUndoTheTrapezoidalLoss) {
  struct Case {
    const double* taps;
    int count;
    int integrations;
    double edge;  // of the rate
  };
  const Case cases[] = {
      {kSingleIntegrationTaps, kIntegrationTapCount, 1, 1.0 / 2.56},
      {kDoubleIntegrationTaps, kIntegrationTapCount, 2, 1.0 / 2.56},
      {kTopSingleIntegrationTaps, kTopIntegrationTapCount, 1, 0.92 * 90000.0 / 196608.0},
      {kTopDoubleIntegrationTaps, kTopIntegrationTapCount, 2, 0.92 * 90000.0 / 196608.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " taps, " << c.integrations << " integration(s)");
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(c.taps[k], c.taps[c.count - 1 - k]) << k;
    EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, 0.0, 1.0)), 1.0, 1e-12);
    for (double f = 0.005; f <= c.edge; f += 0.005) {
      const double x = kPi * f;
      const double trapezoid = std::pow(x / std::tan(x), c.integrations);
      EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, f, 1.0)) * trapezoid, 1.0, 1e-3) << f;
    }
  }
}

TEST(FilterTables, BothReadersTakeTheSameSection) {
  IirStage stage;
  IirFilter filter;
  const std::wstring path = pm::test::CommittedCoefFolder() + L"/" + kSingleIntegrationCoefFile;
  for (float f : {0.1f, 0.25f, 7.3f, 10.0f, 100.0f, 299.0f, 1000.0f}) {
    float found = 0.0f;
    ASSERT_TRUE(stage.LoadCoefs(path, f, true)) << f;
    ASSERT_TRUE(filter.LoadCoefs(path, f, found, true)) << f;
    EXPECT_EQ(stage.inputGain, filter.inputGain);
    EXPECT_EQ(stage.outputGain, filter.outputGain);
    for (int i = 0; i < kBiquadCoefCount; ++i) EXPECT_EQ(stage.coefficients[i], filter.coefficients[i]) << f;
  }
}

TEST(FilterTables, DecimationFirsPassFlatAndStopDeep) {
  struct Case {
    const double* taps;
    int count;
    int factor;
    double minus3;
  };
  for (const Case& c : {Case{kDecimateBy2Taps, kDecimateBy2TapCount, 2, 0.218},
                        Case{kDecimateBy3Taps, kDecimateBy3TapCount, 3, 0.145}}) {
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(c.taps[k], c.taps[c.count - 1 - k]) << k;  // linear phase
    const double outputRate = 1.0 / c.factor;
    // A signal passes a chain of these several times (down to its band and up again): six passes must keep
    // a tone well within 0.1 %, so each holds its gain within 0.002 % over the pass band, exactly 1 at 0 Hz.
    EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, 0.0, 1.0)), 1.0, 1e-12) << c.factor;
    for (double f = 0.0; f <= outputRate / 2.56; f += 0.0005)
      EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, f, 1.0)), 1.0, 2e-5) << c.factor << " at " << f;
    for (double f = outputRate / 2; f <= 0.5; f += 0.0005)
      EXPECT_LE(Db(std::abs(FirResponse(c.taps, c.count, f, 1.0))), -97.0) << c.factor << " at " << f;
    double edge = 0.0;
    for (double f = 0.1; f < 0.3; f += 0.00001)
      if (Db(std::abs(FirResponse(c.taps, c.count, f, 1.0))) < -3.0) {
        edge = f;
        break;
      }
    EXPECT_NEAR(edge, c.minus3, 0.002) << c.factor;
  }
}

// The low-passes of a cascade's steps (rate R, the cascade ending at R / 4 or R / 6 at most): flat within 0.002 %
// up to the end's half rate, exactly 1 at 0 Hz, and 97 dB down wherever a frequency would fold onto the end's
// band; the half-band's every other tap is zero and its middle one 1/2 (the kernels skip the zeros). Each fits
// in the middle of its factor's full table, so a step keeps the full table's delay.
TEST(FilterTables, CascadeStepsPassTheEndsBandFlatAndStopWhatFoldsOntoIt) {
  struct Case {
    const double* taps;
    int count;
    int fullCount;
    double pass;  // of the rate
    double stop;
  };
  for (const Case& c : {Case{kHalfBandTaps, kHalfBandTapCount, kDecimateBy2TapCount, 1.0 / 8, 3.0 / 8},
                        Case{kCascadeBy3Taps, kCascadeBy3TapCount, kDecimateBy3TapCount, 1.0 / 12, 1.0 / 4}}) {
    SCOPED_TRACE(testing::Message() << c.count << " taps");
    EXPECT_EQ(c.count % 2, 1);
    EXPECT_EQ((c.fullCount - c.count) % 2, 0);
    EXPECT_LT(c.count, c.fullCount);
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(c.taps[k], c.taps[c.count - 1 - k]) << k;
    EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, 0.0, 1.0)), 1.0, 1e-12);
    for (double f = 0.0; f <= c.pass; f += 0.0005)
      EXPECT_NEAR(std::abs(FirResponse(c.taps, c.count, f, 1.0)), 1.0, 2e-5) << f;
    for (double f = c.stop; f <= 0.5; f += 0.0005)
      EXPECT_LE(Db(std::abs(FirResponse(c.taps, c.count, f, 1.0))), -97.0) << f;
  }
  const int middle = kHalfBandTapCount / 2;
  EXPECT_EQ(kHalfBandTaps[middle], 0.5);
  EXPECT_NE(kHalfBandTaps[0], 0.0);  // no zero ends: they would only add to the delay
  for (int k = 0; k < kHalfBandTapCount; ++k) {
    if (k != middle && (k - middle) % 2 == 0) {
      EXPECT_EQ(kHalfBandTaps[k], 0.0) << k;
    }
  }
}

TEST(FilterTables, DcChainFirsAreUnitGainLowPasses) {
  for (auto [taps, count] : {std::pair{kFirChainInnerTaps, kFirChainInnerTapCount},
                             std::pair{kFirChainOuterTaps, kFirChainOuterTapCount}}) {
    EXPECT_NEAR(std::abs(FirResponse(taps, count, 0.0, 1.0)), 1.0, 1e-9);
    EXPECT_LT(std::abs(FirResponse(taps, count, 0.4, 1.0)), 1e-3);
  }
}

TEST(FilterTables, OctaveBandPassesPeakAtOneWithTheirEdgesAndRejectNeighbours) {
  for (int n : {1, 3, 12, 24}) {
    std::vector<double> centres(n);
    ASSERT_TRUE(FillOctaveBandCentres(65536, n, centres.data(), n));
    for (int position = 0; position < n; ++position) {
      const double* taps = kOctaveBandTaps[OctaveBandTableStart(n) + position];
      for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(taps[6 * s + 1], 0.0);
        EXPECT_EQ(taps[6 * s + 2], -taps[6 * s]);
        EXPECT_EQ(taps[6 * s + 3], 1.0);
      }
      const double fc = centres[position];
      auto gain = [&](double f) { return std::abs(CascadeResponse(taps, 5, f, kRate)); };
      double peak = 0.0;
      for (double f = fc * 0.9; f < std::min(fc * 1.1, 32767.0); f += fc * 1e-5) peak = std::max(peak, gain(f));
      EXPECT_NEAR(Db(peak), 0.0, 0.01) << n << "/" << position;
      const double low = fc * std::pow(10.0, -0.15 / n);
      const double high = fc * std::pow(10.0, 0.15 / n);
      EXPECT_NEAR(Db(gain(low)), -3.0103, 0.05) << n << "/" << position;
      EXPECT_NEAR(Db(gain(high)), -3.0103, 0.05) << n << "/" << position;
      // The -3 dB points found by search lie within 0.2 % of the edges.
      double found = high;
      while (Db(gain(found)) < -3.0103) found *= 0.99999;
      while (Db(gain(found)) > -3.0103) found *= 1.00001;
      EXPECT_NEAR(found / high, 1.0, 0.002);
      const double step = std::pow(2.0, 1.0 / n);
      EXPECT_LE(Db(gain(fc / step)), -25.0) << n << "/" << position;
      if (fc * step < 32768.0) {
        EXPECT_LE(Db(gain(fc * step)), -25.0) << n << "/" << position;
      }
    }
  }
  // The full octave's first section.
  EXPECT_NEAR(kOctaveBandTaps[0][4], 0.9666323044442201, 1e-12);
  EXPECT_NEAR(kOctaveBandTaps[0][5], 0.762974929438243, 1e-12);
}
