/*
 * Converts lists of integers to and from settings text, refusing a text as a whole when one piece
 * of it is wrong.
 */
#include "controls/IntListText.h"

#include <cwchar>

#include "core/text/TextHelpers.h"
#include "settings/IniValues.h"

namespace {

bool IsBlankOnly(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  return *p == 0;
}

// The piece must be a number and nothing else but blanks.
bool ParseWholeInt(const std::wstring& piece, int& value) {
  if (!ParseLeadingInt(piece.c_str(), value)) return false;
  // Walks the piece a second time to see what follows the number: "12 " passes, "12a" and "1 2" do
  // not.
  const wchar_t* p = piece.c_str();
  while (*p == L' ' || *p == L'\t') ++p;
  if (*p == L'+' || *p == L'-') ++p;
  while (*p >= L'0' && *p <= L'9') ++p;
  return IsBlankOnly(p);
}

}  // namespace

std::vector<int> SplitToInts(const CString& text, wchar_t separator) {
  std::vector<int> values;
  if (text.IsEmpty()) return values;
  for (const CString& piece : SplitByText(text, CString(separator))) {
    int value = 0;
    // One bad piece also discards the numbers collected so far: "4, x, 6" split at the comma gives
    // an empty list, not a list with 4.
    if (!ParseWholeInt(piece.str(), value)) return {};
    values.push_back(value);
  }
  return values;
}

// SplitToInts with a comma reads this text back, since it skips the blank after each comma.
CString JoinInts(const std::vector<int>& values) {
  CString text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += L", ";
    text.AppendFormat(L"%d", values[i]);
  }
  return text;
}
