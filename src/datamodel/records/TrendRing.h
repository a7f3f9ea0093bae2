#pragma once
// The history of a single-value data buffer for its trend graphs, and the common time
// origin of all trends of one measurement.
//
// A TrendRing holds time-stamped points, oldest first, each with one main value and a
// fixed number of value rows, and keeps running minima and maxima. When it is full the
// oldest points are dropped so that the keep count newest remain. It has no lock of its
// own: its owner's data-buffer lock guards it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTime.h"

// The process-wide time origin of a measurement's trends. The measurement engine resets
// it when a measurement opens; the first board that learns the start of its data stream
// sets it. Until first set it holds the local time at which it was first used. Every
// call is atomic across threads.
class MeasTimeBase {
 public:
  // Clears the set flag; the time stays.
  static void Reset();
  // Stores the time and sets the flag, unless the flag is set already.
  static void SetIfUnset(const FILETIME& time);
  // The time, whether or not the flag is set.
  static FILETIME GetTime();
  static bool IsSet();
};

class TrendRing {
 public:
  TrendRing() = default;
  ~TrendRing() = default;
  TrendRing(const TrendRing&) = delete;
  TrendRing& operator=(const TrendRing&) = delete;

  // Frees everything and, with rows > 0, allocates capacity slots (at least keep count
  // + 1) for the times, seconds, main values and each row; the origin is taken from the
  // time base at the first push. With 0 rows the ring stays without arrays. False, with
  // no arrays, when the memory cannot be had or the keep count leaves no room.
  bool Allocate(std::uint32_t keepCount, std::uint32_t capacity, std::uint32_t rowCount);
  // As Allocate, with the origin given (a trend rebuilt from stored records).
  bool AllocateWithOrigin(std::uint32_t keepCount, std::uint32_t capacity, std::uint32_t rowCount,
                          const FILETIME& origin);
  // One mark byte per slot, all 0; false without arrays or memory.
  bool AllocateMarks();
  void FreeArrays();

  // Appends a point (dropping the oldest when full); the rows are then set with
  // SetValue. Nothing without arrays.
  void Push(const FILETIME& time, double value);
  // The row's value of the newest point. A row outside the ring or an empty ring is
  // ignored; the largest double is stored but not counted into the extremes.
  void SetValue(std::uint32_t row, double value);
  // Removes the n oldest points; all of them empties the ring and keeps the extremes.
  void DropOldest(std::uint32_t n);
  // Empties the ring; arrays, extremes and origin stay.
  void Clear() { count_ = 0; }
  // Marks the newest point whose time equals the time exactly.
  void MarkAtTime(const FILETIME& time);

  // Places the display window over the ring. With span <= 0 (100 ns units) the window
  // shows every point; otherwise it scrolls forward in steps of a third of the span
  // until it reaches the newest point, and the points before it are dropped. Nothing for
  // an empty ring.
  void UpdateWindow(FILETIME& start, FILETIME& end, double& startSeconds, double& endSeconds, std::int64_t span);

  std::uint32_t GetCount() const { return count_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  std::uint32_t GetKeepCount() const { return keepCount_; }
  std::uint32_t GetRowCount() const { return rowCount_; }
  std::uint32_t GetCurrentColumn() const { return currentColumn_; }
  bool HasArrays() const { return !times_.empty(); }
  bool IsOriginPending() const { return originPending_; }
  const FILETIME& GetOrigin() const { return origin_; }

  // The arrays, capacity entries each (the first count hold points); null without them.
  const FILETIME* GetTimes() const { return Data(times_); }
  const double* GetSeconds() const { return Data(seconds_); }
  const double* GetValues() const { return Data(values_); }
  const double* GetRow(std::uint32_t row) const { return row < rows_.size() ? Data(rows_[row]) : nullptr; }
  const std::uint8_t* GetMarks() const { return Data(marks_); }

  // A text the trend graphs draw beside the marked points; empty draws nothing.
  void SetLabel(const std::wstring& label) { label_ = label; }
  const std::wstring& GetLabel() const { return label_; }

  // Extremes of the defined values; an empty minimum is the largest double, an empty
  // maximum its negative (also for a row outside the ring).
  double GetValueMin() const { return valueMin_; }
  double GetValueMax() const { return valueMax_; }
  double GetRowMin(std::uint32_t row) const;
  double GetRowMax(std::uint32_t row) const;

 private:
  template <class T>
  static const T* Data(const std::vector<T>& array) {
    return array.empty() ? nullptr : array.data();
  }
  void ResetExtremes();
  void RecomputeExtremes();

  bool originPending_ = false;
  std::uint32_t rowCount_ = 0;
  FILETIME origin_{};
  std::vector<FILETIME> times_;
  std::vector<double> seconds_;
  std::vector<double> values_;
  std::vector<std::vector<double>> rows_;
  std::vector<double> rowMin_;
  std::vector<double> rowMax_;
  std::vector<std::uint8_t> marks_;
  std::wstring label_;
  double valueMin_ = 0.0;
  double valueMax_ = 0.0;
  std::uint32_t count_ = 0;
  std::uint32_t currentColumn_ = 0;
  std::uint32_t keepCount_ = 0;
  std::uint32_t capacity_ = 0;
};
