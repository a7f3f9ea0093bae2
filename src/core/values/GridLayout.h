#pragma once
// Grid geometry for laying out child windows as fractions of a parent: a length cut
// into evenly spaced or weighted lines, and the rectangle between chosen lines. The
// units are the caller's (percent of the client area for PercentLayout rules).

#include <cstdint>
#include <vector>

struct GridCell {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

struct GridLines {
  std::vector<float> positions;

  // n + 1 lines from a to length - b, step (length - (a + b)) / n in single precision.
  static GridLines MakeEven(float length, float startMargin, float endMargin, unsigned count);
  // n + 1 lines from a; line i + 1 lies (length - (a + b)) * w[i] / sum(w) after line i.
  // Without weights the start line alone.
  static GridLines MakeWeighted(float length, float startMargin, float endMargin, const std::vector<float>& weights);
  // n + 1 lines from start to end, each the previous one plus (end - start) / n in single
  // precision (a sub-grid between two lines of another grid).
  static GridLines MakeRange(unsigned count, float start, float end);
};

class GridLayout {
 public:
  GridLayout(const GridLines& columns, const GridLines& rows);

  // Each stores the requested cell as the current one and clears the flag; a line index
  // beyond its list throws std::out_of_range("invalid vector subscript").
  GridCell GetCell(int column, int row);
  GridCell GetCellSpan(int column, int row, int columnCount, int rowCount);
  GridCell GetCellRange(int firstColumn, int firstRow, int endColumn, int endRow);

  GridLines columns;
  GridLines rows;
  std::int32_t firstColumn = 0;
  std::int32_t firstRow = 0;
  std::int32_t endColumn = 0;
  std::int32_t endRow = 0;
  bool flag = false;
};
