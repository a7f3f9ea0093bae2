/*
 * Converts between texts and numbers through wide string streams fixed to the classic locale, so
 * regional settings do not change the outcome.
 */
#include "calculator/TextNumbers.h"

#include <locale>
#include <sstream>
#include <string>

namespace {

template <class T>
T ReadNumber(const CString& text) {
  std::wistringstream stream{std::wstring(text.GetString())};
  stream.imbue(std::locale::classic());
  // End of input is left out of the mask: reading "12" runs to the end of the text and must still
  // succeed.
  stream.exceptions(std::ios_base::failbit | std::ios_base::badbit);
  T value{};
  stream >> value;
  return value;
}

}  // namespace

int TextToInt(const CString& text) { return ReadNumber<int>(text); }

double TextToDouble(const CString& text) { return ReadNumber<double>(text); }

CString IntToText(int value) {
  std::wostringstream stream;
  stream.imbue(std::locale::classic());
  stream << value;
  return CString(stream.str());
}

// "-12.5 mm" gives 3; a leading blank ends the scan at once and gives 0.
int ParseNumberText(const CString& text) {
  int digits = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c >= L'0' && c <= L'9') {
      ++digits;
    } else if (c != L'+' && c != L'-' && c != L'.') {
      break;
    }
  }
  return digits;
}
