#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "FakeTextMeasure.h"
#include "LabelChecks.h"
#include "analysis/PixelRounding.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/transforms/TransformLog1.h"
#include "buffers/DataBuffer.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeLabels.h"
#include "graphs/axes/AxeValuesCreatorDegrees.h"
#include "core/values/FileTimes.h"
#include "texts/DateTexts.h"

using pm::test::FakeTextMeasure;
using pm::test::LabelTexts;
using pm::test::LogTextProblem;
using pm::test::Overlaps;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<std::wstring> Texts(const std::vector<std::wstring>& t) { return t; }

TEST(AxeLabels, LinearLayouts) {
  const FakeTextMeasure measure;  // "88888" is 40 pixels wide, 12 high
  const struct {
    const char* name;
    int p0, p1;
    double lo, hi;
    int style;
    std::vector<std::wstring> texts;  // in the order placed
  } cases[] = {
      {"0 to 100", 0, 500, 0, 100, 0,
       {L"10", L"20", L"30", L"40", L"50", L"60", L"70", L"80", L"90", L"0", L"100"}},
      {"from zero up, then down", 0, 500, -3, 7, 0,
       {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"-1", L"-2", L"-3", L"7"}},
      {"fixed decimals", 0, 500, 0.0005, 0.002, 0,
       // 0.0020 sticks out at the end and, moved inside, would cover 0.0018.
       {L"0.0006", L"0.0008", L"0.0010", L"0.0012", L"0.0014", L"0.0016", L"0.0018"}},
      {"common exponent", 0, 500, 0, 2e9, 0,
       {L"0.5e+09", L"1.0e+09", L"1.5e+09", L"0", L"2.0e+09"}},
      {"values up to 1 on an ordinate", 300, 0, 0, 1.2, 3,
       {L"0.1", L"0.2", L"0.3", L"0.4", L"0.5", L"0.6", L"0.7", L"0.8", L"0.9", L"1.0", L"0.0"}},
      {"ten steps", 0, 500, 0, 75, 4, {L"10", L"20", L"30", L"40", L"50", L"60", L"70", L"0"}},
      {"degrees", 0, 500, 0, 360, 1, {L"45", L"90", L"135", L"180", L"225", L"270", L"315", L"0", L"360"}},
  };
  for (const auto& c : cases) {
    AxeLabels labels;
    labels.LayoutLinear(measure, c.p0, c.p1, c.lo, c.hi, c.style);
    EXPECT_EQ(LabelTexts(labels), c.texts) << c.name;
    EXPECT_FALSE(Overlaps(labels, measure)) << c.name;
    EXPECT_TRUE(labels.IsCached(c.p0, c.p1, c.lo, c.hi, AxeLabels::kLinear)) << c.name;
  }
  // The first case by position: ticks 50 pixels apart, 0 centred half outside, 100 ending
  // at the last pixel.
  AxeLabels labels;
  labels.LayoutLinear(measure, 0, 500, 0, 100, 0);
  const auto& list = labels.GetLabels();
  ASSERT_EQ(list.size(), 11u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(list[i].pixel, 50 * (i + 1));
    EXPECT_EQ(list[i].pos, 50 * (i + 1) - 8);
  }
  EXPECT_EQ(list[9].pos, -4);
  EXPECT_EQ(list[9].pixel, 0);
  EXPECT_EQ(list[10].pos, 500 - 24);
  EXPECT_EQ(list[10].pixel, 500);
  // The 0 of a range across zero carries the emphasis, nothing else does.
  labels.LayoutLinear(measure, 0, 500, -3, 7, 0);
  for (const auto& l : labels.GetLabels()) EXPECT_EQ(l.emphasis, l.text == L"0") << std::wstring(l.text.GetString());
}

