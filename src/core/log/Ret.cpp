/*
 * Both lookups index one constant table by code; log lines take its English text, the user's text
 * comes from the translated table.
 */
#include "core/log/Ret.h"

namespace m7100 {
TranslatedTexts TranslatedRetTexts(kRetCount);
}  // namespace m7100

const wchar_t* GetRetLogText(int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= m7100::kRetCount) return L"Unknown error";
  return m7100::kRetTexts[code].defaultText;
}

CString GetRetText(int code) {
  // Codes such as -1 or 34 become 13, which keeps the index inside the table.
  if (code < 0 || static_cast<std::size_t>(code) >= m7100::kRetCount) code = m7100::Unknown;
  const auto index = static_cast<std::size_t>(code);
  return m7100::TranslatedRetTexts.Get(index, m7100::kRetTexts[index].defaultText);
}

void GetRetTextTo(CString& out, int code) { out = GetRetText(code); }
