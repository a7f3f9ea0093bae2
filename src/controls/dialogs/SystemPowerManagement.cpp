/*
 * Reads and writes the display brightness and the power button action of a Windows power scheme
 * through function pointers kept as members. While scheme_ and the pointers are null, as Reset
 * leaves them, ReadBrightness gives 100, the writes do nothing and SavePwrButton returns false. A
 * brightness step reads the level, writes the new one through WriteSetting, which also activates
 * the scheme again, and reads it back. Errors of the system calls go to the log, and of the
 * methods here that can fail only SavePwrButton tells its caller.
 */
#include "controls/dialogs/SystemPowerManagement.h"

#include <cstdlib>
#include <string>

#include "core/log/Logger.h"
#include "core/system/SystemHelpers.h"
#include "platform/base/SystemVersion.h"

namespace {

constexpr GUID kVideoSubgroup{0x7516B95F, 0xF776, 0x4464, {0x8C, 0x53, 0x06, 0x16, 0x7F, 0x40, 0xCC, 0x99}};
constexpr GUID kBrightnessSetting{0xADED5E82, 0xB909, 0x4619, {0x99, 0x49, 0xF5, 0xD7, 0x1D, 0xAC, 0x0B, 0xCB}};
constexpr GUID kButtonSubgroup{0x4F971E89, 0xEEBD, 0x4455, {0xA8, 0xDE, 0x9E, 0x59, 0x04, 0x0E, 0x73, 0x47}};
constexpr GUID kPowerButtonAction{0x7648EFA3, 0xDD9C, 0x4E3E, {0xB5, 0x66, 0x50, 0xF9, 0x29, 0x38, 0x62, 0x80}};
constexpr int kAccessIndividualSetting = 18;
constexpr DWORD kNameBufferBytes = 1024;

// Joins the bytes low one first and stops at a zero unit or at the size: 41 00 42 00 00 00 gives
// "AB". An odd last byte is ignored, so the buffer is not read past its size.
CString NameText(const BYTE* buffer, DWORD size) {
  // Friendly names come as UTF-16 units.
  CString text;
  for (DWORD i = 0; i + 1 < size; i += 2) {
    const wchar_t unit = static_cast<wchar_t>(buffer[i] | (buffer[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

}  // namespace

SystemPowerManagement& GetPowerManagement() {
  static SystemPowerManagement instance;
  return instance;
}

// Starts from a cleared state, so a scheme or pointer held before is gone afterwards. The version
// has the major number in its lowest byte and the minor in the next: 0x0206 is logged as 6.2. A
// version below 6 is only logged; the result is true all the same.
bool SystemPowerManagement::Init() {
  Reset();
  MainLog.WriteLog(0, L"Initializing power management");
  const DWORD version = GetVersion();
  const int major = static_cast<int>(version & 0xFF);
  const int minor = static_cast<int>((version >> 8) & 0xFF);
  MainLog.WriteLog(0, L"Windows version: %d.%d", major, minor);
  if (major < 6) MainLog.WriteLog(0, L"Power management not supported for this windows version");
  return true;
}

// The object owns scheme_ and releases it with std::free, so only memory from malloc or its kin
// may be stored there. The saved pwrButtonIndex_ is not touched.
void SystemPowerManagement::Reset() {
  if (scheme_) std::free(scheme_);
  scheme_ = nullptr;
  word_ = 0;
  getActiveScheme_ = nullptr;
  setActiveScheme_ = nullptr;
  enumerate_ = nullptr;
  readFriendlyName_ = nullptr;
  readAcValueIndex_ = nullptr;
  writeAcValueIndex_ = nullptr;
  readDcValueIndex_ = nullptr;
  writeDcValueIndex_ = nullptr;
}

// The level is 100 before the first test of the interface, so a caller gets a usable number even
// when nothing is bound. Only the DC value is read; WriteSetting gives AC and DC the same one.
void SystemPowerManagement::ReadBrightness(DWORD* level) {
  if (!level) return;
  *level = 100;
  if (!scheme_ || !readDcValueIndex_) return;
  if (readDcValueIndex_(nullptr, scheme_, &kVideoSubgroup, &kBrightnessSetting, level) != 0) {
    MainLog.WriteLog(0, L"GetBrightness PowerReadDCValueIndex ERROR");
  }
}

// A null level is allowed: the local variable then takes the readings. The second read makes the
// caller show what the scheme holds and not what was asked for.
void SystemPowerManagement::StepBrightness(DWORD* level, int step) {
  DWORD now = 0;
  DWORD* target = level ? level : &now;
  ReadBrightness(target);
  // The integer division drops to the full ten before the step: 45 going up becomes 40 + 10 = 50.
  const int value = static_cast<int>(*target / 10 * 10) + step;
  SetBrightness(value);
  ReadBrightness(target);
}

void SystemPowerManagement::BrightnessDown(DWORD* level) { StepBrightness(level, -10); }
void SystemPowerManagement::BrightnessUp(DWORD* level) { StepBrightness(level, 10); }

// The AC and DC values are written independently, so a failure of one does not stop the other. The
// scheme is activated again at the end because Windows applies changes to the active scheme only
// then. Callers test scheme_ first, as it is not tested here.
void SystemPowerManagement::WriteSetting(const GUID& subgroup, const GUID& setting, DWORD value,
                                         const wchar_t* acError, const wchar_t* dcError) {
  if (writeAcValueIndex_ && writeAcValueIndex_(nullptr, scheme_, &subgroup, &setting, value) != 0) {
    MainLog.WriteLog(0, acError);
  }
  if (writeDcValueIndex_ && writeDcValueIndex_(nullptr, scheme_, &subgroup, &setting, value) != 0) {
    MainLog.WriteLog(0, dcError);
  }
  UpdatePowerScheme();
}

void SystemPowerManagement::SetBrightness(int value) {
  if (!scheme_) return;
  MainLog.WriteLog(0, L"SystemPowerManagement::SetBrightness: index = %d", value);
  WriteSetting(kVideoSubgroup, kBrightnessSetting, static_cast<DWORD>(value),
               L"SetBrightness PowerWriteACValueIndex ERROR", L"SetBrightness PowerWriteDCValueIndex ERROR");
}

void SystemPowerManagement::UpdatePowerScheme() {
  if (!setActiveScheme_) return;
  const CString id = scheme_ ? GuidToText(*scheme_) : CString();
  const DWORD error = setActiveScheme_(nullptr, scheme_);
  if (error == 0) {
    MainLog.WriteLog(0, L"SystemPowerManagement::UpdatePowerScheme %s OK", id);
  } else {
    MainLog.WriteLog(0, L"SystemPowerManagement::UpdatePowerScheme %s ERROR %d", id, error);
  }
}

void SystemPowerManagement::PwrButton(int index) {
  if (!scheme_) return;
  MainLog.WriteLog(0, L"SystemPowerManagement::PwrButton: index = %d", index);
  WriteSetting(kButtonSubgroup, kPowerButtonAction, static_cast<DWORD>(index), L"PowerWriteACValueIndex ERROR",
               L"PowerWriteDCValueIndex ERROR");
}

// Keeps the AC action in pwrButtonIndex_, though PwrButton writes both AC and DC. False means
// either that nothing is bound or that the read failed; the extra log line tells the second case.
bool SystemPowerManagement::SavePwrButton() {
  if (scheme_ && readAcValueIndex_) {
    if (readAcValueIndex_(nullptr, scheme_, &kButtonSubgroup, &kPowerButtonAction, &pwrButtonIndex_) == 0) {
      return true;
    }
    MainLog.WriteLog(0, L"PowerReadACValueIndex ERROR");
  }
  MainLog.WriteLog(0, L"Cannot save powerButtonIndex");
  return false;
}

// Works on the scheme that is active now, held in a local pointer; scheme_ stays as it is. It does
// more than log: the AC action of the power button is set to 1 on the way.
void SystemPowerManagement::LoadScheme() {
  // A diagnostic for a bound interface; without one there is nothing to ask.
  if (!getActiveScheme_ || !readFriendlyName_ || !readAcValueIndex_ || !writeAcValueIndex_ || !enumerate_ ||
      !setActiveScheme_) {
    MainLog.WriteLog(0, L"Scheme not loaded");
    return;
  }
  GUID* scheme = nullptr;
  if (getActiveScheme_(nullptr, &scheme) != 0 || !scheme) {
    MainLog.WriteLog(0, L"Scheme not loaded");
    return;
  }
  MainLog.WriteLog(0, L"Scheme loaded");
  BYTE name[kNameBufferBytes] = {};
  DWORD size = kNameBufferBytes;
  if (readFriendlyName_(nullptr, scheme, nullptr, nullptr, name, &size) == 0) {
    MainLog.WriteLog(0, L"Scheme name = %s", NameText(name, size));
  } else {
    MainLog.WriteLog(0, L"Scheme name not read");
  }
  // Called before and after the write below, so that the log shows the old and the new action.
  auto logButtonIndex = [&] {
    DWORD index = 0;
    if (readAcValueIndex_(nullptr, scheme, &kButtonSubgroup, &kPowerButtonAction, &index) == 0) {
      MainLog.WriteLog(0, L"Power Button event index = %d", index);
    } else {
      MainLog.WriteLog(0, L"Power Button event index NOT read");
    }
  };
  logButtonIndex();
  if (writeAcValueIndex_(nullptr, scheme, &kButtonSubgroup, &kPowerButtonAction, 1) != 0) {
    MainLog.WriteLog(0, L"Power Button event NOT configured");
  } else {
    MainLog.WriteLog(0, L"Power Button event configured");
    setActiveScheme_(nullptr, scheme);
  }
  logButtonIndex();
  // The number of settings is not known beforehand: the index grows until the call returns an
  // error, which is also how the end of the list shows. The length is set anew in each round
  // because the call may overwrite it.
  for (ULONG i = 0;; ++i) {
    BYTE buffer[sizeof(GUID) + 4] = {};
    DWORD length = 16;
    if (enumerate_(nullptr, scheme, &kButtonSubgroup, kAccessIndividualSetting, i, buffer, &length) != 0) break;
    GUID setting;
    // Puts the number together low byte first: 82 5E ED AD gives 0xADED5E82. The top byte is made
    // unsigned before its shift, since as an int a byte from 0x80 up would run into the sign bit.
    setting.Data1 = static_cast<std::uint32_t>(buffer[0] | (buffer[1] << 8) | (buffer[2] << 16)) |
                    (static_cast<std::uint32_t>(buffer[3]) << 24);
    setting.Data2 = static_cast<std::uint16_t>(buffer[4] | (buffer[5] << 8));
    setting.Data3 = static_cast<std::uint16_t>(buffer[6] | (buffer[7] << 8));
    for (int k = 0; k < 8; ++k) setting.Data4[k] = buffer[8 + k];
    MainLog.WriteLog(0, L"Setting %d enumerated", static_cast<int>(i));
    MainLog.WriteLog(0, L"\n%x\n%x\n%x\n%x\n%x\n%x\n%x\n%x\n%x\n%x\n%x\n", setting.Data1, setting.Data2,
                     setting.Data3, setting.Data4[0], setting.Data4[1], setting.Data4[2], setting.Data4[3],
                     setting.Data4[4], setting.Data4[5], setting.Data4[6], setting.Data4[7]);
    DWORD index = 0;
    if (readAcValueIndex_(nullptr, scheme, &kButtonSubgroup, &setting, &index) == 0) {
      MainLog.WriteLog(0, L"event index = %d", index);
    } else {
      MainLog.WriteLog(0, L"event index NOT read");
    }
    // The name buffer is used again without clearing, so its full size is given anew for each call
    // and NameText reads no further than the size returned.
    DWORD nameSize = kNameBufferBytes;
    if (readFriendlyName_(nullptr, scheme, &kButtonSubgroup, &setting, name, &nameSize) == 0) {
      MainLog.WriteLog(0, L"%s", NameText(name, nameSize));
    } else {
      MainLog.WriteLog(0, L"Setting name not read");
    }
  }
  std::free(scheme);
}
