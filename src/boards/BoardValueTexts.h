#pragma once
// The texts of the values the boards report beside their samples, as the service pages
// show them.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// "%.2f V".
CString FormatBatteryVoltage(double volts);
// A temperature word: "error I2C (0x%x)" for 0xE12C, "error (0x%x)" with the top bit
// set, else word x 0.02 - 273.15 as "%.1f °C".
CString FormatTemperature(WORD word);
