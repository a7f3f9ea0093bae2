#pragma once
// The battery and mains state of the computer under its Windows name, read from the
// kernel's power-supply class (one folder per supply with "type", "online", "capacity",
// "energy_now", "energy_full" and "status" files).

#include <string>

#include "platform/base/WinTypes.h"

struct SYSTEM_POWER_STATUS {
  BYTE ACLineStatus = 255;        // 0 offline, 1 online, 255 unknown
  BYTE BatteryFlag = 128;         // 8 charging, 128 no battery
  BYTE BatteryLifePercent = 255;  // 255 unknown
  BYTE SystemStatusFlag = 0;
  DWORD BatteryLifeTime = 0xFFFFFFFF;
  DWORD BatteryFullLifeTime = 0xFFFFFFFF;
};
using LPSYSTEM_POWER_STATUS = SYSTEM_POWER_STATUS*;

inline constexpr BYTE AC_LINE_OFFLINE = 0;
inline constexpr BYTE AC_LINE_ONLINE = 1;
inline constexpr BYTE AC_LINE_UNKNOWN = 255;
inline constexpr BYTE BATTERY_FLAG_CHARGING = 8;
inline constexpr BYTE BATTERY_FLAG_NO_BATTERY = 128;
inline constexpr BYTE BATTERY_PERCENTAGE_UNKNOWN = 255;

// Mains: online when a "Mains" or "USB" supply is online, offline when such supplies exist
// and none is, unknown without any. Charge: the batteries' summed energy_now over their
// summed energy_full where both are given, else the mean of their "capacity"; unknown
// without a battery or without a readable number (at most 254 otherwise). Charging when a
// battery's status is "Charging". Always TRUE; FALSE only for a null pointer.
BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status);

namespace pm {

// The folder of the power supplies ("/sys/class/power_supply"); an empty path restores it.
void SetPowerSupplyRoot(const std::wstring& root);
std::wstring GetPowerSupplyRoot();

}  // namespace pm
