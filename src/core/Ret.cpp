/*
 * Looks up return codes by index; an out-of-range code gives a fixed text or the Unknown entry's.
 */
#include "core/Ret.h"

const wchar_t* GetRetLogText(int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= m7100::kRetCount) return L"Unknown error";
  return m7100::kRetTexts[code].defaultText;
}

CString GetRetText(int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= m7100::kRetCount) code = m7100::Unknown;
  return CString(m7100::kRetTexts[code].defaultText);
}
