#pragma once
// "Temperature / Battery": the board's inner and outer temperature and its battery voltage,
// as the board reports them with every answer.

#include "modules/servicetests/TestScreenStat.h"

class TestScreenTmprAndBat : public TestScreenStat {
 public:
  explicit TestScreenTmprAndBat(ScreenModul* module) : TestScreenStat(module) {}

  CString GetTitle() override { return CString(L"Temperature / Battery"); }
  void SetupButtons() override { DisablePageButtons(); }
  void ShowStatistics() override;
};

// Volts of a battery word: B / 65536 x 8.55.
double BatteryVolts(unsigned word);
