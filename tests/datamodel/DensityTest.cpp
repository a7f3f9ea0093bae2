/*
 * Covers counts of values on a logarithmic scale, their binary form, and the conversion between
 * settings and texts. Add sorts a value by sign into a map from band index to count, or into the
 * zero count. Write and Read carry these as a chunk of 32-bit words led by the chunk's length, and
 * Read fills in defaults where a shorter chunk ends. The expected bytes are built by hand, so the
 * layout is checked apart from the code that writes it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/Density.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SettingTexts.h"
#include "datamodel/units/Unit.h"

using namespace std::string_literals;

namespace {

// Low byte first, whatever the machine: 48 becomes 30 00 00 00.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// Negative numbers go out in two's complement: -3 becomes FD FF FF FF.
std::string I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }

struct MemStream {
  std::string block;
  m7100::StreamMem stream;
  // The stream works on the memory of block, so block must keep its size and place. An empty input
  // gets one zero byte so that there is memory to attach.
  explicit MemStream(std::string bytes) : block(std::move(bytes)) {
    if (block.empty()) block.push_back('\0');
    stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  }
};

DensityValues Filled() {
  DensityValues values;
  // Seven values in default bands: 1.0 goes to 0, 1.5 to 2, each 3.0 to 7 and 0.7 to -3; -3.0 goes
  // to band 7 of the negative map, and 0.0 to the zero count.
  for (double x : {1.0, 1.5, 3.0, -3.0, 0.7, 0.0, 3.0}) values.Add(x);
  return values;
}

}  // namespace

TEST(Density, LogStepOfTheBandScale) {
  // The step is log10(interval) divided by the bands: 0.30103 / 5 = 0.0602. An interval of 0 gives
  // the same result as 2.
  EXPECT_DOUBLE_EQ(DensityScale::GetLogStep(2, 5), 0.06020599913279627);
  EXPECT_DOUBLE_EQ(DensityScale::GetLogStep(0, 5), 0.06020599913279627);
  EXPECT_DOUBLE_EQ(DensityScale::GetLogStep(10, 10), 0.1);

  DensityParams params;
  params.interval = 10;
  params.bandsPerInterval = 10;
  // The scale refers to params instead of copying it, as the address check below shows, so params
  // must outlive it.
  const DensityScale scale(params);
  EXPECT_DOUBLE_EQ(scale.GetStep(), 0.1);
  EXPECT_DOUBLE_EQ(DensityScale::GetLogStep(params), 0.1);
  EXPECT_EQ(&scale.GetParams(), &params);
  EXPECT_EQ(scale.BandIndex(1.0), 0);
  // Indexes round down, not towards zero: log10(0.5) / 0.1 is -3.01 and gives -4. For 250 the
  // quotient is 23.98 and gives 23.
  EXPECT_EQ(scale.BandIndex(0.5), -4);
  EXPECT_EQ(scale.BandIndex(250.0), 23);
  EXPECT_DOUBLE_EQ(DensityScale::BoundaryValue(2.3), 199.52623149688787);

  // No crash and a defined answer where there is no logarithm or no usable step.
  EXPECT_EQ(DensityScale::BandIndex(0.0, 0.1), std::numeric_limits<int>::min());
  EXPECT_EQ(DensityScale::BandIndex(-1.0, 0.1), 0);
  EXPECT_EQ(DensityScale::BandIndex(2.0, DensityScale::GetLogStep(1, 5)), std::numeric_limits<int>::max());
}

TEST(Density, AddSortsValuesIntoBands) {
  const DensityValues values = Filled();
  EXPECT_EQ(values.zeroCount, 1u);
  EXPECT_EQ(values.positive, (std::map<std::int32_t, std::uint32_t>{{-3, 1}, {0, 1}, {2, 1}, {7, 2}}));
  EXPECT_EQ(values.negative, (std::map<std::int32_t, std::uint32_t>{{7, 1}}));
  EXPECT_EQ(values.GetTotal(), 7u);

  DensityValues tiny;
  // Magnitudes below 1e-32 count as zero whatever their sign; 1e-32 itself is already a positive
  // value.
  EXPECT_TRUE(tiny.Add(9e-33));
  EXPECT_TRUE(tiny.Add(-9e-33));
  EXPECT_TRUE(tiny.Add(1e-32));
  EXPECT_EQ(tiny.zeroCount, 2u);
  EXPECT_EQ(tiny.positive.size(), 1u);

  // Values that are not numbers are refused and leave the counts.
  DensityValues bad;
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), m7100::UndefinedValue()})
    EXPECT_FALSE(bad.Add(x)) << x;
  EXPECT_EQ(bad.GetTotal(), 0u);
}

TEST(Density, ClearEmptiesBothMapsAndCopiesKeepThem) {
  DensityValues values = Filled();
  const DensityValues copy = values;
  values.Clear();
  EXPECT_EQ(values.zeroCount, 0u);
  EXPECT_TRUE(values.positive.empty());
  EXPECT_TRUE(values.negative.empty());
  EXPECT_EQ(values.GetTotal(), 0u);
  EXPECT_EQ(copy.GetTotal(), 7u);
  EXPECT_EQ(copy.negative.size(), 1u);
}

TEST(Density, ChunkLayout) {
  DensityValues values;
  values.Add(3.0);
  values.Add(3.0);
  values.Add(0.7);
  values.Add(-3.0);
  values.Add(0.0);
  // Length, base, bands and zero count come first, then each map as a pair count followed by index
  // and count, positive before negative. Six fixed words and three pairs of 8 bytes make 24 + 24 =
  // 48, and the length includes its own word.
  const std::string expected = U32(48) + U32(2) + U32(5) + U32(1) + U32(2) + I32(-3) + U32(1) + I32(7) + U32(2) +
                               U32(1) + I32(7) + U32(1);
  EXPECT_EQ(values.ChunkSize(), 48u);
  // Filled with a pattern so that a byte Write leaves out would show up in the comparison.
  std::string block(48, '\x55');
  m7100::StreamMem stream;
  stream.Attach(block.data(), 48);
  EXPECT_TRUE(values.Write(stream));
  EXPECT_EQ(block, expected);

  MemStream in(expected);
  DensityValues back;
  ASSERT_TRUE(back.Read(in.stream));
  EXPECT_EQ(back.positive, values.positive);
  EXPECT_EQ(back.negative, values.negative);
  EXPECT_EQ(back.zeroCount, 1u);
  EXPECT_EQ(in.stream.Tell(), 48);

  // No room: the stream's code tells why.
  std::string small(30, '\0');
  m7100::StreamMem tight;
  tight.Attach(small.data(), 30);
  EXPECT_FALSE(values.Write(tight));
  EXPECT_EQ(tight.GetError(), m7100::Eof);
}

TEST(Density, ReadsShortAndDamagedChunks) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int error;
    std::uint32_t base, bands, zero;
    std::size_t positive, negative;
  };
  // The length decides what is read. In the first case 12 covers base and bands, the rest keeps
  // its defaults and the word 99 stays unread. In the longer chunk the unknown last word is
  // skipped. The false count asks for two pairs, 16 bytes, where only 12 of the 32 remain after
  // the count.
  const Case cases[] = {
      {"length, base and bands only", U32(12) + U32(10) + U32(3) + U32(99), true, 0, 10, 3, 0, 0, 0},
      {"length word only", U32(4), true, 0, 2, 5, 0, 0, 0},
      {"maps stored with count 0", U32(24) + U32(2) + U32(5) + U32(4) + U32(0) + U32(0), true, 0, 2, 5, 4, 0, 0},
      {"negative map missing", U32(28) + U32(2) + U32(5) + U32(0) + U32(1) + I32(-1) + U32(6), true, 0, 2, 5, 0, 1,
       0},
      {"a newer, longer chunk", U32(28) + U32(2) + U32(5) + U32(0) + U32(0) + U32(0) + U32(0xABCD), true, 0, 2, 5, 0,
       0, 0},
      {"count claims more pairs than the chunk holds", U32(32) + U32(2) + U32(5) + U32(0) + U32(2) + I32(1) + U32(1),
       false, m7100::StructSizeError, 2, 5, 0, 0, 0},
      {"huge count", U32(24) + U32(2) + U32(5) + U32(0) + U32(0xFFFFFFFF) + U32(0), false, m7100::StructSizeError, 2,
       5, 0, 0, 0},
      {"data end inside the fields", U32(24) + U32(2) + "\x05"s, false, m7100::StructSizeError, 2, 5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    MemStream in(c.bytes);
    DensityValues values = Filled();  // reading starts from the defaults
    // Old contents and a base other than the default show that Read resets everything first, even
    // when it fails.
    values.intervalBase = 7;
    EXPECT_EQ(values.Read(in.stream), c.ok) << c.what;
    EXPECT_EQ(in.stream.GetError(), c.error) << c.what;
    EXPECT_EQ(values.intervalBase, c.base) << c.what;
    EXPECT_EQ(values.bandsPerInterval, c.bands) << c.what;
    EXPECT_EQ(values.zeroCount, c.zero) << c.what;
    EXPECT_EQ(values.positive.size(), c.positive) << c.what;
    EXPECT_EQ(values.negative.size(), c.negative) << c.what;
    if (c.ok) {
      // The lengths here are below 128, so the first byte alone holds the whole value. The stream
      // must stand at the end of the chunk, ready for what follows.
      EXPECT_EQ(in.stream.Tell(), static_cast<std::int64_t>(c.bytes[0])) << c.what;
    }
  }
}

TEST(SettingTexts, ValuesToTexts) {
  EXPECT_STREQ(IntToSettingText(-42).GetString(), L"-42");
  EXPECT_STREQ(IntToSettingText(4000000000LL).GetString(), L"4000000000");
  EXPECT_STREQ(FloatToSettingText(1.5f).GetString(), L"1.5");
  EXPECT_STREQ(FloatToSettingText(0.000012f).GetString(), L"1.2e-05");
  // Six significant digits are kept, so 1234567 loses its last one and turns to exponent form.
  EXPECT_STREQ(FloatToSettingText(1234567.0f).GetString(), L"1.23457e+06");
  EXPECT_STREQ(UnitToSettingText(m7100::Unit(2, 6)).GetString(), L"\u00B5m");
  EXPECT_EQ(SettingTextToUtf8(L"\u00B5m/s"), "\xC2\xB5m/s");
  // Half of a surrogate pair has no UTF-8 form; the whole text is replaced, not just the bad
  // character.
  EXPECT_EQ(SettingTextToUtf8(L"a\xD800"), "???");
  EXPECT_EQ(SettingTextToUtf8(nullptr), "");
}

TEST(SettingTexts, TextsToValues) {
  struct IntCase {
    const wchar_t* text;
    bool ok;
    int value;
  };
  const IntCase ints[] = {
      {L"42", true, 42},      {L"  -7 ", true, -7},   {L"+5", true, 5},          {L"", false, 99},
      {L"4x", false, 99},     {L"1.5", false, 99},    {L"99999999999", false, 99}, {L"+-3", false, 99},
      {nullptr, false, 99},   {L"\u0661", false, 99},
  };
  for (const auto& c : ints) {
    // Preset to 99, so the table also shows that a refused text leaves the variable untouched.
    // Refused are trailing characters, numbers beyond int, and digits outside ASCII.
    int value = 99;
    EXPECT_EQ(SettingTextToInt(c.text, value), c.ok) << (c.text ? c.text : L"null");
    EXPECT_EQ(value, c.value);
  }
  struct FloatCase {
    const wchar_t* text;
    bool ok;
    float value;
  };
  // A decimal comma is refused instead of being read as 0, and 1e99 lies beyond the range of
  // float.
  const FloatCase floats[] = {
      {L"1.5", true, 1.5f}, {L" -2e3", true, -2000.0f}, {L"0,5", false, 9.0f}, {L"abc", false, 9.0f},
      {L"nan", false, 9.0f}, {L"1e99", false, 9.0f},
  };
  for (const auto& c : floats) {
    float value = 9.0f;
    EXPECT_EQ(SettingTextToFloat(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(SettingTexts, IndexOfFirstGreater) {
  const std::vector<float> list{0.5f, 1.0f, 2.0f, 4.0f};
  EXPECT_EQ(IndexOfFirstGreater(list, 0.0f), 0u);
  // Strictly greater: 1.0 skips its equal and finds 2.0 at index 2. If nothing is greater, the
  // result is the list's size, so check it before using it as an index.
  EXPECT_EQ(IndexOfFirstGreater(list, 1.0f), 2u);
  EXPECT_EQ(IndexOfFirstGreater(list, 3.9f), 3u);
  EXPECT_EQ(IndexOfFirstGreater(list, 4.0f), 4u);
  EXPECT_EQ(IndexOfFirstGreater({}, 1.0f), 0u);
}
