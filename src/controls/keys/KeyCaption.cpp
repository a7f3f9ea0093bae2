/*
 * Builds key captions from "@"-separated definitions or from a plain digit, keeping charCount
 * equal to the length of chars.
 */
#include "controls/keys/KeyCaption.h"

#include <cwchar>
#include <vector>

namespace {

CString WithoutChars(const CString& text, const CString& excluded) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (excluded.Find(text[i]) < 0) out += text[i];
  }
  return out;
}

// Empty parts are kept, so two signs always give three parts: "1@.,@" becomes "1", ".," and "".
std::vector<CString> SplitAtSign(const CString& text) {
  std::vector<CString> parts;
  int start = 0;
  for (int at = text.Find(L'@'); at >= 0; at = text.Find(L'@', start)) {
    parts.push_back(text.Mid(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.Mid(start));
  return parts;
}

}  // namespace

// "2@abc2@abc" gives number 2, label "2" above "abc", and four characters; excluding "b" leaves
// "ac2" and "ac". Excluding "@" itself removes the separators, so the caption stays unchanged.
void KeyCaption::Set(const CString& definition, const CString& excluded) {
  const std::vector<CString> parts = SplitAtSign(WithoutChars(definition, excluded));
  if (parts.size() != 3) return;
  number = static_cast<int>(std::wcstol(parts[0].GetString(), nullptr, 10));
  label = parts[0];
  if (!parts[2].IsEmpty()) label += L"\n" + parts[2];
  chars = parts[1];
  hint.Empty();
  charCount = chars.GetLength();
}

void KeyCaption::SetUpper(const CString& definition, const CString& excluded) {
  Set(definition, excluded);
  chars.MakeUpper();
  label.MakeUpper();
}

void KeyCaption::SetLower(const CString& definition, const CString& excluded) {
  Set(definition, excluded);
  chars.MakeLower();
  label.MakeLower();
}

// For 2 with the hint "abc" the label is "2" and the characters are "2abc", so charCount is 4.
void KeyCaption::SetNumber(int n, const CString& hint_) {
  number = n;
  label.Format(L"%d", n);
  hint = hint_;
  chars = label + hint;
  charCount = chars.GetLength();
}
