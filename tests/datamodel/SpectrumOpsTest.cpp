#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalAbscissa.h"
#include "datamodel/signals/SpectrumOps.h"

using Values = std::vector<double>;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kNoValue = 1.7976931348623157e308;

void ExpectValues(const Values& actual, const Values& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << what << " [" << i << "]";
}

}  // namespace

TEST(SpectrumOps, IntegrationAndDifferentiationByAngularFrequency) {
  struct Case {
    const char* what;
    Values values;
    double lineSpacing;
    int order;
    double firstLine;
    Values expected;
  };
  const Case cases[] = {
      // The DC line has no finite integral: it keeps its value.
      {"order 1", {3.0, kTwoPi, 2 * kTwoPi, 3.0}, 1.0, 1, 0.0, {3.0, 1.0, 1.0, 3.0 / (3 * kTwoPi)}},
      {"order 2", {5.0, kTwoPi * kTwoPi, 8.0}, 1.0, 2, 0.0, {5.0, 1.0, 8.0 / (2 * kTwoPi * 2 * kTwoPi)}},
      {"order -1", {7.0, 1.0, 1.0}, 1.0, -1, 0.0, {0.0, kTwoPi, 2 * kTwoPi}},
      {"order -2", {7.0, 1.0, 2.0}, 1.0, -2, 0.0, {0.0, kTwoPi * kTwoPi, 2.0 * 2 * kTwoPi * 2 * kTwoPi}},
      {"order 3", {7.0, 1.0}, 1.0, 3, 0.0, {7.0, 1.0}},
      {"order 0", {7.0, 1.0}, 1.0, 0, 0.0, {7.0, 1.0}},
      {"order -3", {7.0, 1.0}, 1.0, -3, 0.0, {7.0, 1.0}},
      // Spacing and first line: omega(i) = 2 pi (i * 0.5 + 2).
      {"first line 2 Hz", {2.0, 3.0}, 0.5, 1, 2.0, {2.0 / (2 * kTwoPi), 3.0 / (2.5 * kTwoPi)}},
      // Negative frequencies count by their size; the zero line sits in the middle.
      {"negative frequencies", {4.0, 4.0, 4.0}, 1.0, 1, -1.0, {4.0 / kTwoPi, 4.0, 4.0 / kTwoPi}},
      {"negative, differentiated", {4.0, 4.0}, 1.0, -1, -1.0, {4.0 * kTwoPi, 0.0}},
      {"negative, squared", {4.0}, 1.0, 2, -1.0, {4.0 / (kTwoPi * kTwoPi)}},
  };
  for (const Case& c : cases) {
    Values values = c.values;
    m7100::IntegrateSpectrum(values.data(), values.size(), c.lineSpacing, c.order, c.firstLine);
    ExpectValues(values, c.expected, c.what);
  }
  m7100::IntegrateSpectrum(nullptr, 5, 1.0, 1, 0.0);  // nothing to touch

  // The vector form takes spacing and first line from the abscissa.
  m7100::SignalAbscissa abscissa;
  abscissa.start = 2.0;
  abscissa.step = 0.5;
  Values values = {2.0, 3.0};
  m7100::IntegrateSpectrumVector(values, abscissa, 1);
  ExpectValues(values, {2.0 / (2 * kTwoPi), 3.0 / (2.5 * kTwoPi)}, "vector");
}

