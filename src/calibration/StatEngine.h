#pragma once
// The service statistics worker: keeps the first board in its output mode (the
// stroboscope output, at a rate or following the tacho input) and reads the values the
// board reports with every answer: a period count, the battery word and two temperature
// words. The page sets the output parameters and copies the values only through
// SetParams and GetValues; the two locks are never held together.
//
// The first error ends the run and is kept: "Error while connecting.", "Error while
// starting.", "Error while reading values.", "Error while setting.". Whatever ends the
// run, a started output is switched off and the board disconnected, so that the
// stroboscope never keeps flashing after its page stopped.

#include <cstdint>

#include "boards/SignalSourceHw.h"
#include "core/log/Thread.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"

class StatEngine : public Thread {
 public:
  struct Values {
    std::int32_t count = 0;         // answers read since the start
    std::uint32_t periodCount = 0;  // bytes 30-33: tacho period in ticks of 12582912 Hz
    std::uint16_t battery = 0;      // bytes 18-19
    std::uint16_t tempIn = 0;       // bytes 26-27
    std::uint16_t tempOut = 0;      // bytes 28-29
  };

  StatEngine() = default;
  // Stops the run first: its body uses the source and the locks.
  ~StatEngine() override;

  void SetParams(bool tacho, float rate);
  void GetValues(Values& out);
  // Empties the values before a start, so that a new run never shows the last run's answers.
  void ResetValues();
  CString GetErrorText();
  bool IsRunning() const { return worker_.IsRunning(); }

 protected:
  void Run() override;

 private:
  // Keeps the first error of a run.
  void SetError(const wchar_t* text);
  void ReadParams(bool& tacho, float& rate);
  // Reads answers and resends changed parameters until a stop or an error.
  void ReadLoop(bool tacho, float rate);

  SignalSourceHw source_;
  CCriticalSection errorLock_;
  CString errorText_;
  CCriticalSection paramLock_;
  bool tacho_ = false;
  float rate_ = 1.0f;
  CCriticalSection valueLock_;
  Values values_;
};
