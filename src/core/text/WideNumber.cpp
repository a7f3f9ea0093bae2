/*
 * Reads one double from wide text through a stream that uses the classic locale and throws on
 * failure.
 */
#include "core/text/WideNumber.h"

#include <locale>
#include <sstream>

double ParseWideNumber(const CString& text) {
  std::wistringstream in{std::wstring(static_cast<const wchar_t*>(text))};
  in.imbue(std::locale::classic());
  in.exceptions(std::ios_base::failbit | std::ios_base::badbit);
  double value = 0;
  in >> value;
  return value;
}
