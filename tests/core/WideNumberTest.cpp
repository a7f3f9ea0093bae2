// Reading typed numbers: the leading number, failures raised, the decimal point kept whatever
// the process locale says.

#include <gtest/gtest.h>

#include <ios>
#include <locale>

#include "core/text/WideNumber.h"

namespace {

TEST(WideNumber, ReadsTheLeadingNumberAndRaisesOnNone) {
  struct Case {
    const wchar_t* text;
    double want;
  };
  const Case good[] = {
      {L"12.5", 12.5}, {L"  -3", -3.0}, {L"1e3", 1000.0}, {L"4.25 mm", 4.25}, {L"7,5", 7.0}, {L"+.5", 0.5},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(testing::Message() << CString(c.text).GetLength());
    EXPECT_DOUBLE_EQ(ParseWideNumber(c.text), c.want);
  }
  for (const wchar_t* bad : {L"", L"   ", L"abc", L"-", L".", L"1e999", L"-1e999", L"nan", L"inf"}) {
    EXPECT_THROW(ParseWideNumber(bad), std::ios_base::failure);
  }
}

// A process locale whose numbers use a decimal comma.
struct CommaPoint : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
};

TEST(WideNumber, DecimalPointWhateverTheProcessLocale) {
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const double point = ParseWideNumber(L"2.75");
  const double comma = ParseWideNumber(L"2,75");
  std::locale::global(before);
  EXPECT_DOUBLE_EQ(point, 2.75);
  EXPECT_DOUBLE_EQ(comma, 2.0);
}

}  // namespace
