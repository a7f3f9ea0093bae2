#include <gtest/gtest.h>

#include "datamodel/records/TrendView.h"

namespace {

struct Window {
  int first;
  int last;
  int cursor;
};

void ExpectWindow(const TrendView& view, const Window& expected) {
  EXPECT_EQ(view.GetFirstShown(), expected.first);
  EXPECT_EQ(view.GetLastShown(), expected.last);
  EXPECT_EQ(view.GetCursor(), expected.cursor);
}

// A view of count records on the axis (step, start) showing [first, last].
TrendView MakeView(int count, double step, double start, int first, int last, int cursor) {
  TrendView view;
  view.Reset(count, step, start);
  view.SetShown(first, last);
  view.SetCursor(cursor);
  return view;
}

}  // namespace

TEST(TrendView, FreshViewHoldsTheConstructionState) {
  TrendView view;
  EXPECT_EQ(view.GetWidth(), -1);
  EXPECT_EQ(view.GetFirstShown(), 0);
  EXPECT_EQ(view.GetLastShown(), 0);
  EXPECT_EQ(view.GetLastAvailable(), 0);
  EXPECT_EQ(view.GetRecordCount(), 0);
  EXPECT_EQ(view.GetAxisStep(), 0.0);
}

TEST(TrendView, ResetShowsAllRecordsAndMovesCursorAndWidthOntoTheNewAxis) {
  TrendView view = MakeView(10, 2.0, 100.0, 0, 9, 4);  // cursor at time 108
  view.SetWidth(5);
  view.Reset(20, 1.0, 100.0);
  EXPECT_EQ(view.GetRecordCount(), 20);
  EXPECT_EQ(view.GetFirstAvailable(), 0);
  EXPECT_EQ(view.GetLastAvailable(), 19);
  ExpectWindow(view, {0, 19, 8});
  EXPECT_EQ(view.GetWidth(), 10);
  EXPECT_EQ(view.GetAxisStep(), 1.0);
  EXPECT_EQ(view.GetAxisStart(), 100.0);

  // Index 3 at step 1 is index 1.5 at step 2: rounded half up.
  TrendView half = MakeView(10, 1.0, 0.0, 0, 9, 3);
  half.Reset(10, 2.0, 0.0);
  EXPECT_EQ(half.GetCursor(), 2);
}

TEST(TrendView, ResetWithAnUnchangedAxisKeepsTheCursorInsideTheRecords) {
  TrendView view = MakeView(10, 1.0, 0.0, 0, 9, 9);
  view.Reset(5, 1.0, 0.0);
  ExpectWindow(view, {0, 4, 4});
  view.Reset(0, 1.0, 0.0);
  EXPECT_EQ(view.GetLastAvailable(), -1);
  EXPECT_EQ(view.GetCursor(), 0);
}

TEST(TrendView, UpdateKeepsAPartialWindowAndFollowsAFullOne) {
  // Ended on the last record before the update: stays where it was.
  TrendView partial = MakeView(10, 1.0, 0.0, 5, 9, 7);
  partial.Update(20, 1.0, 0.0);
  ExpectWindow(partial, {5, 9, 7});
  EXPECT_EQ(partial.GetLastAvailable(), 19);

  TrendView full = MakeView(10, 1.0, 0.0, 0, 9, 7);
  full.Update(20, 1.0, 0.0);
  ExpectWindow(full, {0, 19, 7});
}

TEST(TrendView, UpdateMovesThePartialWindowOntoANewAxis) {
  // Window 2..5 at step 1 becomes 4..10 at step 0.5 (last rounded up), then is pulled
  // back to end on the last record keeping its span of 6.
  TrendView view = MakeView(10, 1.0, 0.0, 2, 5, 3);
  view.SetWidth(7);
  view.Update(10, 0.5, 0.0);
  ExpectWindow(view, {3, 9, 6});
  EXPECT_EQ(view.GetWidth(), 14);

  // A one-record window whose ends map onto the same index is widened to two records.
  TrendView single = MakeView(10, 1.0, 0.0, 3, 3, 3);
  single.Update(10, 1.0, 3.0);
  ExpectWindow(single, {0, 1, 0});
}

