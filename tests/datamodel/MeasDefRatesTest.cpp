/*
 * Pins down the arithmetic that turns a measurement's settings into sample rates, block lengths,
 * steps, durations and channel lists. The first tests cover the free table functions, which round
 * a band or rate up to a table row. The later ones build a MeasDef with default settings, change a
 * few fields and read the derived values, which build on each other: the band leads to a rate, and
 * the rate with the line count to a block duration and a step. Tables of named cases hold most of
 * the expectations, with the name printed on failure. The period count range is state shared by
 * the tests, and the one that changes it restores it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The type is set separately because the loader takes the type whose defaults are wanted, and that
// can differ from the definition's own type: a density measurement loads the defaults of its inner
// type.
MeasDef Make(MeasType t) {
  MeasDef d;
  d.type = t;
  d.LoadDefaultSettings(t);
  return d;
}

// Builds a fresh definition and lets the callback change its settings before it is returned by
// value, so the rows of a case table cannot affect each other.
MeasDef Edited(MeasType t, const std::function<void(MeasSettings&)>& edit) {
  MeasDef d = Make(t);
  edit(d.settings);
  return d;
}

using Channels = std::vector<std::uint8_t>;

}  // namespace

// ---- Rate tables

TEST(SampleRates, BandTable) {
  struct Case {
    float fmax;
    int rate;
  };
  // A band is rounded up to the next row and its rate is 2.56 times that row: 1000 goes to 1600,
  // and 1600 x 2.56 = 4096. The top row breaks the pattern, with 90000 paired to 196608 and not
  // 230400. Negative values take the lowest row, huge ones the top row, and 0 and NaN give 0.
  const Case cases[] = {
      {1000.0f, 4096},  {25600.0f, 65536}, {25601.0f, 196608}, {0.0f, 0},   {12.5f, 32},     {12.6f, 64},
      {-5.0f, 32},      {1600.0f, 4096},   {90000.0f, 196608}, {kNaN, 0},   {1e30f, 196608},
  };
  for (const Case& c : cases) EXPECT_EQ(SampleRateOfFmax(c.fmax), c.rate) << c.fmax;

  struct Round {
    float fmax;
    bool ok;
    float band;
    int rate;
  };
  const Round rounds[] = {
      {12.5f, true, 12.5f, 32},    {30000.0f, true, 90000.0f, 196608}, {0.0f, true, 0.0f, 0},
      {-3.0f, true, 12.5f, 32},    {1000.0f, true, 1600.0f, 4096},     {kNaN, false, 0.0f, 0},
  };
  for (const Round& c : rounds) {
    // Starts at -1 so that the NaN row shows the outputs being written, with zeros, even though
    // the call returns false.
    float band = -1.0f;
    int rate = -1;
    EXPECT_EQ(RoundUpFmaxFloat(&c.fmax, band, rate), c.ok) << c.fmax;
    EXPECT_EQ(band, c.band) << c.fmax;
    EXPECT_EQ(rate, c.rate) << c.fmax;
  }
  float band = -1.0f;
  int rate = -1;
  EXPECT_FALSE(RoundUpFmaxFloat(nullptr, band, rate));

  // 2560 is no table rate, so it is rounded up to 4096, whose band is 1600.
  EXPECT_TRUE(SampleRateToFmax(2560, band, rate));
  EXPECT_EQ(band, 1600.0f);
  EXPECT_EQ(rate, 4096);
  EXPECT_TRUE(SampleRateToFmax(196608, band, rate));
  EXPECT_EQ(band, 90000.0f);
  EXPECT_FALSE(SampleRateToFmax(196609, band, rate));
  EXPECT_EQ(band, 90000.0f);  // untouched

  // The lowest band is 12.5, which the int result cuts to 12.
  EXPECT_EQ(FmaxOfSampleRate(32), 12);
  EXPECT_EQ(FmaxOfSampleRate(4096), 1600);
  EXPECT_EQ(FmaxOfSampleRate(196609), 0);
  EXPECT_TRUE(IsTopSampleRate(196608));
  EXPECT_FALSE(IsTopSampleRate(65536));
  EXPECT_TRUE(FmaxRateMatch(1600.0f, 4096));
  EXPECT_TRUE(FmaxRateMatch(12.5f, 32));
  EXPECT_TRUE(FmaxRateMatch(90000.0f, 196608));
  // 230400 is 90000 x 2.56, but the top band matches only its own table rate.
  EXPECT_FALSE(FmaxRateMatch(90000.0f, 230400));
  // 1000 would be rounded up to the 1600 band elsewhere; a match needs the exact row.
  EXPECT_FALSE(FmaxRateMatch(1000.0f, 4096));
}

TEST(SampleRates, BlockTable) {
  int range = 0;
  int size = 0;
  // Range and size differ by the factor 2.56, so 2048 belongs to 800, and one sample more moves on
  // to 4096 and 1600.
  EXPECT_TRUE(RoundUpSampleRate(2048, range, size));
  EXPECT_EQ(range, 800);
  EXPECT_EQ(size, 2048);
  EXPECT_TRUE(RoundUpSampleRate(2049, range, size));
  EXPECT_EQ(range, 1600);
  // Past the end the result is false but the outputs hold the last row, unlike SampleRateToFmax,
  // which leaves them alone. A caller that ignores the result works with the largest block.
  EXPECT_FALSE(RoundUpSampleRate(8388609, range, size));
  EXPECT_EQ(range, 3276800);
  EXPECT_EQ(size, 8388608);

  EXPECT_TRUE(RoundUpFmax(1600, range, size));
  EXPECT_EQ(range, 1600);
  EXPECT_EQ(size, 4096);
  EXPECT_TRUE(RoundUpFmax(1, range, size));
  EXPECT_EQ(range, 25);
  EXPECT_EQ(size, 64);
  EXPECT_FALSE(RoundUpFmax(3276801, range, size));
  EXPECT_EQ(range, 3276800);
  EXPECT_EQ(size, 8388608);

  EXPECT_EQ(SampleRateForFmax(1600), 4096);
  EXPECT_EQ(SampleRateForFmax(3276800), 8388608);
  // This form has no success flag, so a range beyond the table looks the same as the largest valid
  // one.
  EXPECT_EQ(SampleRateForFmax(3276801), 8388608);
}

TEST(SampleRates, LineCodesAndRatios) {
  // The code is the exponent of the largest power of two not above the count, less 2 and at least
  // 0: 4096 = 2^12 gives 10, and 15 is cut to 8 = 2^3 and gives 1. Counts below 4 share code 0, so
  // the way back from a code does not restore them.
  const std::pair<std::uint32_t, std::uint32_t> codes[] = {{0, 0}, {4, 0}, {5, 0}, {8, 1}, {15, 1},
                                                            {16, 2}, {4096, 10}, {0xFFFFFFFF, 29}};
  for (const auto& [count, code] : codes) EXPECT_EQ(LineCodeFromCount(count), code) << count;
  EXPECT_EQ(LineCountFromCode(0), 4u);
  EXPECT_EQ(LineCountFromCode(10), 4096u);
  // 4 shifted left by 29 is 2^31, the last power of two that fits 32 bits. Code 30 would need 2^32
  // and gives 0.
  EXPECT_EQ(LineCountFromCode(29), 0x80000000u);
  EXPECT_EQ(LineCountFromCode(30), 0u);
  EXPECT_EQ(LineCountFromCode(255), 0u);

  // 400 / 25 = 16 is already a power of two. The result stays between 4 and 4096, so 10 / 25 = 0.4
  // is raised to 4 and 1000000 is cut to 4096. A zero or NaN divisor gives the minimum.
  EXPECT_EQ(PowerOfTwoForRatio(400, 25.0), 16);
  EXPECT_EQ(PowerOfTwoForRatio(10, 25.0), 4);
  EXPECT_EQ(PowerOfTwoForRatio(400, 6.25), 64);
  EXPECT_EQ(PowerOfTwoForRatio(1000000, 1.0), 4096);
  EXPECT_EQ(PowerOfTwoForRatio(400, 0.0), 4);
  EXPECT_EQ(PowerOfTwoForRatio(400, std::nan("")), 4);

  std::vector<int> factors;
  // 96 / 2 = 48 = 3 x 2 x 2 x 2 x 2, with the 3 listed first. Factors are appended to what the
  // list already holds, which is why the next call still leaves five entries.
  EXPECT_TRUE(FactorRatio2And3(96, 2, factors));
  EXPECT_EQ(factors, (std::vector<int>{3, 2, 2, 2, 2}));
  EXPECT_TRUE(FactorRatio2And3(5, 5, factors));  // 1: no factors appended
  EXPECT_EQ(factors.size(), 5u);
  struct Case {
    int a;
    int b;
    bool ok;
  };
  // 10 fails because of its factor 5, and 9 / 2 because it is not whole. The last pair divides to
  // 2147483648, which an int cannot hold.
  const Case cases[] = {{48, 1, true}, {10, 1, false}, {9, 2, false}, {0, 4, false},
                        {5, 0, false}, {-6, 1, false}, {6, -1, false}, {-2147483647 - 1, -1, true}};  // 2^31, computed without overflow
  for (const Case& c : cases) {
    std::vector<int> list;
    EXPECT_EQ(IsRatioOf2And3(c.a, c.b), c.ok) << c.a << "/" << c.b;
    EXPECT_EQ(FactorRatio2And3(c.a, c.b, list), c.ok) << c.a << "/" << c.b;
    if (!c.ok) {
      // 10 contains a 2 before the 5 rules it out, yet a failed call leaves no partial factors
      // behind.
      EXPECT_TRUE(list.empty());
    }
  }
}

TEST(SampleRates, PeriodCounts) {
  const PeriodCountRange range{1, 64};
  // The count sought is the first whose product with the ratio is a whole number above 3, within a
  // tolerance of one over the upper end of the range. For 0.5 a count of 6 gives only 3, so the
  // answer is 8, with 8 x 0.5 = 4.
  EXPECT_EQ(IntegerPeriodCount(1.0, range), 4);
  EXPECT_EQ(IntegerPeriodCount(0.5, range), 8);
  EXPECT_EQ(IntegerPeriodCount(2.0, range), 2);
  EXPECT_EQ(IntegerPeriodCount(1.37, range), 27);  // 36.99 is the first product within 1/64
  EXPECT_EQ(IntegerPeriodCount(1.37, PeriodCountRange{1, 10}), 8);   // 10.96 is within 1/10
  EXPECT_EQ(IntegerPeriodCount(0.5, PeriodCountRange{1, 5}), 5);     // 2.5 rounds to 3, not above 3: none
  // No multiple of 0 or NaN can qualify, so the search ends at the upper end of the range.
  EXPECT_EQ(IntegerPeriodCount(0.0, range), 64);
  EXPECT_EQ(IntegerPeriodCount(std::nan(""), range), 64);
  EXPECT_EQ(IntegerPeriodCount(1.0, PeriodCountRange{0, 0}), 0);
  EXPECT_EQ(IntegerPeriodCount(1.0, PeriodCountRange{1, 0}), 0);

  // Here the first whole product is enough, with no minimum: 2 x 0.5 = 1. If none is found below
  // the limit the result is 1.
  EXPECT_EQ(FirstIntegerMultiple(0.5, 10, range), 2);
  EXPECT_EQ(FirstIntegerMultiple(0.3, 3, range), 1);  // 0.3, 0.6: none
  EXPECT_EQ(FirstIntegerMultiple(0.25, 10, range), 4);

  // The first entry is the period count of the ratio: 3 x 2.0 = 6 is whole and above 3, and the
  // range starts at 3. The later entries are multiples of it that do not exceed the limit.
  EXPECT_EQ(MakeRatioList(2.0f, 40, PeriodCountRange{3, 64}), (std::vector<int>{3, 6, 15, 30}));
  EXPECT_EQ(MakeRatioList(1.0f, 40, range), (std::vector<int>{4, 8, 16, 32}));
  // The limit itself is allowed, so 32 stays in the list.
  EXPECT_EQ(MakeRatioList(1.0f, 32, range), (std::vector<int>{4, 8, 16, 32}));
  EXPECT_EQ(MakeRatioList(2.0f, 1000, PeriodCountRange{3, 64}), (std::vector<int>{3, 6, 15, 30, 300}));
  // The first count for a ratio of 1.0 is 4, already above the limit of 3.
  EXPECT_TRUE(MakeRatioList(1.0f, 3, range).empty());
  EXPECT_TRUE(MakeRatioList(1.0f, 40, PeriodCountRange{0, 0}).empty());  // a count of 0 ends at once
  EXPECT_EQ(MakeRatioList(1.0f, 2147483647, range).back(), 1 << 30);     // no overflow past the limit

  // The call without a range reads a shared setting. It is saved here and put back below, because
  // the new range would otherwise carry over into later tests. With {5, 20} the search starts at
  // 5, and 5 x 1.0 already qualifies.
  const PeriodCountRange saved = GetPeriodCountRange();
  SetPeriodCountRange(PeriodCountRange{5, 20});
  EXPECT_EQ(IntegerPeriodCount(1.0), 5);
  SetPeriodCountRange(saved);
}

TEST(SampleRates, OctaveTables) {
  // The index does not follow the size: 0 is the highest rate, 1 to 4 climb from 4096 to 32768,
  // and 5 to 8 fall from 2048 to 256. Each halving below 4096 costs one of the 11 octave bands.
  const int rates[] = {65536, 4096, 8192, 16384, 32768, 2048, 1024, 512, 256};
  const int bands[] = {11, 11, 11, 11, 11, 10, 9, 8, 7};
  for (std::uint32_t r = 0; r < 9; ++r) {
    EXPECT_EQ(OctaveSampleRate(r), rates[r]) << r;
    EXPECT_EQ(OctaveBandCount(r), bands[r]) << r;
  }
  // An index outside the table falls back to row 0, so a bad setting still gives a usable rate.
  EXPECT_EQ(OctaveSampleRate(9), 65536);
  EXPECT_EQ(OctaveBandCount(0xFFFFFFFF), 11);
}

// ---- Definition rates

TEST(MeasDefRates, SampleRateByType) {
  struct Case {
    const char* name;
    MeasDef def;
    int rate;
  };
  // The rate normally comes from the band rounded up. A sampling frequency counts only when it is
  // above the band's rate, cut to a whole number: 20000.5 gives 20000, while 1000 loses to 4096.
  // The zoomed spectrum reaches 6400 + 800 = 7200 Hz, which needs the 12800 band and so 32768.
  const Case cases[] = {
      {"stat 1000 Hz", Make(kMeasStat), 4096},
      {"stat with sampling frequency 20000",
       Edited(kMeasStat, [](MeasSettings& s) { s.stat.samplingFrequency = 20000.5f; }), 20000},
      {"stat with sampling frequency below the band",
       Edited(kMeasStat, [](MeasSettings& s) { s.stat.samplingFrequency = 1000.0f; }), 4096},
      {"stat without band", Edited(kMeasStat, [](MeasSettings& s) { s.stat.highFrequency = 0.0f; }), 0},
      {"stat with NaN band", Edited(kMeasStat, [](MeasSettings& s) { s.stat.highFrequency = kNaN; }), 0},
      {"spectrum 1600", Make(kMeasSpectrum), 4096},
      {"spectrum 90000", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.highFrequency = 90000.0f; }),
       196608},
      {"zoomed spectrum 1600 around 6400",
       Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.zoom = 1; }), 32768},  // up to 7200 Hz
      {"envelope", Make(kMeasEnvStat), 65536},
      {"octave range 5", Edited(kMeasOctave, [](MeasSettings& s) { s.octave.bandRange = 5; }), 2048},
      {"octave range outside the table", Edited(kMeasOctave, [](MeasSettings& s) { s.octave.bandRange = 9; }),
       65536},
      {"record at 3000 Hz", Edited(kMeasRecord, [](MeasSettings& s) { s.record.recording.sampleRate = 3000; }),
       4096},
      {"ultrasound", Make(kMeasUltrasound), 196608},
      {"order spectrum", Make(kMeasOrderSpectrum), 0},
      {"speed", Make(kMeasSpeed), 65536},
  };
  for (const Case& c : cases) EXPECT_EQ(c.def.GetSampleRate(), c.rate) << c.name;

  int low = 0;
  int high = 0;
  Edited(kMeasKlox, [](MeasSettings& s) { s.klox.kloxSampleRate = 1024.0f; }).GetAcquisitionSampleRate(low, high);
  EXPECT_EQ(low, 4096);  // twice the 500 Hz filter needs the 1600 Hz band
  EXPECT_EQ(high, 4096);
  Make(kMeasSpeed).GetAcquisitionSampleRate(low, high);
  // The speed has a rate of 65536 in the table above but asks for no acquisition rate.
  EXPECT_EQ(high, 0);
  Make(kMeasOrda).GetAcquisitionSampleRate(low, high);
  EXPECT_EQ(high, 1024);
  Make(kMeasOrderSpectrum).GetAcquisitionSampleRate(low, high);
  EXPECT_EQ(high, 8192);

  Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.zoom = 1; }).GetAnalysisSampleRate(low, high);
  // 800 Hz x 2.56 = 2048. Zooming raises the general sample rate to 32768, yet it lowers the rate
  // of the analysis.
  EXPECT_EQ(high, 2048);  // half the 1600 Hz band
  Make(kMeasKlox).GetAnalysisSampleRate(low, high);
  EXPECT_EQ(high, 1024);
  Make(kMeasOrda).GetAnalysisSampleRate(low, high);
  EXPECT_EQ(high, 0);

  EXPECT_EQ(Edited(kMeasStat, [](MeasSettings& s) { s.stat.samplingFrequency = 20000.0f; }).GetDecimation(), 4);
  EXPECT_EQ(Make(kMeasSpeed).GetDecimation(), 1);
  // Without a band the sample rate is 0, and the decimation has to become 1 rather than the result
  // of a division by it.
  EXPECT_EQ(Edited(kMeasStat, [](MeasSettings& s) { s.stat.highFrequency = 0.0f; }).GetDecimation(), 1);

  EXPECT_EQ(MeasDef::LimitSampleRate(4096, 50), 409600);
  EXPECT_EQ(MeasDef::LimitSampleRate(4096, 200), 819200);
  // Inputs this large would not fit an int, so the limit of 819200 must be applied before the
  // value is narrowed.
  EXPECT_EQ(MeasDef::LimitSampleRate(1e12, 2000000000), 819200);
}

TEST(MeasDefRates, ZoomBand) {
  struct Case {
    float centre;
    double adjusted;
    double start;
  };
  // The band is 1600 Hz wide and must lie between 0 and 90000, so the centre is kept between 800
  // and 89200. It is also rounded to a whole number: 6400.6 becomes 6401, and the start 6401 - 800
  // = 5601.
  const Case cases[] = {
      {500.0f, 800.0, 0.0},
      {89900.0f, 89200.0, 88400.0},
      {6400.4f, 6400.0, 5600.0},
      {6400.6f, 6401.0, 5601.0},
  };
  for (const Case& c : cases) {
    MeasDef d = Make(kMeasSpectrum);
    d.settings.spectrum.zoom = 1;
    d.settings.spectrum.zoomCenter = c.centre;
    EXPECT_DOUBLE_EQ(d.GetZoomCenterFrequency(), c.adjusted) << c.centre;
    EXPECT_DOUBLE_EQ(d.GetStartFrequency(), c.start) << c.centre;
    EXPECT_DOUBLE_EQ(d.GetSpectrumStartFrequency(), c.start) << c.centre;
    // Zooming moves the start of the spectrum but not the low frequency, which stays 0.
    EXPECT_EQ(d.GetLowFrequency(), 0.0) << c.centre;
  }
  // A zoom band without lines keeps the centre and never divides by zero.
  MeasDef noLines = Make(kMeasSpectrum);
  noLines.settings.spectrum.zoom = 1;
  noLines.settings.spectrum.lines = 0;
  EXPECT_DOUBLE_EQ(noLines.GetZoomCenterFrequency(), 6400.0);

  MeasDef unzoomed = Make(kMeasSpectrum);
  EXPECT_EQ(unzoomed.GetZoomCenterFrequency(), 0.0);
  EXPECT_EQ(unzoomed.GetStartFrequency(), 0.0);
  unzoomed.settings.spectrum.fullSpectrum = 1;
  // A full spectrum runs to both sides of zero, so it starts at minus its upper end: -1600 Hz
  // here, and -25 orders below.
  EXPECT_EQ(unzoomed.GetStartFrequency(), -1600.0);
  MeasDef orders = Make(kMeasOrderSpectrum);
  orders.settings.orderSpectrum.fullSpectrum = 1;
  EXPECT_EQ(orders.GetStartFrequency(), -25.0);
}

TEST(MeasDefRates, HighAndLowFrequency) {
  struct Case {
    const char* name;
    MeasDef def;
    double high;
    double low;
  };
  // Without a band the stat takes its sampling frequency as the upper end. For klox the upper end
  // comes from its own rate, 1024 / 2.56 = 400, while the lower one is the 500 Hz filter, so low
  // may exceed high. Octave range 5 gives 2048 / 2.56 = 800.
  const Case cases[] = {
      {"stat", Make(kMeasStat), 1000.0, 10.0},
      {"stat without band, sampling 8192",
       Edited(kMeasStat,
              [](MeasSettings& s) {
                s.stat.highFrequency = 0.0f;
                s.stat.samplingFrequency = 8192.0f;
              }),
       8192.0, 10.0},
      {"stat with NaN band", Edited(kMeasStat, [](MeasSettings& s) { s.stat.highFrequency = kNaN; }), 0.0, 10.0},
      {"zoomed spectrum", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.zoom = 1; }), 12800.0, 0.0},
      {"klox", Make(kMeasKlox), 400.0, 500.0},
      {"envelope spectrum", Make(kMeasEnvSpectrum), 25600.0, 500.0},
      {"speed", Make(kMeasSpeed), 25600.0, 0.0},
      {"octave range 5", Edited(kMeasOctave, [](MeasSettings& s) { s.octave.bandRange = 5; }), 800.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def.GetHighFrequency(), c.high) << c.name;
    EXPECT_EQ(c.def.GetLowFrequency(), c.low) << c.name;
  }
}

TEST(MeasDefRates, BandAboveTheIntegrationLimit) {
  MeasDefLimits limits;
  // The two limits differ so that 10 Hz separates them: it is enough for one integration and too
  // low for two.
  limits.lowFrequencyOneIntegration = 5.0f;
  limits.lowFrequencyTwoIntegrations = 20.0f;
  auto stat = [](float low) { return Edited(kMeasStat, [low](MeasSettings& s) { s.stat.lowFrequency = low; }); };
  struct Case {
    const char* name;
    MeasDef def;
    int order;
    bool above;
  };
  // The limit itself counts as above. For an order of 0 or less no limit applies and even 0 Hz
  // passes. NaN fails, as a comparison with it is false.
  const Case cases[] = {
      {"once, below", stat(2.0f), 1, false},
      {"once, at the limit", stat(5.0f), 1, true},
      {"twice, above the single limit only", stat(10.0f), 2, false},
      {"twice, at the limit", stat(20.0f), 2, true},
      {"no integration", stat(0.0f), 0, true},
      {"differentiation", stat(0.0f), -1, true},
      {"a NaN band edge", stat(kNaN), 1, false},
      // The lower edge of a zoomed band is its start: 5600 Hz around 6400.
      {"zoomed", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.zoom = 1; }), 2, true},
      {"no lower band edge", Make(kMeasFrf), 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def.IsBandAboveLimit(limits, c.order), c.above) << c.name;
  }
}

TEST(MeasDefRates, FixSamplingFrequencyAndClampHighFrequency) {
  MeasDef stat = Make(kMeasStat);
  // With a band of 1000 Hz set, the offered 2048 is ignored. It is taken over only after the band
  // has been set to 0.
  stat.FixSamplingFrequency(2048);
  EXPECT_EQ(stat.settings.stat.samplingFrequency, 0.0f);
  stat.settings.stat.highFrequency = 0.0f;
  stat.FixSamplingFrequency(2048);
  EXPECT_EQ(stat.settings.stat.samplingFrequency, 2048.0f);

  MeasDef time = Make(kMeasTime);
  // 2048 is below the 4096 that the default band needs and is cleared by the call. 8192 is above
  // it and stays.
  time.settings.time.samplingFrequency = 2048.0f;
  time.FixSamplingFrequency(0);
  EXPECT_EQ(time.settings.time.samplingFrequency, 0.0f);
  time.settings.time.samplingFrequency = 8192.0f;
  time.FixSamplingFrequency(0);
  EXPECT_EQ(time.settings.time.samplingFrequency, 8192.0f);

  MeasDef statSampling = Make(kMeasStat);
  // The same 8192 that a time waveform keeps is dropped here, because a stat uses either a band or
  // a sampling frequency.
  statSampling.settings.stat.samplingFrequency = 8192.0f;
  statSampling.FixSamplingFrequency(0);
  EXPECT_EQ(statSampling.settings.stat.samplingFrequency, 0.0f);

  struct Case {
    float sampling;
    float high;
    float clamped;
  };
  // The sampling frequency is rounded up to a table rate and that rate's band is the ceiling: 2560
  // goes to 4096, so 5000 is cut to 1600. A lower value is not raised. When the sampling frequency
  // is 0, NaN or above the table there is no ceiling and the setting stays as it is.
  const Case cases[] = {
      {2560.0f, 5000.0f, 1600.0f}, {196608.0f, 90000.0f, 90000.0f}, {196608.0f, 95000.0f, 90000.0f},
      {65536.0f, 1000.0f, 1000.0f}, {0.0f, 5000.0f, 5000.0f},       {300000.0f, 95000.0f, 95000.0f},
      {kNaN, 5000.0f, 5000.0f},
  };
  for (const Case& c : cases) {
    MeasDef d = Make(kMeasTime);
    d.settings.time.samplingFrequency = c.sampling;
    d.settings.time.highFrequency = c.high;
    d.ClampHighFrequency();
    EXPECT_EQ(d.settings.time.highFrequency, c.clamped) << c.sampling << " " << c.high;
  }
}

TEST(MeasDefRates, HighBandTestsAreSeparate) {
  MeasDef time = Make(kMeasTime);
  time.settings.time.channel = 1;
  // 25600 is the last value that does not count as high; the comparison is strict.
  time.settings.time.highFrequency = 25600.0f;
  EXPECT_FALSE(time.IsHighBandOrSpecialType());
  EXPECT_FALSE(time.IsHighBand());
  time.settings.time.highFrequency = 25601.0f;
  EXPECT_TRUE(time.IsHighBandOrSpecialType());
  EXPECT_TRUE(time.IsHighBand());
  // The waveform is on channel 1, so the question about channel 0 is answered no. Passing true as
  // the second argument makes the channel irrelevant.
  EXPECT_FALSE(time.IsHighBandOrSpecialTypeOn(0, false));
  EXPECT_TRUE(time.IsHighBandOrSpecialTypeOn(1, false));
  EXPECT_TRUE(time.IsHighBandOrSpecialTypeOn(0, true));

  struct Case {
    const char* name;
    MeasDef def;
    bool highBand;
    bool highBandOrSpecial;
  };
  // Built apart from the table because Edited reaches only the settings, not the source.
  MeasDef manual = Make(kMeasStat);
  manual.source = kManualEntrySource;
  manual.settings.stat.highFrequency = 30000.0f;
  // Neither test includes the other. Speed, klox and the manual stat satisfy only the second, the
  // zoomed spectrum and the record at 131072 only the first, and the cepstrum satisfies neither in
  // spite of its 90000 Hz.
  const Case cases[] = {
      {"speed", Make(kMeasSpeed), false, true},
      {"klox", Make(kMeasKlox), false, true},
      {"manual stat above the band", manual, false, true},
      {"zoomed spectrum at 30000",
       Edited(kMeasSpectrum,
              [](MeasSettings& s) {
                s.spectrum.zoom = 1;
                s.spectrum.highFrequency = 30000.0f;
              }),
       true, false},
      {"envelope stat at 40000", Edited(kMeasEnvStat, [](MeasSettings& s) { s.envStat.envelopeHighFrequency = 40000.0f; }),
       true, false},
      {"record at 131072", Edited(kMeasRecord, [](MeasSettings& s) { s.record.recording.sampleRate = 131072; }),
       true, false},
      {"record at 196608", Edited(kMeasRecord, [](MeasSettings& s) { s.record.recording.sampleRate = 196608; }),
       true, true},
      {"ultrasound", Make(kMeasUltrasound), true, true},
      {"cepstrum at 90000", Edited(kMeasCepstrum, [](MeasSettings& s) { s.cepstrum.highFrequency = 90000.0f; }),
       false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def.IsHighBand(), c.highBand) << c.name;
    EXPECT_EQ(c.def.IsHighBandOrSpecialType(), c.highBandOrSpecial) << c.name;
  }

  // Only the per-channel form looks at the enveloped time waveform.
  MeasDef envTime = Edited(kMeasEnvTime, [](MeasSettings& s) { s.envTime.envelopeHighFrequency = 40000.0f; });
  EXPECT_FALSE(envTime.IsHighBandOrSpecialType());
  EXPECT_TRUE(envTime.IsHighBandOrSpecialTypeOn(0, false));

  // A record at the top rate on one AC input, asked for an input.
  MeasDef record = Edited(kMeasRecord, [](MeasSettings& s) { s.record.recording.sampleRate = 196608; });
  EXPECT_TRUE(record.IsHighBandOrSpecialTypeOn(0, false));
  EXPECT_FALSE(record.IsHighBandOrSpecialTypeOn(1, false));
  // An input number beyond the record's inputs must give false and not an index past its array.
  EXPECT_FALSE(record.IsHighBandOrSpecialTypeOn(200, false));
  record.settings.record.extra.triggerMode = 2;
  // In trigger mode 2 the trigger input counts as in use. Input 1 joins input 0, so the record no
  // longer runs on one AC input alone.
  record.settings.record.extra.triggerChannel = 1;
  EXPECT_FALSE(record.IsHighBandOrSpecialTypeOn(0, false));
  record.settings.record.recording.acOn[1] = 1;
  EXPECT_FALSE(record.IsHighBandOrSpecialTypeOn(1, false));  // two inputs on
  EXPECT_TRUE(record.IsHighBandOrSpecialTypeOn(1, true));
}

TEST(MeasDefRates, ChoiceLists) {
  // Vectors compare element by element, so the order matters too: descending, with the 0 for "no
  // band" in front. Zooming removes the two widest bands, and 1000 appears only for stat and
  // speed.
  EXPECT_EQ(Make(kMeasStat).GetRangeChoices(),
            (std::vector<float>{0, 90000, 25600, 12800, 6400, 3200, 1600, 1000, 800, 400, 200, 100, 50, 25}));
  EXPECT_EQ(Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.zoom = 1; }).GetRangeChoices(),
            (std::vector<float>{12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25}));
  EXPECT_EQ(Make(kMeasFrf).GetRangeChoices(),
            (std::vector<float>{90000, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25}));
  EXPECT_EQ(Make(kMeasEnvTime).GetRangeChoices(), (std::vector<float>{90000, 25600, 16000}));
  EXPECT_EQ(Make(kMeasSpeed).GetRangeChoices(),
            (std::vector<float>{25600, 12800, 6400, 3200, 1600, 1000, 800, 400, 200, 100, 50, 25}));

  EXPECT_EQ(Make(kMeasKlox).GetSecondaryChoices(1), (std::vector<float>{1, 2, 10}));
  EXPECT_EQ(Make(kMeasKlox2).GetSecondaryChoices(0), (std::vector<float>{500}));
  EXPECT_EQ(Make(kMeasEnvStat).GetSecondaryChoices(3), (std::vector<float>{500, 5000}));
  EXPECT_EQ(Make(kMeasSpectrum).GetSecondaryChoices(0), (std::vector<float>{0, 1, 2, 10}));
}

// ---- Derived quantities

TEST(MeasDefQuantities, BlocksStepsAndValueCounts) {
  struct Case {
    const char* name;
    MeasDef def;
    double block;
    double step;
    int values;
  };
  // A block lasts its sample count over the rate, and a spectrum's step is the band over the
  // lines, with one more value than lines: 1600 lines give 1601 values, or 2 x 1600 + 1 = 3201 for
  // a full spectrum. With 5000000 lines the largest block of 8388608 samples is the limit, and
  // half of it, 4194304, is the count.
  const Case cases[] = {
      {"stat 4096 samples at 4096 Hz", Make(kMeasStat), 1.0, 1.0, 1},
      {"triggered stat", Edited(kMeasStat, [](MeasSettings& s) { s.stat.triggerControl = 1; }), 0.0, 1.0, 1},
      {"time waveform", Make(kMeasTime), 1.0, 1.0 / 4096, 4096},
      {"time waveform with 50 triggers",
       Edited(kMeasTime,
              [](MeasSettings& s) {
                // With trigger control on, the sample count field holds the number of triggers.
                // The block duration is then 0, and the value count comes from the trigger limit
                // tested with LimitSampleRate.
                s.time.triggerControl = 1;
                s.time.sampleCount = 50;
              }),
       0.0, 1.0 / 4096, 409600},
      {"time waveform with 200 triggers",
       Edited(kMeasTime,
              [](MeasSettings& s) {
                s.time.triggerControl = 1;
                s.time.sampleCount = 200;
              }),
       0.0, 1.0 / 4096, 819200},
      {"spectrum 1600 lines 1600 Hz", Make(kMeasSpectrum), 1.0, 1.0, 1601},
      {"full spectrum", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.fullSpectrum = 1; }), 1.0, 1.0, 3201},
      {"spectrum 90000 Hz", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.highFrequency = 90000.0f; }),
       4096.0 / 196608, 48.0, 1876},
      {"spectrum 90000 Hz, 400 lines",
       Edited(kMeasSpectrum,
              [](MeasSettings& s) {
                // At the top rate the step follows from the block and not from the line setting:
                // 400 lines need 1024 samples, and 196608 / 1024 = 192 Hz. 90000 / 192 = 468.75 is
                // cut to 468, and one more for the line at 0 makes 469 values.
                s.spectrum.highFrequency = 90000.0f;
                s.spectrum.lines = 400;
              }),
       1024.0 / 196608, 192.0, 469},
      {"spectrum limited by its block",
       Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.lines = 5000000; }), 3125.0, 0.00032, 4194304},
      {"two-channel spectrum", Make(kMeasSpectrum2), 0.25, 4.0, 1601},
      {"frequency response", Make(kMeasFrf), 1.0, 1.0, 801},
      {"frequency response 90000 Hz", Edited(kMeasFrf, [](MeasSettings& s) { s.frf.highFrequency = 90000.0f; }),
       2048.0 / 196608, 96.0, 938},
      {"klox", Make(kMeasKlox), 4.0, 1.0 / 1024, 4096},
      {"envelope spectrum", Make(kMeasEnvSpectrum), 1.0, 1.0, 1601},
      {"envelope time", Make(kMeasEnvTime), 4096.0 / 65536, 1.0 / 65536, 4096},
      {"octave range 5, 1/3", Edited(kMeasOctave,
                                      [](MeasSettings& s) {
                                        // Range 5 has 10 octave bands, and thirds make 3 x 10 = 30
                                        // values.
                                        s.octave.bandRange = 5;
                                        s.octave.bandFraction = 1;
                                      }),
       4096.0 / 2048, 1.0, 30},
      {"level", Make(kMeasSoundLevel), 1.0, 1.0, 1},
      {"Leq interval 3", Edited(kMeasEqSoundLevel, [](MeasSettings& s) { s.eqSoundLevel.interval = 3; }), 3.0, 1.0,
       1},
      {"cepstrum", Make(kMeasCepstrum), 1.0, 1.0 / 4096, 2048},
      {"orders", Make(kMeasOrda), 0.0, 1.0, 11},
      {"order spectrum 400 lines, order 25", Make(kMeasOrderSpectrum), 0.0, 1.0 / 16, 401},
      {"record", Make(kMeasRecord), 0.0, 1.0 / 65536, 1},
      {"speed", Make(kMeasSpeed), 0.0, 1.0, 1},
  };
  for (const Case& c : cases) {
    // A tolerance is needed because steps such as 0.00032 have no exact binary form. At 1e-12 it
    // is still far below the smallest step here, 1 / 65536.
    EXPECT_NEAR(c.def.GetBlockDuration(), c.block, 1e-12) << c.name;
    EXPECT_NEAR(c.def.GetAbscissaStep(), c.step, 1e-12) << c.name;
    EXPECT_EQ(c.def.GetValueCount(), c.values) << c.name;
  }

  MeasDef density;
  // The outer type decides the value count: the inner spectrum alone would have 1601 values, the
  // density has 1.
  density.type = kMeasDensity;
  density.innerType = kMeasSpectrum;
  density.LoadDefaultSettings(kMeasSpectrum);
  EXPECT_EQ(density.GetValueCount(), 1);

  MeasDef manual = Make(kMeasStat);
  manual.source = kManualEntrySource;
  // A value entered by hand was not sampled, so it has no block even though its settings would
  // give 1 s.
  EXPECT_EQ(manual.GetBlockDuration(), 0.0);
}

TEST(MeasDefQuantities, ZeroOrNaNSettingsGiveZeroNotADivision) {
  struct Case {
    const char* name;
    MeasDef def;
  };
  const Case cases[] = {
      {"spectrum without lines", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.lines = 0; })},
      {"spectrum with NaN band", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.highFrequency = kNaN; })},
      {"spectrum without band", Edited(kMeasSpectrum, [](MeasSettings& s) { s.spectrum.highFrequency = 0.0f; })},
      {"two-channel spectrum without lines", Edited(kMeasSpectrum2, [](MeasSettings& s) { s.spectrum2.lines = 0; })},
      {"klox at 0 Hz", Edited(kMeasKlox, [](MeasSettings& s) { s.klox.kloxSampleRate = 0.0f; })},
      {"klox at NaN Hz", Edited(kMeasKlox, [](MeasSettings& s) { s.klox.kloxSampleRate = kNaN; })},
      {"envelope spectrum without lines or range", Edited(kMeasEnvSpectrum,
                                                          [](MeasSettings& s) {
                                                            s.envSpectrum.lines = 0;
                                                            s.envSpectrum.highFrequency = 0.0f;
                                                          })},
      {"time waveform without band", Edited(kMeasTime, [](MeasSettings& s) { s.time.highFrequency = 0.0f; })},
      {"envelope time with NaN band",
       Edited(kMeasEnvTime, [](MeasSettings& s) { s.envTime.envelopeHighFrequency = kNaN; })},
  };
  for (const Case& c : cases) {
    const double block = c.def.GetBlockDuration();
    const double step = c.def.GetAbscissaStep();
    // Exact comparison catches a division that slipped through: 0 / 0 is NaN and 1 / 0 is
    // infinite, and neither equals 0.
    EXPECT_EQ(block, 0.0) << c.name;
    EXPECT_EQ(step, 0.0) << c.name;
    // The sample period differs from the block and step in that it must never be 0, so that it can
    // serve as a divisor.
    EXPECT_TRUE(std::isfinite(c.def.GetSamplePeriod()) && c.def.GetSamplePeriod() > 0.0) << c.name;
    EXPECT_TRUE(std::isfinite(c.def.GetMeasurementDuration(0))) << c.name;
    EXPECT_GE(c.def.GetValueCount(), 0) << c.name;
  }

  // The sample period falls back to the sample rate, then to 1 s.
  EXPECT_DOUBLE_EQ(Make(kMeasOrda).GetSamplePeriod(), 1.0 / 65536);
  // An order spectrum has a sample rate of 0, so only the last fallback of 1 s is left.
  EXPECT_DOUBLE_EQ(Make(kMeasOrderSpectrum).GetSamplePeriod(), 1.0);
  EXPECT_DOUBLE_EQ(Make(kMeasKlox).GetSamplePeriodMs(), 1000.0 / 1024);

  // An order spectrum without orders still has a step.
  MeasDef orders = Edited(kMeasOrderSpectrum, [](MeasSettings& s) { s.orderSpectrum.maxOrder = 0.0f; });
  // The lines per order are the lines over the highest order as a power of two, 400 / 25 = 16 by
  // default. With an order of 0 the minimum of 4 applies, and the step becomes 1 / 4.
  EXPECT_EQ(orders.GetOrdspecLinesPerOrder(), 4);
  EXPECT_DOUBLE_EQ(orders.GetAbscissaStep(), 0.25);
  EXPECT_EQ(Make(kMeasSpectrum).GetOrdspecLinesPerOrder(), 0);
}

TEST(MeasDefQuantities, MeasurementDurationAndOverlap) {
  MeasDef d = Make(kMeasSpectrum);  // 1 s blocks
  d.settings.spectrum.averages = 10;
  d.settings.spectrum.overlap = 50;
  // The first block counts in full and each later one adds only the part that does not overlap: 1
  // + 9 x 0.5 = 5.5 s. Modes 3 and 4 ignore the overlap, so ten blocks take 10 s.
  EXPECT_DOUBLE_EQ(d.GetMeasurementDuration(0), 5.5);
  EXPECT_DOUBLE_EQ(d.GetMeasurementDuration(2), 5.5);
  EXPECT_DOUBLE_EQ(d.GetMeasurementDuration(3), 10.0);
  EXPECT_EQ(d.GetOverlapForMode(1), 50);
  EXPECT_EQ(d.GetOverlapForMode(4), 0);

  d.settings.spectrum.spectrumAveraging = 3;  // time-synchronous: no overlap
  EXPECT_TRUE(d.IsTimeSynchronous());
  EXPECT_EQ(d.GetOverlapForMode(0), 0);
  EXPECT_DOUBLE_EQ(d.GetMeasurementDuration(0), 10.0);
  // Zoom overrides the averaging setting, so the same value 3 no longer makes the spectrum
  // time-synchronous.
  d.settings.spectrum.zoom = 1;
  EXPECT_FALSE(d.IsTimeSynchronous());

  d.settings.spectrum.averages = 0;  // counts as one
  EXPECT_DOUBLE_EQ(d.GetMeasurementDuration(0), d.GetBlockDuration());
  EXPECT_DOUBLE_EQ(Make(kMeasSpeed).GetMeasurementDuration(0), 0.0);
}

TEST(MeasDefQuantities, AveragingAndOrders) {
  MeasDef spectrum = Make(kMeasSpectrum);
  spectrum.settings.spectrum.spectrumAveraging = 3;
  // Setting 3 does not come back as mode 3 but as 0, while 2 is passed through. Mode 3 is what a
  // stat returns.
  EXPECT_EQ(spectrum.GetAveragingMode(), 0u);
  spectrum.settings.spectrum.spectrumAveraging = 2;
  EXPECT_EQ(spectrum.GetAveragingMode(), 2u);
  EXPECT_EQ(Make(kMeasStat).GetAveragingMode(), 3u);
  MeasDef octave = Make(kMeasOctave);
  octave.settings.octave.averagingType = 1;
  EXPECT_EQ(octave.GetAveragingMode(), 1u);

  MeasDef stat = Make(kMeasStat);
  // The two questions differ: a stat supports averaging by blocks from the start, but counts as
  // averaged only once its average count is raised.
  EXPECT_FALSE(stat.IsAveraged());
  EXPECT_TRUE(stat.IsAveragedBlocks());
  stat.settings.stat.averages = 4;
  EXPECT_TRUE(stat.IsAveraged());
  stat.settings.stat.triggerControl = 1;  // only 2 and 3 stop averaging on triggers
  EXPECT_TRUE(stat.IsAveraged());
  stat.source = kManualEntrySource;
  EXPECT_FALSE(stat.IsAveraged());
  EXPECT_FALSE(stat.IsAveragedBlocks());

  MeasDef time = Make(kMeasTime);
  time.settings.time.averages = 4;
  EXPECT_TRUE(time.IsAveraged());
  // Trigger control 1 ends the averaging of a time waveform, though it left the stat above
  // unaffected.
  time.settings.time.triggerControl = 1;
  EXPECT_FALSE(time.IsAveraged());
  EXPECT_FALSE(time.IsAveragedBlocks());

  MeasDef minMax;
  minMax.type = kMeasMinMax;
  minMax.innerType = kMeasSpectrum;
  minMax.LoadDefaultSettings(kMeasSpectrum);
  EXPECT_TRUE(minMax.IsAveraged());
  EXPECT_FALSE(Make(kMeasKlox).IsAveragedBlocks());

  MeasDef orda = Make(kMeasOrda);
  EXPECT_EQ(orda.GetTrackedOrder(), 1.0);
  EXPECT_EQ(orda.GetRevolutionCount(), 4u);
  // Half orders cut the tracked order to 0.5, and 8 revolutions are then needed to reach 8 x 0.5 =
  // 4.
  orda.settings.orda.orderRange.halfOrders = 1;
  EXPECT_EQ(orda.GetTrackedOrder(), 0.5);
  EXPECT_EQ(orda.GetRevolutionCount(), 8u);  // 4 x 0.5 is below 4: the period count of 0.5

  MeasDef aps = Make(kMeasAps);
  aps.settings.aps.order = 2.5f;
  aps.settings.aps.revolutions = 2;  // 2 x 2.5 = 5: enough
  EXPECT_EQ(aps.GetTrackedOrder(), 2.5);
  EXPECT_EQ(aps.GetRevolutionCount(), 2u);
  // A fixed frequency takes precedence over the order of 2.5, and the tracked order falls back to
  // 1.
  aps.settings.aps.fixedFrequency = 50.0;  // the order is not used then
  EXPECT_EQ(aps.GetTrackedOrder(), 1.0);
  EXPECT_EQ(Make(kMeasSpectrum).GetRevolutionCount(), 0u);

  MeasDef eq = Make(kMeasEqSoundLevel);
  eq.settings.eqSoundLevel.interval = 3;
  // Both lengths grow with the interval: 3 x 64 = 192 for the method, and 3 x 65536 = 196608
  // samples for the free function.
  EXPECT_EQ(eq.GetEqLevelBlockLength(), 192);
  EXPECT_EQ(GetBlockLength(eq.settings.eqSoundLevel), 196608);
  OctaveSettings octaveRecord;
  octaveRecord.bandRange = 5;
  EXPECT_EQ(GetBlockLength(octaveRecord), 4096);
  EXPECT_EQ(GetBlockLength(SoundLevelSettings{}), 65536);
}

TEST(MeasDefQuantities, SampleCountCopyAndWindowFactor) {
  std::int32_t count = -1;
  EXPECT_TRUE(Make(kMeasSpectrum).GetSampleCount(count));
  EXPECT_EQ(count, 4096);
  EXPECT_TRUE(Make(kMeasKlox).GetSampleCount(count));
  EXPECT_EQ(count, 4096);
  // One line more than the block table covers. The largest block is returned and the call still
  // succeeds, so the clamping is not visible to the caller.
  EXPECT_TRUE(Edited(kMeasOrderSpectrum, [](MeasSettings& s) { s.orderSpectrum.lines = 3276801; })
                  .GetSampleCount(count));
  EXPECT_EQ(count, 8388608);
  count = -1;
  EXPECT_FALSE(Make(kMeasSpeed).GetSampleCount(count));
  // A failed call leaves the output as it was, hence the reset to -1 before it.
  EXPECT_EQ(count, -1);

  MeasDef spectrum = Make(kMeasSpectrum);
  EXPECT_EQ(spectrum.GetWindowBandwidthFactor(), 1.5);
  spectrum.settings.spectrum.window.kind = m7100::WindowSetting::kFlatTop;
  // Compared exactly, so the constant behind it has to keep all its digits.
  EXPECT_EQ(spectrum.GetWindowBandwidthFactor(), 3.7693699432470793);
  spectrum.settings.spectrum.window.kind = m7100::WindowSetting::kRectangular;
  EXPECT_EQ(spectrum.GetWindowBandwidthFactor(), 1.0);
  EXPECT_EQ(Make(kMeasStat).GetWindowBandwidthFactor(), 1.0);

  EXPECT_TRUE(Make(kMeasAps).NeedsFullSampleRate());
  EXPECT_FALSE(Make(kMeasStat).NeedsFullSampleRate());
  // A stat needs the full rate only when it is triggered.
  EXPECT_TRUE(Edited(kMeasStat, [](MeasSettings& s) { s.stat.triggerControl = 1; }).NeedsFullSampleRate());
  EXPECT_FALSE(Make(kMeasSpectrum).NeedsFullSampleRate());
  EXPECT_FALSE(Make(kMeasSoundLevel).NeedsFullSampleRate());
}

// ---- Channels

TEST(MeasDefChannels, RecordNumbersChannelsByBoard) {
  MeasDef d = Make(kMeasRecord);
  ChannelSetup& rec = d.settings.record.recording;
  // A board has four inputs, and the listed number is board x 4 + input. On board 1, inputs 0 and
  // 2 become 4 and 6, trigger input 3 becomes 7, and DC input 1 becomes 5.
  rec.tailWord = 1;  // the board
  rec.acOn[0] = 1;
  rec.acOn[1] = 0;
  rec.acOn[2] = 1;
  rec.dcOn[1] = 1;
  d.settings.record.extra.triggerMode = 2;
  d.settings.record.extra.triggerChannel = 3;

  Channels ac;
  d.GetAcChannels(ac);
  EXPECT_EQ(ac, (Channels{4, 6, 7}));
  Channels dc;
  d.GetDcChannels(dc);
  EXPECT_EQ(dc, (Channels{5}));
  Channels speed;
  d.GetSpeedChannelsInto(speed);
  // This list uses the input numbers without the board, so the same three inputs appear as 0, 2
  // and 3.
  EXPECT_EQ(speed, (Channels{0, 2, 3}));
  EXPECT_EQ(d.GetChannelCount(), 0);

  // The trigger input is listed only in trigger mode 2 and only when it is an AC input.
  d.settings.record.extra.triggerMode = 1;
  // The vector still holds the earlier result; the call replaces its contents rather than adding
  // to them.
  d.GetAcChannels(ac);
  EXPECT_EQ(ac, (Channels{4, 6}));
  d.settings.record.extra.triggerMode = 2;
  d.settings.record.extra.triggerChannel = 9;
  d.GetAcChannels(ac);
  EXPECT_EQ(ac, (Channels{4, 6}));
  d.GetSpeedChannelsInto(speed);
  EXPECT_EQ(speed, (Channels{0, 2}));

  // An input that is both on and the trigger input: the list keeps both, the set one.
  d.settings.record.extra.triggerChannel = 2;
  d.GetAcChannels(ac);
  EXPECT_EQ(ac, (Channels{4, 6, 6}));
  std::set<std::uint8_t> acSet;
  d.GetAcChannels(acSet);
  EXPECT_EQ(acSet, (std::set<std::uint8_t>{4, 6}));

  // A board word that names no board lists nothing rather than wrapped channel numbers.
  rec.tailWord = 64;
  d.GetAcChannels(ac);
  EXPECT_TRUE(ac.empty());
  rec.tailWord = -1;
  d.GetDcChannels(dc);
  EXPECT_TRUE(dc.empty());
}

TEST(MeasDefChannels, ListsByType) {
  struct Case {
    const char* name;
    MeasDef def;
    Channels ac;
    Channels dc;
    Channels speed;
    Channels speedInto;
    int count;
  };
  MeasDef manual = Make(kMeasStat);
  manual.source = kManualEntrySource;
  MeasDef stat = Make(kMeasStat);
  stat.settings.stat.channel = 3;
  MeasDef full = Make(kMeasSpectrum);
  full.settings.spectrum.fullSpectrum = 1;
  // The second channel is the lower number, which shows that the list keeps the order of the
  // settings and is not sorted.
  full.settings.spectrum.channel = 2;
  full.settings.spectrum.secondChannel = 0;
  MeasDef speed = Make(kMeasSpeed);
  speed.settings.speed.channel = 1;
  // The outer type has no channel of its own, so the DC channel has to be found through the inner
  // type.
  MeasDef densityDc;
  densityDc.type = kMeasDensity;
  densityDc.innerType = kMeasDc;
  densityDc.LoadDefaultSettings(kMeasDc);
  densityDc.settings.dc.channel = 2;
  MeasDef singlePhase = Make(kMeasMcsa);
  singlePhase.settings.mcsa.threePhase = 0;
  // The count does not always equal the length of a list: a single-phase mcsa lists one input but
  // still counts 3, and binary counts 1 with all lists empty. The two speed lists also differ:
  // speed gives only the speed input, speedInto the AC inputs, with ultrasound left out and mcsa
  // cut to two.
  const Case cases[] = {
      {"ultrasound", Make(kMeasUltrasound), {0}, {}, {}, {}, 1},
      {"stat", stat, {3}, {}, {}, {3}, 1},
      {"manual stat", manual, {}, {}, {}, {}, 0},
      {"single spectrum", Make(kMeasSpectrum), {0}, {}, {}, {0}, 1},
      {"full spectrum", full, {2, 0}, {}, {}, {2, 0}, 2},
      {"mcsa", Make(kMeasMcsa), {0, 1, 2}, {}, {}, {0, 1}, 3},
      {"single-phase mcsa", singlePhase, {0}, {}, {}, {0}, 3},
      {"centre line", Make(kMeasCenterLine), {}, {0, 1}, {}, {}, 2},
      {"dc in a density", densityDc, {}, {2}, {}, {}, 1},
      {"speed", speed, {}, {}, {1}, {}, 1},
      {"binary", Make(kMeasBinary), {}, {}, {}, {}, 1},
      {"ir temperature", Make(kMeasIrTemperature), {}, {}, {}, {}, 0},
      {"severity", Make(kMeasSeverity1), {}, {}, {}, {}, 0},
      {"phase shift", Make(kMeasPhaseShift), {0, 1}, {}, {}, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    // The stray 99 makes a call that returns without clearing the list fail, which matters for the
    // types that expect an empty one. The same vector then passes through the other three calls.
    Channels list{99};
    c.def.GetAcChannels(list);
    EXPECT_EQ(list, c.ac) << c.name;
    c.def.GetDcChannels(list);
    EXPECT_EQ(list, c.dc) << c.name;
    c.def.GetSpeedChannels(list);
    EXPECT_EQ(list, c.speed) << c.name;
    c.def.GetSpeedChannelsInto(list);
    EXPECT_EQ(list, c.speedInto) << c.name;
    EXPECT_EQ(c.def.GetChannelCount(), c.count) << c.name;
  }
}
