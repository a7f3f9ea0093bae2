#pragma once
// "Strobo": drives the board's stroboscope output at a rate the user sets (1 to 111 Hz) or
// following the tacho input, and shows the frequency in Hz and RPM. A change while the
// output runs reaches the board with its next answer.

#include "controls/entry/TypedNumbers.h"
#include "modules/servicetests/TestScreenStat.h"

class TestScreenStrobo : public TestScreenStat {
 public:
  static constexpr float kMinRate = 1.0f;
  static constexpr float kMaxRate = 111.0f;
  // The typed rate in hertz (shown in Hz or RPM); beyond them the rate's rule clamps it.
  static constexpr NumberLimits kRateLimitsHz{kMinRate, kMaxRate, false};
  // Ticks per second of the board's period count.
  static constexpr double kPeriodClock = 12582912.0;

  explicit TestScreenStrobo(ScreenModul* module) : TestScreenStat(module) {}

  CString GetTitle() override { return CString(L"Strobo"); }
  void SetupButtons() override;
  void OnKey4() override { EditRate(60.0, CString(L"RPM")); }
  void OnKey1() override { EditRate(1.0, CString(L"Hz")); }
  void OnStopKey() override;
  void OnArrowUp() override { SetRate(static_cast<float>((rate_ * 60.0 + 1.0) / 60.0), tacho_); }
  void OnArrowDown() override { SetRate(static_cast<float>((rate_ * 60.0 - 1.0) / 60.0), tacho_); }
  void OnArrowLeft() override { SetRate(rate_ + 1.0f, tacho_); }
  void OnArrowRight() override { SetRate(rate_ - 1.0f, tacho_); }
  void ShowStatistics() override;

  // The frequency shown: the rate, or in TACHO mode 12582912 / the period count (0 for none).
  double GetFrequency() const;
  // Clamped to [1, 111]; the parameters go to the engine and the text is shown again.
  void SetRate(float rate, bool tacho);
  // What the rate entry does with the typed text (per: 60 for RPM, 1 for Hz): false, rate
  // unchanged, for a text that is no finite number.
  bool TakeTypedRate(const CString& text, double per);

 private:
  void EditRate(double per, const CString& title);
};