// A start and spacing that do not meet 0 Hz exactly in binary leave a line a rounding
// error away from it; that line is the DC line, not a line of 1e-13 Hz.
TEST(SpectrumOps, ALineWithinHalfASpacingOfZeroIsTheZeroLine) {
  struct Case {
    double firstLine, lineSpacing;
    std::size_t zeroLine;
  };
  const Case cases[] = {{-319.4, 0.1, 3194}, {-10.3, 0.1, 103}, {-100.1, 0.1, 1001}, {-1.7, 0.1, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    const std::size_t count = 2 * c.zeroLine + 1;
    for (int order : {1, 2}) {
      Values values(count, 1.47);
      m7100::IntegrateSpectrum(values.data(), count, c.lineSpacing, order, c.firstLine);
      EXPECT_EQ(values[c.zeroLine], 1.47) << order;
      // Its neighbours are ordinary lines one spacing away.
      const double omega = kTwoPi * c.lineSpacing;
      const double expected = order == 1 ? 1.47 / omega : 1.47 / (omega * omega);
      EXPECT_NEAR(values[c.zeroLine + 1], expected, expected * 1e-9) << order;
      EXPECT_NEAR(values[c.zeroLine - 1], expected, expected * 1e-9) << order;
    }
    for (int order : {-1, -2}) {
      Values values(count, 1.47);
      m7100::IntegrateSpectrum(values.data(), count, c.lineSpacing, order, c.firstLine);
      EXPECT_EQ(values[c.zeroLine], 0.0) << order;
    }
  }
  // Lines exactly half a spacing either side of 0 Hz are both ordinary lines.
  Values halfway = {1.0, 1.0};
  m7100::IntegrateSpectrum(halfway.data(), 2, 0.1, 1, -0.05);
  EXPECT_NEAR(halfway[0], 1.0 / (kTwoPi * 0.05), 1e-9);
  EXPECT_NEAR(halfway[1], 1.0 / (kTwoPi * 0.05), 1e-9);
}

TEST(SpectrumOps, ScaleAndOffset) {
  struct Case {
    const char* what;
    double a, b;
    Values expected;
  };
  const Values input = {1.0, -2.0, 0.5};
  const Case cases[] = {
      {"copy", 1.0, 0.0, {1.0, -2.0, 0.5}},
      {"add only", 1.0, 10.0, {11.0, 8.0, 10.5}},
      {"multiply only", -2.0, 0.0, {-2.0, 4.0, -1.0}},
      {"both", 3.0, 1.0, {4.0, -5.0, 2.5}},
  };
  for (const Case& c : cases) {
    Values longer(7, 42.0);  // the output takes the input's length whatever it held
    ScaleOffsetArray(input, c.a, c.b, longer);
    ExpectValues(longer, c.expected, c.what);
    Values inPlace = input;
    ScaleOffsetArray(inPlace, c.a, c.b, inPlace);
    ExpectValues(inPlace, c.expected, c.what);
  }

  Values out;
  ScaleArray(input, 4.0, out);
  ExpectValues(out, {4.0, -8.0, 2.0}, "scale");
  ScaleArrayInPlace(0.5, out);
  ExpectValues(out, {2.0, -4.0, 1.0}, "scale in place");
  ScaleArray(Values{}, 4.0, out);
  EXPECT_TRUE(out.empty());
}

TEST(SpectrumOps, ComplexPartsTakeTheShorterInput) {
  Values magnitude = {9.0, 9.0, 9.0, 9.0};
  Values phase;
  MagnitudeArray({3.0, 0.0, -1.0}, {4.0, -2.0}, magnitude);
  ExpectValues(magnitude, {5.0, 2.0}, "magnitude");
  PhaseDegreesArray({3.0, 0.0, -1.0}, {4.0, -2.0, 0.0}, phase);
  ExpectValues(phase, {53.13010235415598, -90.0, 180.0}, "phase");
  PhaseDegreesArray({1.0}, {}, phase);
  EXPECT_TRUE(phase.empty());

  Values re = {1.0};
  Values im = {1.0, 2.0, 3.0};
  PolarToCartArrays({2.0, 3.0, 4.0}, {1.5707963267948966, 0.0}, re, im);
  ASSERT_EQ(re.size(), 2u);
  ASSERT_EQ(im.size(), 2u);
  EXPECT_NEAR(re[0], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(im[0], 2.0);
  EXPECT_DOUBLE_EQ(re[1], 3.0);
  EXPECT_DOUBLE_EQ(im[1], 0.0);
}

TEST(SpectrumOps, DecibelsAndReciprocalsOfTinyValues) {
  Values levels = {1.0, 10.0, 0.0, 1e-19, -5.0, 1e-18};
  ToDecibelsArray(levels);
  ExpectValues(levels, {0.0, 20.0, kNoValue, kNoValue, kNoValue, -360.0}, "decibels");
  EXPECT_TRUE(m7100::IsUndefined(levels[2]));

  Values reciprocal = {4.0, 0.0, 1e-20, -2.0, 1e-18};
  ReciprocalArray(reciprocal);
  ExpectValues(reciprocal, {0.25, 0.0, 0.0, 0.0, 1e18}, "reciprocal");
}

TEST(SpectrumOps, TimeAndSampleIndex) {
  EXPECT_EQ(m7100::MsToSampleIndex(2.5, 0.001, 10), 12);
  EXPECT_DOUBLE_EQ(m7100::SampleIndexToMs(12, 0.001, 10), 2.0);
  EXPECT_DOUBLE_EQ(m7100::SampleIndexToMs(7, 0.0005, 10), -1.5);
  // Truncated towards zero on both sides.
  EXPECT_EQ(m7100::MsToSampleIndex(-2.5, 0.001, 10), 8);
  EXPECT_EQ(m7100::MsToSampleIndex(0.9, 0.001, 0), 0);
  // A period of 0 has no index; one beyond the int range stops at its end.
  EXPECT_EQ(m7100::MsToSampleIndex(0.0, 0.0, 5), 5);
  EXPECT_EQ(m7100::MsToSampleIndex(1.0, 0.0, 5), INT_MAX);
  EXPECT_EQ(m7100::MsToSampleIndex(-1e300, 1e-6, 5), INT_MIN);
}

template <class Holder>
class ScratchArrays : public ::testing::Test {};

namespace {

// The two arrays of either holder as plain pointers.
std::pair<const void*, const void*> Arrays(DoubleArrayPair& h) { return {h.First(), h.Second()}; }
std::pair<const void*, const void*> Arrays(DoubleByteArrays& h) { return {h.Values(), h.Bytes()}; }

}  // namespace

using ScratchHolders = ::testing::Types<DoubleArrayPair, DoubleByteArrays>;
TYPED_TEST_SUITE(ScratchArrays, ScratchHolders);

TYPED_TEST(ScratchArrays, ReserveAllocatesBeforeItChangesAnything) {
  TypeParam holder;
  EXPECT_EQ(holder.Used(), 0u);
  EXPECT_EQ(holder.Capacity(), 0u);
  EXPECT_EQ(Arrays(holder).first, nullptr);

  ASSERT_TRUE(holder.Reserve(100));
  EXPECT_EQ(holder.Used(), 100u);
  EXPECT_EQ(holder.Capacity(), 100u);
  const auto arrays = Arrays(holder);
  EXPECT_NE(arrays.first, nullptr);
  EXPECT_NE(arrays.second, nullptr);

  // Room enough: the same arrays, a smaller used count.
  ASSERT_TRUE(holder.Reserve(40));
  EXPECT_EQ(holder.Used(), 40u);
  EXPECT_EQ(holder.Capacity(), 100u);
  EXPECT_EQ(Arrays(holder), arrays);

  // An impossible size fails and leaves the holder as it was.
  EXPECT_FALSE(holder.Reserve(std::size_t{1} << 29));
  EXPECT_FALSE(holder.Reserve(SIZE_MAX));
  EXPECT_EQ(holder.Used(), 40u);
  EXPECT_EQ(holder.Capacity(), 100u);
  EXPECT_EQ(Arrays(holder), arrays);

  ASSERT_TRUE(holder.Reserve(300));
  EXPECT_EQ(holder.Used(), 300u);
  EXPECT_EQ(holder.Capacity(), 300u);

  holder.Clear();
  EXPECT_EQ(holder.Used(), 0u);
  EXPECT_EQ(holder.Capacity(), 0u);
  ASSERT_TRUE(holder.Reserve(5));  // grows again after a clear
  EXPECT_EQ(holder.Capacity(), 5u);

  holder.Free();
  EXPECT_EQ(holder.Used(), 0u);
  EXPECT_EQ(holder.Capacity(), 0u);
  EXPECT_EQ(Arrays(holder).first, nullptr);
  EXPECT_EQ(Arrays(holder).second, nullptr);
}
