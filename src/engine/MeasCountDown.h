#pragma once
// The one count-down of a running measurement: the module of a board picks the processor whose result takes
// longest, and every data block turns its averages and progress into the seconds a page's count-down bar
// shows ("%ds/%ds": elapsed of expected). The loop threads of every board set it up and update it under the
// lock, and the page's timer reads the shown seconds under the same lock. The choice of the processor is made
// while the measurement is initialised.

#include "platform/base/CString.h"
#include "platform/base/Sync.h"

class DataProcessor;

class MeasCountDown {
 public:
  void Reset();
  // The processor's progress source becomes the chosen one when its measurement duration is the longest so
  // far and at least minimalSeconds.
  void ConsiderProcessor(const DataProcessor* processor, double minimalSeconds);
  // Turns on time progress of the chosen processor and reads its block timing.
  void Begin();
  // Once per data block.
  void Update();
  void ClearStarted();

  int GetShownSeconds() const;
  double GetLongestSeconds() const { return longest_; }
  // The longest duration of any processor considered, chosen or not: what a plain waiting bar fills against.
  double GetExpectedSeconds() const { return expected_; }
  const DataProcessor* GetChosen() const { return chosen_; }
  bool IsValid() const { return valid_; }

 private:
  void SetShown(int seconds);

  const DataProcessor* chosen_ = nullptr;
  mutable CCriticalSection lock_;
  int shown_ = 0;
  double longest_ = 0.0;
  double expected_ = 0.0;
  double elapsed_ = 0.0;
  bool started_ = false;
  double settling_ = 0.0;  // before the first result: counted once in every later elapsed time
  double blockDuration_ = 0.0;
  double step_ = 0.0;
  double difference_ = 0.0;
  bool valid_ = false;
};

// The process-wide count-down that the modules and the page's window share.
MeasCountDown& GetMeasCountDown();

// What the count-down window shows: its text and the filled part of its bar.
class MeasCountDownDisplay {
 public:
  // At the measurement's start: the expected total (at least 1 s), nothing elapsed.
  void Reset(double longestSeconds, int rangeStart, int rangeEnd);
  // From the page's timer: takes the shown seconds; true when the display changed and must be repainted.
  bool Update(int shownSeconds);

  const CString& GetText() const { return text_; }
  int GetPosition() const { return position_; }
  int GetTotal() const { return total_; }

 private:
  void Refresh();

  int total_ = 1;
  int shown_ = 0;
  int rangeStart_ = 0;
  int rangeEnd_ = 100;
  int position_ = 0;
  CString text_;
};
