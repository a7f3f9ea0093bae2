/*
 * Turns a length into a list of line positions and reads rectangles out of two such lists, one for
 * columns and one for rows. A list for n cells holds n + 1 lines, so cell i lies between lines i
 * and i + 1. The single-cell and span lookups both end in GetCellRange, which records the request
 * and checks the indices.
 */
#include "core/values/GridLayout.h"

#include <stdexcept>

GridLines GridLines::MakeEven(float length, float startMargin, float endMargin, unsigned count) {
  GridLines lines;
  const float step = (length - (startMargin + endMargin)) / static_cast<float>(count);
  lines.positions.reserve(static_cast<std::size_t>(count) + 1);
  // Computed from the index each time, so rounding errors do not build up from line to line as
  // they can in MakeRange.
  for (unsigned i = 0; i <= count; ++i) lines.positions.push_back(static_cast<float>(i) * step + startMargin);
  return lines;
}

GridLines GridLines::MakeRange(unsigned count, float start, float end) {
  GridLines lines;
  // A count of 0 divides by 1 instead and yields the start line alone.
  const float step = (end - start) / static_cast<float>(count == 0 ? 1 : count);
  float position = start;
  lines.positions.reserve(static_cast<std::size_t>(count) + 1);
  lines.positions.push_back(position);
  for (unsigned i = 0; i < count; ++i) lines.positions.push_back(position += step);
  return lines;
}

GridLines GridLines::MakeWeighted(float length, float startMargin, float endMargin,
                                  const std::vector<float>& weights) {
  GridLines lines;
  const float available = length - (startMargin + endMargin);
  float sum = 0.0f;
  for (float w : weights) sum += w;
  lines.positions.reserve(weights.size() + 1);
  float position = startMargin;
  lines.positions.push_back(position);
  for (float w : weights) {
    // Length 100, margins 10 and 10 and weights 1 and 3 leave 80 to share: lines at 10, 30 and 90.
    position += available * w / sum;
    lines.positions.push_back(position);
  }
  return lines;
}

GridLayout::GridLayout(const GridLines& columnLines, const GridLines& rowLines)
    : columns(columnLines), rows(rowLines) {}

GridCell GridLayout::GetCell(int column, int row) { return GetCellRange(column, row, column + 1, row + 1); }

GridCell GridLayout::GetCellSpan(int column, int row, int columnCount, int rowCount) {
  return GetCellRange(column, row, column + columnCount, row + rowCount);
}

namespace {

float LineAt(const GridLines& lines, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.positions.size())
    throw std::out_of_range("invalid vector subscript");
  return lines.positions[static_cast<std::size_t>(index)];
}

}  // namespace

GridCell GridLayout::GetCellRange(int c0, int r0, int c1, int r1) {
  // Stored before the lookups, so after a throw these already hold the refused request.
  firstColumn = c0;
  firstRow = r0;
  endColumn = c1;
  endRow = r1;
  flag = false;
  GridCell cell;
  cell.right = LineAt(columns, c1);
  cell.bottom = LineAt(rows, r1);
  cell.left = LineAt(columns, c0);
  cell.top = LineAt(rows, r0);
  return cell;
}
