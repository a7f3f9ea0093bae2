#pragma once
// The single-value engine of the bump test: a board device of its own that watches one AC channel, keeps
// the largest absolute sample of each block, the running maximum of the current reading (each read starts
// a new one) and a peak hold over the whole run. A replay runs in real time when the source is simulated
// and "rec play speed" is 1. One second after the loop has ended, the loop-end notification is called.
//
// Threads: the loop thread calls the hooks; the page's thread calls Init, Start, Stop and the getters,
// which hold the engine's lock. The destructor ends the loop and the waiting thread first, so no
// notification comes for a destroyed engine.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "boards/KT9Device.h"
#include "engine/single/LoopEndWaiter.h"
#include "datamodel/records/ValueReadings.h"
#include "platform/base/CString.h"

class ReplayPacer;

class MeasEngineValue : public KT9Device {
 public:
  static constexpr std::uint32_t kNotifyDelayMs = 1000;

  MeasEngineValue();
  ~MeasEngineValue() override;

  // The global AC channel to watch; false with "device init error" or the signal-source error text in the
  // errors.
  bool Init(int channelNumber, std::vector<CString>& errors);
  // Starts the loop and its waiting thread; whether the waiting thread runs.
  bool Start();
  void Stop();
  bool IsStopRequested();
  // The current reading; the next reading starts from the last block's value.
  void GetResult(ValueWithText& out);
  // The peak hold.
  void GetLastResult(ValueWithText& out);
  // What the page is told when the loop has ended (the page posts its message); none: nothing is told.
  void SetLoopEndNotify(std::function<void()> notify);
  ReplayPacer& GetPacer() { return *pacer_; }

 protected:
  void OnSetup() override;
  void OnFinished() override;
  void OnMeasLoopEnd() override;

 private:
  std::recursive_mutex lock_;
  int channel_ = 0;
  bool stop_ = false;
  ValueWithText current_;
  ValueWithText block_;
  ValueWithText hold_;
  std::unique_ptr<ReplayPacer> pacer_;
  std::function<void()> notify_;
  LoopEndWaiter waiter_;
};
