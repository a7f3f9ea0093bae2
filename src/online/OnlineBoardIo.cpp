/*
 * Formats the output settings as text and moves them between their fields and three keys of an ini
 * section.
 */
#include "online/OnlineBoardIo.h"

#include "online/IniSection.h"

CString OnlineBoardIo::ToString() const {
  CString text;
  text.Format(L"wdt=%d, keepVals=%d, turnOffWhenICPError=%d", wdt, keepVals ? 1 : 0, turnOffWhenICPError ? 1 : 0);
  return text;
}

void OnlineBoardIo::Load(const std::wstring& section, const std::wstring& file) {
  const IniSection ini(file, section);
  ini.readInt(L"wdt", wdt);
  ini.readBool(L"keep vals", keepVals);
  ini.readBool(L"turn off when icp error", turnOffWhenICPError);
}

bool OnlineBoardIo::Save(const std::wstring& section, const std::wstring& file) const {
  const IniSection ini(file, section);
  // The writes stop at the first failure and leave the later keys as they were, so false can mean
  // a partly written section.
  return ini.writeInt(L"wdt", wdt) && ini.writeByte(L"keep vals", keepVals ? 1 : 0) &&
         ini.writeByte(L"turn off when icp error", turnOffWhenICPError ? 1 : 0);
}
