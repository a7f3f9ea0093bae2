#pragma once
// The window over the records of a trend that a trend graph shows, with a cursor record.
// It keeps the window and the cursor inside the available records when records are added,
// when the time axis changes and when the user scrolls. Indexes are record indexes; the
// axis maps index i to the time start + i * step. Used on the user-interface thread only.

class TrendView {
 public:
  // Shows all n records on the axis (step, start).
  void Reset(int count, double step, double start);
  // Adapts the window to a new record count and axis; a window that showed everything
  // shows everything again, any other window keeps its times.
  void Update(int count, double step, double start);
  // Shows the records between two axis times.
  void SetTimeRange(double t0, double t1);
  // Shows exactly the indexes first .. last, which become the available ones (an index
  // axis that does not start at 0, such as orders from 1); the cursor stays inside.
  void SetAvailable(int first, int last);
  // Scrolls the window so that it holds the cursor.
  void FollowCursor();
  // Keeps window and cursor inside the available records.
  void Clamp();
  // Shows the same span as another view on a different time axis (keeps two trend
  // graphs in step).
  void AlignTo(const TrendView& other);
  // The span divided by the axis step, rounded to the nearest whole number; 0 without a
  // usable step.
  int SpanToCount(double span) const;

  int GetFirstShown() const { return firstShown_; }
  int GetLastShown() const { return lastShown_; }
  int GetFirstAvailable() const { return firstAvailable_; }
  int GetLastAvailable() const { return lastAvailable_; }
  int GetRecordCount() const { return recordCount_; }
  double GetAxisStep() const { return axisStep_; }
  double GetAxisStart() const { return axisStart_; }
  int GetCursor() const { return cursor_; }
  int GetWidth() const { return width_; }

  void SetCursor(int cursor) { cursor_ = cursor; }
  // The cursor itself, for editors that write it back after OK.
  int* GetCursorRef() { return &cursor_; }
  // The count the window was fitted to; 0 makes the next fit run again.
  void SetRecordCount(int count) { recordCount_ = count; }
  void SetWidth(int width) { width_ = width; }
  void SetShown(int first, int last) {
    firstShown_ = first;
    lastShown_ = last;
  }

 private:
  // True when the axis step can divide (finite and not 0).
  bool HasUsableStep() const;
  // An index of another axis on this one: (index * otherStep + otherStart - start) / step.
  double MapIndex(double index, double otherStep, double otherStart) const;
  void LimitCursorToAvailable();

  int firstShown_ = 0;
  int lastShown_ = 0;
  int firstAvailable_ = 0;
  int lastAvailable_ = 0;
  int recordCount_ = 0;
  double axisStep_ = 0.0;
  double axisStart_ = 0.0;
  int cursor_ = 0;
  int width_ = -1;
  int reserved_ = 0;
};
