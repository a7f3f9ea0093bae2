// Checkers of typed values: limits, lists of checkers, comparators against other rows in
// the own row's unit, and the number-text functions.

#include <cmath>
#include <ios>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/TextNumbers.h"
#include "calculator/ValueChecker.h"
#include "calculator/ValueEntryComparator.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Values are put to a checker through Outcome, which turns acceptance or refusal into one string.
// Limits are either fixed in the checker or read from other rows; in the second case the row's
// text is parsed, converted to the unit of the checked row and used as the limit. The units here
// are chosen so that some pairs convert, one does not, and one row has none.
constexpr m7100::Unit kNoUnit{0, 4};
constexpr m7100::Unit kMillimetre{2, 5};
constexpr m7100::Unit kInch{3, 4};
constexpr m7100::Unit kHertz{13, 4};

// A row whose text can change between checks. Comparators receive its address and see the new text
// at the next check, so a row has to outlive the comparators built on it.
class TestRow : public smart::ComparedRow {
 public:
  TestRow(const wchar_t* name, const wchar_t* text, m7100::Unit unit) : name_(name), text_(text), unit_(unit) {}
  CString GetRowName() const override { return name_; }
  CString GetRowValueText() const override { return text_; }
  m7100::Unit GetRowUnit() const override { return unit_; }
  void SetText(const wchar_t* text) { text_ = text; }

 private:
  CString name_;
  CString text_;
  m7100::Unit unit_;
};

class ValueCheckerTest : public ::testing::Test {
 protected:
  // The expected strings contain texts from the global catalogue, which must be filled before a
  // checker refuses anything.
  void SetUp() override { g_TextsMessages.BindTexts(); }
};

// The message of the refusal, or "accepted".
template <class T>
std::wstring Outcome(ValueChecker<T>& checker, T value) {
  // Other exception types pass through and fail the test, so they cannot be mistaken for a
  // refusal.
  try {
    checker.check(value);
    return L"accepted";
  } catch (const ValueCheckerException& e) {
    return e.GetMessage().GetString();
  }
}

TEST_F(ValueCheckerTest, LimitCheckers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The second argument is the name of the limit. When it is empty the message prints the number
  // instead, as "0" here; belowPitch shows its name and not 40.
  ValueCheckerLowLimitExcl<double> aboveZero(0.0, L"");
  ValueCheckerLowLimitExcl<double> aboveHalf(0.5, L"");
  ValueCheckerLowLimitExcl<double> aboveSmall(0.000012345, L"");
  ValueCheckerLowLimitExcl<int> aboveZeroInt(0, L"");
  ValueCheckerLowLimitExcl<int> aboveMinus(-12, L"");
  ValueCheckerHighLimitExcl<double> belowPitch(40.0, L"Pitch diameter");
  ValueCheckerHighLimitExcl<double> belowBig(1234567.0, L"");
  struct Row {
    ValueChecker<double>* checker;
    double value;
    std::wstring outcome;
  };
  // The limits are exclusive, so the limit itself is refused. NaN is refused from both sides
  // although every comparison with it is false: a checker has to ask whether the value is inside,
  // since a test for being outside would let NaN pass. Small limits print with three significant
  // digits and an exponent divisible by three, 0.000012345 as 12.3e-06, while 1234567 is written
  // in full.
  const std::vector<Row> rows = {
      {&aboveZero, 0.0, L"must be greater than 0"},
      {&aboveZero, -1.0, L"must be greater than 0"},
      {&aboveZero, nan, L"must be greater than 0"},
      {&aboveZero, 1e-300, L"accepted"},
      {&aboveHalf, 0.5, L"must be greater than 0.5"},
      {&aboveHalf, 0.51, L"accepted"},
      {&aboveSmall, 0.0, L"must be greater than 12.3e-06"},
      {&belowPitch, 40.0, L"must be less than Pitch diameter"},
      {&belowPitch, 1e9, L"must be less than Pitch diameter"},
      {&belowPitch, nan, L"must be less than Pitch diameter"},
      {&belowPitch, 39.9, L"accepted"},
      {&belowBig, 2e6, L"must be less than 1234567"},
  };
  for (const Row& row : rows) EXPECT_EQ(Outcome(*row.checker, row.value), row.outcome) << row.value;

  EXPECT_EQ(Outcome<int>(aboveZeroInt, 0), L"must be greater than 0");
  EXPECT_EQ(Outcome<int>(aboveZeroInt, -5), L"must be greater than 0");
  EXPECT_EQ(Outcome<int>(aboveZeroInt, 1), L"accepted");
  EXPECT_EQ(Outcome<int>(aboveMinus, -12), L"must be greater than -12");
}

