#pragma once
// The program's link to the host's power scheme: the display brightness of the active
// scheme, read and stepped by the brightness dialog. Nothing here binds the scheme's entry
// points or holds an active scheme, so the link is inert: the brightness reads 100, writes
// change nothing, and it is not available (pages then offer no power entries).

#include "platform/base/WinTypes.h"

class SystemPowerManagement {
 public:
  // The scheme entry points (null when not bound).
  using GetActiveSchemeFn = DWORD (*)(void* rootKey, GUID** scheme);
  using SetActiveSchemeFn = DWORD (*)(void* rootKey, const GUID* scheme);
  using EnumerateFn = DWORD (*)(void* rootKey, const GUID* scheme, const GUID* subgroup, int accessFlags,
                                ULONG index, BYTE* buffer, DWORD* size);
  using ReadFriendlyNameFn = DWORD (*)(void* rootKey, const GUID* scheme, const GUID* subgroup,
                                       const GUID* setting, BYTE* buffer, DWORD* size);
  using ReadValueIndexFn = DWORD (*)(void* rootKey, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                     DWORD* value);
  using WriteValueIndexFn = DWORD (*)(void* rootKey, const GUID* scheme, const GUID* subgroup,
                                      const GUID* setting, DWORD value);

  SystemPowerManagement() = default;
  ~SystemPowerManagement() { Reset(); }
  SystemPowerManagement(const SystemPowerManagement&) = delete;
  SystemPowerManagement& operator=(const SystemPowerManagement&) = delete;

  // Reset, then logs the start and the platform version; true always.
  bool Init();
  void Reset();
  bool IsAvailable() const { return scheme_ != nullptr; }

  // 100 unless the scheme answers.
  void ReadBrightness(DWORD* level);
  // One step of 10 from the level rounded down to a multiple of 10; the level read back.
  void BrightnessDown(DWORD* level);
  void BrightnessUp(DWORD* level);
  void SetBrightness(int value);
  void UpdatePowerScheme();
  void PwrButton(int index);
  bool SavePwrButton();
  void LoadScheme();
  // Hooks of a measurement's progress notice; nothing to do.
  void OnMeasBegin() {}
  void OnMeasEnd() {}

 private:
  void StepBrightness(DWORD* level, int step);
  void WriteSetting(const GUID& subgroup, const GUID& setting, DWORD value, const wchar_t* acError,
                    const wchar_t* dcError);

  GUID* scheme_ = nullptr;
  DWORD word_ = 0;
  DWORD pwrButtonIndex_ = 0;
  GetActiveSchemeFn getActiveScheme_ = nullptr;
  SetActiveSchemeFn setActiveScheme_ = nullptr;
  EnumerateFn enumerate_ = nullptr;
  ReadFriendlyNameFn readFriendlyName_ = nullptr;
  ReadValueIndexFn readAcValueIndex_ = nullptr;
  WriteValueIndexFn writeAcValueIndex_ = nullptr;
  ReadValueIndexFn readDcValueIndex_ = nullptr;
  WriteValueIndexFn writeDcValueIndex_ = nullptr;
};

// The one instance.
SystemPowerManagement& GetPowerManagement();
