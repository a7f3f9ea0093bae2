/*
 * Formats battery voltages and temperature words, with error words shown in hex.
 */
#include "boards/BoardValueTexts.h"

CString FormatBatteryVoltage(double volts) {
  CString text;
  text.Format(L"%.2f V", volts);
  return text;
}

CString FormatTemperature(WORD word) {
  constexpr WORD kI2cError = 0xE12C;
  CString text;
  // Tested first because 0xE12C has the top bit set too.
  if (word == kI2cError)
    text.Format(L"error I2C (0x%x)", word);
  else if ((word & 0x8000) != 0)
    text.Format(L"error (0x%x)", word);
  else
    text.Format(L"%.1f \u00B0C", word * 0.02 - 273.15);
  return text;
}
