/*
 * Checks how grid lines are computed from a length, margins and a count, weights or a range, and
 * how a layout turns line numbers into the edges of a cell. One GridLines holds the column lines
 * and another the row lines; a cell reaches from its first line to its end line, so n cells need n
 * + 1 lines. Lookups record the request in the layout's own fields before they read the lines,
 * which is why a failed one still leaves its trace.
 */
#include "core/values/GridLayout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(GridLinesTest, EvenLinesRunFromStartMarginToLengthLessEndMargin) {
  struct Case {
    unsigned count;
  };
  for (const Case c : {Case{38}, Case{19}, Case{1}}) {
    const GridLines lines = GridLines::MakeEven(100.0f, 1.0f, 5.0f, c.count);
    ASSERT_EQ(lines.positions.size(), c.count + 1) << c.count;
    const float step = 94.0f / static_cast<float>(c.count);
    for (unsigned i = 0; i <= c.count; ++i)
      EXPECT_FLOAT_EQ(lines.positions[i], static_cast<float>(i) * step + 1.0f) << c.count << " line " << i;
    EXPECT_FLOAT_EQ(lines.positions.front(), 1.0f);
    // Compared loosely because the last line carries the rounding of the step, multiplied by the
    // count.
    EXPECT_NEAR(lines.positions.back(), 95.0f, 1e-4f);
  }
}

TEST(GridLinesTest, WeightedLinesShareTheLengthByWeight) {
  std::vector<float> weights{3.0f};
  for (int i = 0; i < 8; ++i) {
    weights.push_back(0.1f);
    weights.push_back(1.0f);
  }
  // The 17 weights add up to 3 + 8 * 1.1 = 11.8 and share 98 units. The first cell gets about
  // 24.9, a gap of weight 0.1 about 0.83 and a cell of weight 1 about 8.3.
  const GridLines lines = GridLines::MakeWeighted(100.0f, 1.0f, 1.0f, weights);
  ASSERT_EQ(lines.positions.size(), 18u);
  EXPECT_FLOAT_EQ(lines.positions.front(), 1.0f);
  EXPECT_NEAR(lines.positions[1] - lines.positions[0], 98.0 * 3.0 / 11.8, 1e-4);
  EXPECT_NEAR(lines.positions[2] - lines.positions[1], 98.0 * 0.1 / 11.8, 1e-4);
  EXPECT_NEAR(lines.positions.back(), 99.0f, 1e-3f);
  for (std::size_t i = 1; i < lines.positions.size(); ++i) EXPECT_GT(lines.positions[i], lines.positions[i - 1]);

  // Without weights there are no cells, and the one line left stands at the start margin.
  const GridLines none = GridLines::MakeWeighted(100.0f, 2.0f, 1.0f, {});
  ASSERT_EQ(none.positions.size(), 1u);
  EXPECT_FLOAT_EQ(none.positions[0], 2.0f);
}

TEST(GridLayoutTest, CellsSpansAndRangesTakeTheirLines) {
  GridLayout layout(GridLines::MakeEven(100.0f, 0.0f, 0.0f, 4), GridLines::MakeEven(50.0f, 0.0f, 0.0f, 2));
  struct Case {
    const char* what;
    GridCell cell;
    float left, top, right, bottom;
  };
  const Case cases[] = {
      {"cell 1,1", layout.GetCell(1, 1), 25, 25, 50, 50},
      {"span 1,0 2x2", layout.GetCellSpan(1, 0, 2, 2), 25, 0, 75, 50},
      {"full width range", layout.GetCellRange(0, 0, 4, 1), 0, 0, 100, 25},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.cell.left, c.left) << c.what;
    EXPECT_FLOAT_EQ(c.cell.top, c.top) << c.what;
    EXPECT_FLOAT_EQ(c.cell.right, c.right) << c.what;
    EXPECT_FLOAT_EQ(c.cell.bottom, c.bottom) << c.what;
  }
}

TEST(GridLayoutTest, ACellBeyondTheLinesThrowsAfterStoringTheRequest) {
  GridLayout layout(GridLines::MakeEven(100.0f, 0.0f, 0.0f, 4), GridLines::MakeEven(50.0f, 0.0f, 0.0f, 2));
  // Set beforehand so that the lookup's clearing of it can be seen.
  layout.flag = true;
  try {
    layout.GetCell(4, 0);  // the last column line: its end line does not exist
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(std::string(e.what()), "invalid vector subscript");
  }
  EXPECT_EQ(layout.firstColumn, 4);
  EXPECT_EQ(layout.endColumn, 5);
  EXPECT_EQ(layout.endRow, 1);
  EXPECT_FALSE(layout.flag);
  EXPECT_THROW(layout.GetCellRange(0, -1, 1, 1), std::out_of_range);
  EXPECT_THROW(layout.GetCellSpan(0, 0, 1, 3), std::out_of_range);
}

// A sub-grid between two lines of another grid: each line the previous one plus the step,
// added in single precision.
TEST(GridLayoutTest, RangeLinesStepFromStartToEnd) {
  const GridLines range = GridLines::MakeRange(2, 33.333332f, 37.5f);
  ASSERT_EQ(range.positions.size(), 3u);
  const float step = (37.5f - 33.333332f) / 2.0f;
  EXPECT_EQ(range.positions[0], 33.333332f);
  EXPECT_EQ(range.positions[1], 33.333332f + step);
  // Compared exactly: start + 2 * step may round differently from adding the step twice.
  EXPECT_EQ(range.positions[2], 33.333332f + step + step);
  GridLayout layout(GridLines::MakeRange(1, 33.333332f, 100.0f), range);
  const GridCell cell = layout.GetCell(0, 1);
  EXPECT_EQ(cell.left, 33.333332f);
  EXPECT_EQ(cell.right, 100.0f);
  EXPECT_FLOAT_EQ(cell.top, 35.416666f);
  EXPECT_FLOAT_EQ(cell.bottom, 37.5f);
}

}  // namespace
