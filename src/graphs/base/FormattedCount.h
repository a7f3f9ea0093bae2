#pragma once
// The measurement-time text of a graph header: " T:60s" once a block duration is known,
// " T: 5s/60s" while values of the block are counted. Re-formats only on a new count, so
// the graph window repaints a header only when its text really changed.

#include "platform/base/CString.h"

class FormattedCount {
 public:
  // The duration of one block in seconds; 0 or less empties every text.
  void Set(double seconds);
  // Back to the short text; the next Update formats again.
  void Reset();
  // False when the count is the last one; else the text shows the count.
  bool Update(int count);

  const CString& GetText() const { return result_; }

 private:
  CString value_;
  CString short_;
  CString countFormat_;
  CString result_;
  int lastCount_ = -1;
};
