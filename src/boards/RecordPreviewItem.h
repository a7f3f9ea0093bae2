#pragma once
// One previewed channel of a record: per point of the strip the minimum and maximum of the
// channel's values that fall into it. The worker fills the working arrays; the page reads
// the shown arrays, which take the finished points.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class RecordPreviewItem {
 public:
  static constexpr int kPoints = 1000;
  enum Kind : std::int32_t { kAc = 0, kDc = 1, kTacho = 2 };

  RecordPreviewItem(std::int32_t kind, std::int32_t channel, bool icpError, bool overload);

  // Working minimum to the largest double, working maximum to minus it.
  void ResetWork();
  // Widens the working range of the point; values that are no finite number are skipped.
  void Add(int point, double value);
  // Copies the first count working points to the shown arrays.
  void Publish(int count);

  // "ICP error", "overload", both joined by ", ", or empty.
  CString GetLabel() const;
  // Gives the points before the first of the first n whose working minimum is not 0 that
  // point's minimum and maximum.
  void FillLeadingGap(int n);

  std::int32_t kind;
  std::int32_t channel;
  BYTE icpError;
  BYTE overload;
  std::vector<double> workMin;
  std::vector<double> workMax;
  std::vector<double> shownMin;
  std::vector<double> shownMax;
};