TEST(AxeLabels, LogarithmicAndOrderLayouts) {
  const FakeTextMeasure measure;
  const struct {
    const char* name;
    int p0, p1;
    std::vector<std::wstring> texts;
  } logCases[] = {
      {"long axis", 0, 1200,
       {L"2", L"5", L"10", L"20", L"50", L"100", L"200", L"500", L"1", L"1000"}},
      {"short axis", 0, 200, {L"10", L"100", L"1", L"1000"}},
      {"every second decade", 0, 90, {L"100", L"1"}},
  };
  for (const auto& c : logCases) {
    const TransformLog1 log(1.0, 1.0, static_cast<const Transform*>(nullptr));
    const double k = (c.p1 - c.p0) / 3.0;
    const TransformLin3 toPixel(k, c.p0, &log);
    AxeLabels labels;
    labels.LayoutLogarithmic(measure, c.p0, c.p1, 1, 1000, toPixel);
    EXPECT_EQ(LabelTexts(labels), c.texts) << c.name;
    EXPECT_FALSE(Overlaps(labels, measure)) << c.name;
  }
  // A range reaching 0 has no decades: an ordinate shows its ends, an abscissa nothing.
  const TransformLin3 flat(1.0, 0.0);
  AxeLabels labels;
  labels.LayoutLogarithmic(measure, 300, 0, 0, 100, flat);
  EXPECT_EQ(LabelTexts(labels), Texts({L"0", L"100"}));
  labels.LayoutLogarithmic(measure, 0, 300, -1, 100, flat);
  EXPECT_TRUE(labels.GetLabels().empty());

  labels.LayoutOrders(measure, 0, 500, 0, 10);
  EXPECT_EQ(LabelTexts(labels), Texts({L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"1/2"}));
  EXPECT_EQ(labels.GetLabels()[0].pixel, 50);
  EXPECT_EQ(labels.GetLabels().back().pixel, 25);
  EXPECT_FALSE(Overlaps(labels, measure));
  // A huge order range does not run through every integer.
  labels.LayoutOrders(measure, 0, 500, 0, 1e15);
  EXPECT_FALSE(Overlaps(labels, measure));
}

// A logarithmic layout of lo .. hi over the pixels p0 .. p1, as an axis maps it.
void LayoutDecades(AxeLabels& labels, const AxeTextMeasure& measure, int p0, int p1, double lo, double hi) {
  const TransformLog1 log(1.0, lo, static_cast<const Transform*>(nullptr));
  const TransformLin3 toPixel((p1 - p0) / std::log10(hi / lo), p0, &log);
  labels.LayoutLogarithmic(measure, p0, p1, lo, hi, toPixel);
}

// What is wrong with one label of a logarithmic axis, empty when nothing is: its text
// (LogTextProblem), and a tick names its 1-2-5 value exactly and sits at its pixel while an
// end label of an ordinate names the end to three digits.
std::wstring LogLabelProblem(const AxeLabel& label, int p0, int p1, double lo, double hi) {
  double x = 0.0;
  const std::wstring problem = LogTextProblem(label.text.GetString(), x);
  if (!problem.empty()) return problem;
  const double a = std::fabs(x);
  const double decade = std::pow(10.0, std::floor(std::log10(a) + 1e-9));
  const double t = a / decade;
  const bool tick = std::fabs(t - std::round(t)) < 1e-9 * t &&
                    (std::round(t) == 1.0 || std::round(t) == 2.0 || std::round(t) == 5.0);
  const double k = (p1 - p0) / std::log10(hi / lo);
  if (tick && RoundToPixel(p0 + k * std::log10(x / lo)) == label.pixel) return L"";
  if (label.pixel == p0 && std::fabs(x / lo - 1.0) <= 0.005) return L"";
  if (label.pixel == p1 && std::fabs(x / hi - 1.0) <= 0.005) return L"";
  return L"names no value at its pixel";
}