TEST_F(ValueCheckerTest, MessagesComeFromTheCatalogueAtRefusal) {
  ValueCheckerLowLimitExcl<double> aboveZero(0.0, L"");
  ValueCheckerHighLimitExcl<double> belowOne(1.0, L"");
  // The catalogue is shared, so its texts are kept and put back before the results are compared.
  // The checkers exist before the change, so the new words can appear only if a message is built
  // at the moment of refusal.
  const CString greater = g_TextsMessages.MustBeGreaterThan;
  const CString less = g_TextsMessages.MustBeLessThan;
  g_TextsMessages.MustBeGreaterThan = L"musí být větší než";
  g_TextsMessages.MustBeLessThan = L"musí být menší než";
  const std::wstring refusedLow = Outcome(aboveZero, -1.0);
  const std::wstring refusedHigh = Outcome(belowOne, 2.0);
  g_TextsMessages.MustBeGreaterThan = greater;
  g_TextsMessages.MustBeLessThan = less;
  EXPECT_EQ(refusedLow, L"musí být větší než 0");
  EXPECT_EQ(refusedHigh, L"musí být menší než 1");
}

TEST_F(ValueCheckerTest, CompoundRunsItsCheckersInOrder) {
  ValueCheckerCompound<double> empty;
  // Without checkers nothing is examined, so even NaN gets through.
  EXPECT_EQ(Outcome(empty, std::numeric_limits<double>::quiet_NaN()), L"accepted");
  EXPECT_EQ(Outcome(empty, -1e300), L"accepted");

  ValueCheckerCompound<double> both;
  // The two limits contradict each other, so no value satisfies both and the message shows which
  // checker spoke. 7 fails both and gets the first one's text; 12 passes the first and fails the
  // second.
  both.Append(new ValueCheckerLowLimitExcl<double>(10.0, L""));
  both.Append(new ValueCheckerHighLimitExcl<double>(5.0, L""));
  // A null checker must be skipped: the checks below run over a list to which it was appended.
  both.Append(nullptr);
  EXPECT_EQ(Outcome(both, 7.0), L"must be greater than 10");  // both refuse: the first speaks
  EXPECT_EQ(Outcome(both, 12.0), L"must be less than 5");
  ValueCheckerCompound<int> ints;
  ints.Append(new ValueCheckerLowLimitExcl<int>(2, L"two"));
  EXPECT_EQ(Outcome<int>(ints, 2), L"must be greater than two");
  EXPECT_EQ(Outcome<int>(ints, 3), L"accepted");
}

TEST_F(ValueCheckerTest, ComparatorComparesInTheOwnRowsUnit) {
  TestRow ball(L"Ball diameter", L"", kInch);
  TestRow pitch(L"Pitch diameter", L"25.4", kMillimetre);
  // The limit 0 is a placeholder that the comparator replaces with the converted value of the
  // other row. Were it used as it stands, 0.99 would be refused as not less than 0.
  smart::ValueEntryComparator<double> comparator(&ball, &pitch, new ValueCheckerHighLimitExcl<double>(0, L"Pitch diameter"));
  // 25.4 mm is one inch.
  EXPECT_EQ(Outcome(comparator, 0.99), L"accepted");
  EXPECT_EQ(Outcome(comparator, 1.01), L"must be less than Pitch diameter");
  EXPECT_EQ(Outcome(comparator, 2.0), L"must be less than Pitch diameter");

  // Without a readable number there is no limit, so even 1e9 is accepted. The same comparator is
  // used throughout, so the limit of 1 from the earlier checks must not linger.
  const std::vector<const wchar_t*> missing = {L"", L"abc", L"   "};
  for (const wchar_t* text : missing) {
    pitch.SetText(text);
    EXPECT_EQ(Outcome(comparator, 1e9), L"accepted") << text;
  }

  // Units that do not convert count as missing; a row without unit takes the number as it is.
  TestRow frequency(L"Frequency", L"5", kHertz);
  smart::ValueEntryComparator<double> unrelated(&ball, &frequency, new ValueCheckerHighLimitExcl<double>(0, L"F"));
  // If the 5 were taken without conversion, 1e9 would be refused.
  EXPECT_EQ(Outcome(unrelated, 1e9), L"accepted");
  TestRow plain(L"Count", L"", kNoUnit);
  TestRow other(L"Teeth", L"12", kMillimetre);
  smart::ValueEntryComparator<double> unitless(&plain, &other, new ValueCheckerLowLimitExcl<double>(0, L"Teeth"));
  // The checked row has no unit, so 12 mm counts as plain 12. Equal is refused and 12.5 is
  // accepted.
  EXPECT_EQ(Outcome(unitless, 12.0), L"must be greater than Teeth");
  EXPECT_EQ(Outcome(unitless, 12.5), L"accepted");
}

