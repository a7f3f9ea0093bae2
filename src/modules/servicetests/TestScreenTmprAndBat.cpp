/*
 * Formats the engine's latest temperatures and battery word as three labelled lines for the text
 * display.
 */
#include "modules/servicetests/TestScreenTmprAndBat.h"

#include "boards/BoardValueTexts.h"

// A word of 32768 gives 0.5 x 8.55 = 4.275 V.
double BatteryVolts(unsigned word) { return word / 65536.0 * 8.55; }

void TestScreenTmprAndBat::ShowStatistics() {
  CString text;
  text.Format(L"Tin: %s\nTout: %s\nVbat: %s", FormatTemperature(values_.tempIn), FormatTemperature(values_.tempOut),
              FormatBatteryVoltage(BatteryVolts(values_.battery)));
  ShowText(text);
}