TEST(AxeLabels, LogarithmicTextsReadAsTheLinearAxesWriteThem) {
  const FakeTextMeasure measure;  // 8 pixels a character
  const struct {
    const char* name;
    int p0, p1;
    double lo, hi;
    std::vector<std::wstring> texts;  // in the order placed
  } cases[] = {
      {"below a thousandth", 0, 1200, 1e-4, 1e-2,
       {L"2e-04", L"5e-04", L"0.001", L"0.002", L"0.005", L"1e-04", L"0.01"}},
      {"up to a hundred million, then exponents", 0, 1200, 1e6, 1e9,
       {L"2000000", L"5000000", L"10000000", L"20000000", L"50000000", L"100000000", L"2e+08", L"5e+08", L"1000000",
        L"1e+09"}},
      // 1e+09, moved inside at the end, would cover 10000000: an abscissa leaves it out.
      {"nano to giga, every second decade", 0, 600, 1e-9, 1e9,
       {L"1e-07", L"1e-05", L"0.001", L"0.1", L"10", L"1000", L"100000", L"10000000", L"1e-09"}},
      {"ordinate ends between the decades", 300, 0, 6.5e-4, 0.2,
       {L"0.001", L"0.002", L"0.005", L"0.01", L"0.02", L"0.05", L"0.1", L"6.5e-04", L"0.2"}},
      // The low end keeps its tick 0.001, which stuck out; the high end 0.09999 reads 0.1 in
      // three digits.
      {"ends just short of the decade edges", 300, 0, 9.996e-4, 0.09999,
       {L"0.002", L"0.005", L"0.01", L"0.02", L"0.05", L"0.001", L"0.1"}},
  };
  for (const auto& c : cases) {
    AxeLabels labels;
    LayoutDecades(labels, measure, c.p0, c.p1, c.lo, c.hi);
    EXPECT_EQ(LabelTexts(labels), c.texts) << c.name;
    EXPECT_FALSE(Overlaps(labels, measure)) << c.name;
  }

  // Every range from 1e-9 to 1e9 by whole decades, and with ends just inside and just outside
  // the decade edges, on short and long abscissas and ordinates.
  const double edges[][2] = {{1.0, 1.0}, {0.999, 1.001}, {1.001, 0.999}, {0.9996, 1.0004}, {3.5, 0.25}};
  const int spans[][2] = {{0, 120}, {0, 600}, {0, 1200}, {200, 0}, {600, 0}};
  int layouts = 0;
  for (int a = -9; a < 9; ++a) {
    for (int b = a + 1; b <= 9; ++b) {
      for (const auto& edge : edges) {
        const double lo = std::pow(10.0, a) * edge[0];
        const double hi = std::pow(10.0, b) * edge[1];
        if (!(lo < hi)) continue;
        for (const auto& span : spans) {
          AxeLabels labels;
          LayoutDecades(labels, measure, span[0], span[1], lo, hi);
          ++layouts;
          std::ostringstream where;
          where << lo << " .. " << hi << " over " << span[0] << " .. " << span[1];
          ASSERT_FALSE(Overlaps(labels, measure)) << where.str();
          for (const auto& l : labels.GetLabels()) {
            const std::wstring problem = LogLabelProblem(l, span[0], span[1], lo, hi);
            ASSERT_TRUE(problem.empty()) << where.str() << ": \"" << std::wstring(l.text.GetString()) << "\" "
                                         << std::string(problem.begin(), problem.end());
          }
          // A long axis over a few decades labels every one of them.
          if (span[1] == 1200 && b - a <= 6 && edge[0] == 1.0 && edge[1] == 1.0) {
            EXPECT_GE(labels.GetLabels().size(), static_cast<std::size_t>(b - a + 1)) << where.str();
          }
        }
      }
    }
  }
  EXPECT_GT(layouts, 3000);
}

TEST(AxeLabels, TimeLayoutsOnAnOrdinate) {
  const FakeTextMeasure measure;
  AxeLabels labels;
  labels.LayoutDuration(measure, 400, 0, 0, 120);
  EXPECT_FALSE(labels.GetLabels().empty());
  EXPECT_FALSE(Overlaps(labels, measure));
  // The ends of an ordinate show their values.
  EXPECT_EQ(labels.GetLabels().front().text.IsEmpty(), false);

  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 13;
  FILETIME base{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &base));
  for (double span : {60.0, 7200.0, 86400.0 * 3, 86400.0 * 400}) {
    labels.LayoutDateTime(measure, 400, 0, 0, span, base);
    const auto& list = labels.GetLabels();
    ASSERT_GE(list.size(), 4u) << span;
    // The four fixed labels: date and time of day at the bottom, time of day and date at the top.
    EXPECT_EQ(list[0].text, FormatFileDate(base)) << span;
    EXPECT_EQ(list[1].text, FormatFileTimeOfDay(base)) << span;
    EXPECT_EQ(list[0].pixel, 400);
    EXPECT_EQ(list[2].pixel, 0);
    EXPECT_EQ(list[3].text, FormatFileDate(FileTimeAddSeconds(span, base))) << span;
    EXPECT_FALSE(Overlaps(labels, measure)) << span;
  }
  labels.LayoutDateTime(measure, 0, 600, 0, 3600, base);
  EXPECT_GT(labels.GetLabels().size(), 2u);
  EXPECT_FALSE(Overlaps(labels, measure));
}

