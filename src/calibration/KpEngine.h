#pragma once
// The calibration engine: a board device that measures one AC input continuously and
// reduces it block by block to RMS amplitudes and frequencies (KpEvaluator). The
// calibration screen and the calibration link hand it configurations and poll its
// results; both cross threads only as stamped copies under the engine lock.
//
// A configuration handed in while the loop runs is taken over at the next decoded block.
// When its board part (rate, channel, ICP, input high-pass) equals the one the current
// round was set up with, the evaluation starts again from set-up at once (the filter
// stages whose settings did not change keep their state); otherwise the transfer is
// stopped and the next round of the loop sets the board up anew.
//
// The first error is kept ("error get modul", "error init device", "error signal
// settings", "error config (<key>)", the sensitivities errors) and ends the loop.
//
// Threads: the hooks run on the loop thread, which alone owns the active configuration
// and the evaluator; the other operations run on the users' threads. The error lock is
// never taken inside the engine lock.

#include <atomic>
#include <cstdint>

#include "boards/KT9Device.h"
#include "calibration/KpEvaluator.h"
#include "calibration/KpResults.h"

class KpEngine : public KT9Device {
 public:
  // Largest settling and measured lengths (samples) and result count a configuration may ask for.
  static constexpr std::uint32_t kMaxBlockSamples = 4194304;
  static constexpr std::uint32_t kMaxMeasCnt = 10000;

  KpEngine();
  ~KpEngine() override;

  void SetConfig(const KpConfig& config);
  // The stamp of the configuration last handed in.
  std::uint32_t GetConfigStamp();
  // mismatch: the engine holds another configuration (copied into config); newer: newer
  // results were copied into results.
  void GetResults(KpConfig& config, KpResults& results, bool& mismatch, bool& newer);
  // True from Start until the loop thread has ended.
  bool IsRunning() const { return IsAlive(); }
  void Start();
  void Stop();
  CString GetErrorText();
  void SetError(const CString& text);
  bool IsErrorOpen();

  void OnLoopBegin() override;
  void OnSetup() override;
  void OnFinished() override;
  void OnInitBlock() override {}
  void ApplyConfig();

  // The loop thread's evaluator (for tests that look at its stages once the loop ended).
  const KpEvaluator& GetEvaluator() const { return evaluator_; }

 private:
  // The configuration's own limits: what would make the evaluation unbounded or meaningless.
  bool CheckConfig();
  static bool SameBoardPart(const KpConfig& a, const KpConfig& b);

  KpEngineShared shared_{1};
  std::uint8_t channelInBoard_ = 0;
  KpConfig active_;
  KpConfig setUp_;  // the board part the current round was set up with
  KpEvaluator evaluator_;
  CCriticalSection errorLock_;
  CString errorText_;
  bool errorOpen_ = true;
  std::atomic<bool> stopRequested_{false};
};