TEST(TrendView, SetTimeRangeAndClampCases) {
  struct Case {
    const char* name;
    double t0, t1;
    int first, last;
  };
  const Case cases[] = {
      {"inside", 12.0, 20.0, 4, 20},
      {"wider than the records", 5.0, 70.0, 0, 99},
      {"ends after the last", 40.0, 70.0, 39, 99},
      {"starts before the first", 7.0, 20.0, 0, 26},
      {"longer than the records and late", 30.0, 130.0, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrendView view = MakeView(100, 0.5, 10.0, 0, 99, 50);
    view.SetTimeRange(c.t0, c.t1);
    EXPECT_EQ(view.GetFirstShown(), c.first);
    EXPECT_EQ(view.GetLastShown(), c.last);
  }
}

TEST(TrendView, ClampLimitsTheCursorToTheAvailableRecords) {
  TrendView view = MakeView(10, 1.0, 0.0, 2, 6, 12);
  view.Clamp();
  ExpectWindow(view, {2, 6, 9});
  view.SetCursor(-3);
  view.Clamp();
  EXPECT_EQ(view.GetCursor(), 0);
}

TEST(TrendView, FollowCursorScrollsHalfAWindowPastTheCursor) {
  struct Case {
    const char* name;
    int cursor;
    Window expected;
  };
  const Case cases[] = {
      {"inside: nothing moves", 15, {10, 20, 15}},
      {"before the window", 5, {0, 10, 5}},
      {"after the window", 50, {45, 55, 50}},
      {"near the end", 98, {89, 99, 98}},
      {"beyond the records", 150, {89, 99, 99}},
      {"before the records", -20, {0, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrendView view = MakeView(100, 1.0, 0.0, 10, 20, c.cursor);
    view.FollowCursor();
    ExpectWindow(view, c.expected);
  }
}

TEST(TrendView, SpanToCountRoundsAndSurvivesAZeroStep) {
  TrendView view = MakeView(10, 0.5, 0.0, 0, 9, 0);
  EXPECT_EQ(view.SpanToCount(1.2), 2);
  EXPECT_EQ(view.SpanToCount(1.3), 3);
  EXPECT_EQ(view.SpanToCount(0.0), 0);
  TrendView flat = MakeView(10, 0.0, 0.0, 0, 9, 0);
  EXPECT_EQ(flat.SpanToCount(5.0), 0);
}

TEST(TrendView, AZeroOrBrokenStepNeverDividesTheIndexes) {
  TrendView view = MakeView(10, 1.0, 0.0, 2, 6, 4);
  view.SetWidth(3);
  view.Reset(10, 0.0, 0.0);  // the cursor and the width cannot be mapped: kept
  ExpectWindow(view, {0, 9, 4});
  EXPECT_EQ(view.GetWidth(), 3);
  view.SetShown(2, 6);
  view.SetTimeRange(1.0, 5.0);
  ExpectWindow(view, {2, 6, 4});
  view.Update(12, 0.0, 5.0);
  ExpectWindow(view, {2, 6, 4});
  EXPECT_EQ(view.GetLastAvailable(), 11);

  // A huge step ratio is held inside the index range instead of overflowing.
  TrendView huge = MakeView(10, 1e300, 0.0, 2, 6, 4);
  huge.SetWidth(100);
  huge.Update(10, 1e-300, 0.0);
  EXPECT_LE(huge.GetLastShown(), 9);
  EXPECT_GE(huge.GetFirstShown(), 0);
  EXPECT_LE(huge.GetCursor(), 9);
}

TEST(TrendView, AlignToCopiesTheOtherSpanWhenBothCoverTheSameTimes) {
  TrendView other = MakeView(20, 0.5, 0.0, 4, 10, 8);
  other.SetWidth(6);
  TrendView view = MakeView(10, 1.0, 0.0, 0, 9, 0);
  view.AlignTo(other);
  ExpectWindow(view, {2, 5, 4});
  EXPECT_EQ(view.GetWidth(), 3);

  // Records of another time range: only width and cursor follow.
  TrendView late = MakeView(10, 1.0, 50.0, 0, 9, 0);
  late.SetShown(1, 3);
  late.AlignTo(other);
  ExpectWindow(late, {1, 3, 0});
  EXPECT_EQ(late.GetWidth(), 3);

  TrendView flat = MakeView(10, 0.0, 0.0, 1, 3, 2);
  flat.AlignTo(other);
  ExpectWindow(flat, {1, 3, 2});
}