TEST(AxeLabels, BadRangesGiveNoLabelsAndNoHang) {
  const FakeTextMeasure measure;
  const struct {
    int p0, p1;
    double lo, hi;
  } cases[] = {{0, 0, 0, 10},   {0, 500, 10, 0},   {0, 500, kNaN, 1}, {0, 500, 0, kInf},
               {0, 500, -kInf, 0}, {0, 500, 0, DBL_MAX}, {300, 0, kNaN, kNaN}, {0, 500, 5, 5}};
  for (const auto& c : cases) {
    AxeLabels labels;
    labels.LayoutLinear(measure, c.p0, c.p1, c.lo, c.hi, 0);
    labels.LayoutDuration(measure, c.p0, c.p1, c.lo, c.hi);
    labels.LayoutOrders(measure, c.p0, c.p1, c.lo, c.hi);
    const bool degenerate = c.p0 == c.p1 || !(c.lo < c.hi) || !std::isfinite(c.hi - c.lo) || c.hi == DBL_MAX;
    if (degenerate && !(c.lo == c.hi && std::isfinite(c.lo))) {
      EXPECT_TRUE(labels.GetLabels().empty()) << c.lo << ".." << c.hi;
    }
    EXPECT_FALSE(Overlaps(labels, measure));
  }
  // A font that measures nothing still lays out.
  const FakeTextMeasure empty(0, 0);
  AxeLabels labels;
  labels.LayoutLinear(empty, 0, 500, 0, 100, 0);
  labels.LayoutLogarithmic(empty, 0, 500, 1, 1000, TransformLin3(1.0, 0.0));
}

TEST(AxeLabels, FitOptions) {
  const FakeTextMeasure measure;
  // Without a fitting step an abscissa is bare, unless both ends are asked for.
  AxeLabels labels;
  labels.LayoutLinear(measure, 0, 39, 0, 100, 0);
  EXPECT_TRUE(labels.GetLabels().empty());
  labels.SetFallbackEnds(true);
  labels.LayoutLinear(measure, 0, 39, 0, 100, 0);
  EXPECT_EQ(LabelTexts(labels), Texts({L"0", L"100"}));
  // Labels that may touch pack denser than labels that keep their gap.
  AxeLabels strict, loose;
  loose.SetStrictFit(false);
  strict.LayoutLinear(measure, 0, 180, 0, 1000, 0);
  loose.LayoutLinear(measure, 0, 180, 0, 1000, 0);
  EXPECT_GE(loose.GetLabels().size(), strict.GetLabels().size());
  EXPECT_FALSE(Overlaps(loose, measure));
}

TEST(AxeLabels, DegreesBetweenTachoMarks) {
  const FakeTextMeasure measure(7, 12);  // "8888" 28 pixels: 300 / 28 gives steps of 45 degrees
  std::vector<std::uint8_t> marks(400, 0);
  for (int i = 0; i < 400; i += 100) marks[i] = 1;
  TrendView window;
  window.Reset(400, 1.0, 0.0);
  window.SetShown(0, 399);
  m7100::DataBuffer buffer;
  for (bool counting : {false, true}) {
    buffer.GetLiveHeader().options = counting ? 1 : 0;
    Axe axis;
    axis.SetPixelSpan(0, 1200);
    axis.SetFixedRange(0, 400);  // 3 pixels per sample, 300 per revolution
    axis.GetLabels().SetValuesCreator(std::make_unique<AxeValuesCreatorDegrees>(marks.data(), &window, &buffer));
    axis.Draw(measure);
    std::vector<std::wstring> expected;
    for (int rev = 0; rev < 3; ++rev) {
      expected.push_back(L"0");
      for (int d = 45; d < 360; d += 45) expected.push_back(std::to_wstring(counting ? d : -d));
    }
    expected.push_back(L"0");
    EXPECT_EQ(LabelTexts(axis.GetLabels()), expected) << counting;
    const auto& list = axis.GetLabels().GetLabels();
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_TRUE(list[0].emphasis);
    EXPECT_EQ(list[2].pixel, 75);  // 90 degrees of the first revolution
    EXPECT_TRUE(list[8].emphasis);
    EXPECT_EQ(list[8].pixel, 300);
    // The angle since the last mark.
    EXPECT_DOUBLE_EQ(axis.GetLabels().MapValue(150), 180.0);
    EXPECT_EQ(axis.GetLabels().MapValue(DBL_MAX), DBL_MAX);
  }
  // Without marks: no labels and no angles.
  std::vector<std::uint8_t> none(400, 0);
  Axe bare;
  bare.SetPixelSpan(0, 1200);
  bare.SetFixedRange(0, 400);
  bare.GetLabels().SetValuesCreator(std::make_unique<AxeValuesCreatorDegrees>(none.data(), &window, &buffer));
  bare.Draw(measure);
  EXPECT_TRUE(bare.GetLabels().GetLabels().empty());
  EXPECT_EQ(bare.GetLabels().MapValue(150), DBL_MAX);
}

}  // namespace