TEST_F(ValueCheckerTest, SumAndDifferenceComparators) {
  TestRow own(L"Belt length", L"", kMillimetre);
  TestRow a(L"A", L"", kMillimetre);
  TestRow b(L"B", L"", kMillimetre);
  smart::ValueEntryComparatorAdd<double> sum(&own, &a, &b, new ValueCheckerLowLimitExcl<double>(0, L""));
  smart::ValueEntryComparatorSub<double> difference(&own, &a, &b, new ValueCheckerLowLimitExcl<double>(0, L""));
  // The limits have no name here, so the message is built from the names of the two rows, with
  // quotes around the whole term.
  const std::wstring sumRefusal = L"must be greater than \"A + B\"";
  const std::wstring differenceRefusal = L"must be greater than \"A - B\"";
  struct Row {
    const wchar_t* a;
    const wchar_t* b;
    double value;
    std::wstring sumOutcome;
    std::wstring differenceOutcome;
  };
  // Missing operands are treated differently by the two comparators. A sum takes a missing row as
  // 0, so an empty A and B = 50 still give the limit 50. A difference without A has no limit at
  // all and accepts even -1e9, while without B it keeps A, here 100. When both are empty, neither
  // comparator refuses.
  const std::vector<Row> rows = {
      {L"100", L"50", 150.0, sumRefusal, L"accepted"},
      {L"100", L"50", 151.0, L"accepted", L"accepted"},
      {L"100", L"50", 50.0, sumRefusal, differenceRefusal},
      {L"", L"50", 50.0, sumRefusal, L"accepted"},
      {L"", L"50", 51.0, L"accepted", L"accepted"},
      {L"", L"50", -1e9, sumRefusal, L"accepted"},
      {L"100", L"", 100.0, sumRefusal, differenceRefusal},
      {L"100", L"", 101.0, L"accepted", L"accepted"},
      {L"", L"", -1e9, L"accepted", L"accepted"},
  };
  for (const Row& row : rows) {
    a.SetText(row.a);
    b.SetText(row.b);
    EXPECT_EQ(Outcome(sum, row.value), row.sumOutcome) << "sum " << row.value;
    EXPECT_EQ(Outcome(difference, row.value), row.differenceOutcome) << "difference " << row.value;
  }
  // The rows are read in the own unit: 1 inch and 1 inch against a length in millimetres.
  TestRow inchA(L"A", L"1", kInch);
  TestRow inchB(L"B", L"1", kInch);
  smart::ValueEntryComparatorAdd<double> mixed(&own, &inchA, &inchB, new ValueCheckerLowLimitExcl<double>(0, L""));
  // Each inch becomes 25.4 mm, so the limit is 50.8. The limit is exclusive, so exactly 50.8 is
  // refused and 50.81 passes.
  EXPECT_EQ(Outcome(mixed, 50.8), sumRefusal);
  EXPECT_EQ(Outcome(mixed, 50.81), L"accepted");
}

TEST_F(ValueCheckerTest, NumberTexts) {
  // Leading blanks are skipped and reading stops at the first character that does not belong to
  // the number. That is why the unit is ignored here and "1,5" gives 1: the comma is not a decimal
  // point.
  EXPECT_EQ(TextToDouble(L"  2.5e3 mm"), 2500.0);
  EXPECT_EQ(TextToDouble(L"1,5"), 1.0);
  EXPECT_EQ(TextToDouble(L"-0.125"), -0.125);
  // The dot ends an integer, so 7.9 becomes 7 and is not rounded.
  EXPECT_EQ(TextToInt(L"7.9"), 7);
  EXPECT_EQ(TextToInt(L"12abc"), 12);
  EXPECT_EQ(TextToInt(L"\t-42"), -42);
  // Besides texts without a number, a value beyond the range of double is refused and does not
  // turn into infinity.
  for (const wchar_t* bad : {L"", L"abc", L"   ", L"-", L"1e999"})
    EXPECT_THROW(TextToDouble(bad), std::ios_base::failure) << bad;
  for (const wchar_t* bad : {L"", L"abc", L"x1", L"99999999999"})
    EXPECT_THROW(TextToInt(bad), std::ios_base::failure) << bad;
  EXPECT_EQ(IntToText(-1234567), CString(L"-1234567"));
  EXPECT_EQ(IntToText(0), CString(L"0"));
  // The smallest int has no positive counterpart, so a conversion that negates it before writing
  // digits would overflow.
  EXPECT_EQ(TextToInt(IntToText(std::numeric_limits<int>::min())), std::numeric_limits<int>::min());
}

TEST_F(ValueCheckerTest, DigitsCountedUpToTheFirstOtherCharacter) {
  // A sign and the decimal point are passed over without being counted, while leading zeros do
  // count: "+0.0025" has five digits. An exponent letter or a blank ends the count, so "1e5" gives
  // 1 and "12 34" gives 2.
  const std::pair<const wchar_t*, int> cases[] = {{L"1480", 4}, {L"50", 2},   {L"-12.5", 3}, {L"+0.0025", 5},
                                                   {L"1e5", 1},  {L"", 0},    {L"abc", 0},   {L"12 34", 2}};
  for (const auto& [text, digits] : cases) EXPECT_EQ(ParseNumberText(text), digits) << pm::WideToUtf8(text);
}

}  // namespace
