/*
 * Cuts both axes of the rectangle with the same routine and combines one span of each into a cell.
 * Init works on the rectangle stored at that time, so a later SetRect needs a new Init to move the
 * cells.
 */
#include "controls/tiles/TileGrid.h"

#include <algorithm>

std::vector<TileGrid::Span> TileGrid::Split(int start, int end, int count, int gap) {
  std::vector<Span> spans;
  if (count <= 0) return spans;
  spans.resize(static_cast<std::size_t>(count), Span{start, start});
  const int length = end - start;
  if (length <= 0) return spans;
  const int pitch = length / count;
  // A gap as large as the pitch would leave no cell, so it is dropped and the cells touch.
  const bool gapFits = gap >= 0 && gap < pitch;
  const int size = gapFits ? pitch - gap : pitch;
  const int step = gapFits ? gap : 0;
  const int remainder = length % count;
  int position = start;
  for (int i = 0; i < count; ++i) {
    Span& span = spans[static_cast<std::size_t>(i)];
    span.start = std::min(position, end);
    // 0 to 100 in 3 cells with gap 4 gives 0-30, 34-63 and 67-100: the last cell also takes the
    // gap it does not need.
    span.end = i == count - 1 ? end : std::min(position + size + (i < remainder ? 1 : 0), end);
    position = span.end + step;
  }
  return spans;
}

void TileGrid::Init(int rowCount, int columnCount, int columnGap, int rowGap) {
  columns_ = Split(rect_.left, rect_.right, columnCount, columnGap);
  rows_ = Split(rect_.top, rect_.bottom, rowCount, rowGap);
}

CRect TileGrid::GetCellRect(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(rows_.size()) || column >= static_cast<int>(columns_.size())) {
    return rect_;
  }
  const Span& c = columns_[static_cast<std::size_t>(column)];
  const Span& r = rows_[static_cast<std::size_t>(row)];
  return CRect(c.start, r.start, c.end, r.end);
}

void TileGrid::Reset() {
  columns_.clear();
  rows_.clear();
}
