#include <gtest/gtest.h>

#include "core/text/TimeSpanMs.h"

namespace {

TEST(TimeSpanMs, ConstructedFromPartsAndShownWithoutMilliseconds) {
  const TimeSpanMs span(1, 2, 3, 4);
  EXPECT_EQ(span.Value(), 3723004u);
  EXPECT_EQ(span.Seconds(), 3723u);
  EXPECT_EQ(span.Format(false, false), L"01:02:03");
  EXPECT_EQ(TimeSpanMs(0, 0, 1, 999).Format(true, false), L"00:01");
  // Out of range: held at the ends instead of wrapping.
  EXPECT_EQ(TimeSpanMs(2000, 0, 0, 0).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(TimeSpanMs(0, 0, -5, 0).Value(), 0u);
  EXPECT_EQ(TimeSpanMs(1, -30, 0, 0).Value(), 1800000u);
}

struct FormatCase {
  DWORD ms;
  bool minutesSeconds;
  bool hoursMinutes;
  const wchar_t* text;
};

TEST(TimeSpanMs, FormatModes) {
  const FormatCase cases[] = {
      {3720000, false, true, L"01:02"},        // hours-minutes when the seconds are 0
      {123000, false, true, L"00:02:03"},      // ... but not with seconds
      {123000, true, false, L"02:03"},         // minutes-seconds without hours
      {3723000, true, false, L"01:02:03"},     // ... but not with hours
      {3720000, true, true, L"01:02"},         // hours-minutes is tried first
      {120000, true, true, L"00:02"},          // no hours and no seconds: both modes agree
      {0, false, false, L"00:00:00"},
      {0xFFFFFFFFu, false, false, L"1193:02:47"},
  };
  for (const auto& c : cases) {
    const TimeSpanMs span(0, 0, static_cast<int>(c.ms / 1000), static_cast<int>(c.ms % 1000));
    ASSERT_EQ(span.Value(), c.ms);
    EXPECT_EQ(span.Format(c.minutesSeconds, c.hoursMinutes), c.text) << c.ms;
  }
}

struct ParseCase {
  const wchar_t* text;
  DWORD ms;
};

TEST(TimeSpanMs, ParseHoursMinutesSeconds) {
  const ParseCase cases[] = {
      {L"2:05", 7500000},
      {L"0:0:59.9995", 60000},  // the seconds part rounds up to 60 000 ms
      {L"1:30", 5400000},
      {L"0:1:30", 90000},
      {L"0.5", 1800000},
      {L"::2.5", 2500},
      {L"", 0},
      {L"abc:1", 60000},      // an unreadable part counts 0
      {L"1:2:3:4", 3723000},  // a fourth part is ignored
      {L" 1: 30x", 5400000},  // each part read as far as it is a number
      {L"0:0:0.0004", 0},
      {L"0:0:0.0005", 1},     // half away from zero
      {L"1:-30", 1800000},    // a negative part is fine while the total is not
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSpanMs::Parse(c.text), c.ms) << c.text;
}

// The count is unsigned 32-bit: a text beyond it must neither wrap to a small
// span nor turn a negative total into a huge one.
TEST(TimeSpanMs, ParseHoldsTotalsWithinTheRange) {
  const ParseCase cases[] = {
      {L"2000:00", 0xFFFFFFFFu},          // 7 200 000 000 ms
      {L"1193:02:47.295", 0xFFFFFFFFu},   // exactly the largest value
      {L"1193:02:47.294", 0xFFFFFFFEu},
      {L"1193:02:47.296", 0xFFFFFFFFu},   // one past it
      {L"1e300", 0xFFFFFFFFu},
      {L"-1:30", 0},
      {L"-0.001", 0},
      {L"0:0:-1", 0},
      {L"-1e300", 0},
      {L"nan", 0},
      {L"inf:-inf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSpanMs::Parse(c.text), c.ms) << c.text;
}

TEST(TimeSpanMs, TextConstructorAndAssignment) {
  TimeSpanMs span(CString(L"1:30"));
  EXPECT_EQ(span.Value(), 5400000u);
  const DWORD assigned = (span = CString(L"0:1"));
  EXPECT_EQ(assigned, 60000u);
  EXPECT_EQ(span.Value(), 60000u);
  span = CString(L"5000");
  EXPECT_EQ(span.Value(), 0xFFFFFFFFu);
}

}  // namespace
