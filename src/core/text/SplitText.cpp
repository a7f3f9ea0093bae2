/*
 * Cuts texts into pieces, counts characters and inserts numbers into a list. Both split functions
 * append to the caller's list without clearing it.
 */
#include "core/text/SplitText.h"

void SplitString(const CString& text, const CString& separator, std::vector<CString>& out, bool keepEmpty) {
  int start = 0;
  if (!separator.IsEmpty()) {
    for (int at = text.Find(separator.GetString()); at >= 0; at = text.Find(separator.GetString(), start)) {
      // With keepEmpty, "a;;b" split at ";" gives "a", an empty piece and "b".
      CString piece = text.Mid(start, at - start);
      if (!piece.IsEmpty() || keepEmpty) out.push_back(piece);
      start = at + separator.GetLength();
    }
  }
  CString rest = text.Mid(start);
  // A text that ends with the separator gets no final empty piece, even with keepEmpty; a rest of
  // blanks does give one then.
  if (rest.IsEmpty()) return;
  rest.TrimLeft();
  if (!rest.IsEmpty() || keepEmpty) out.push_back(rest);
}

void SplitWords(const CString& text, std::vector<CString>& out) {
  CString rest = text;
  for (;;) {
    rest.TrimLeft();
    const int blank = rest.Find(L' ');
    if (blank < 0) {
      out.push_back(rest);
      return;
    }
    out.push_back(rest.Left(blank));
    // The rest still begins with the blank, and the next TrimLeft removes the whole run, so double
    // blanks make no empty words.
    rest = rest.Mid(blank);
  }
}

int CountChar(const CString& text, wchar_t ch) {
  int n = 0;
  for (int i = 0; i < text.GetLength(); ++i) n += text[i] == ch ? 1 : 0;
  return n;
}

void InsertAt(std::vector<int>& list, int value, unsigned index) {
  if (index < list.size()) {
    list.insert(list.begin() + index, value);
  } else {
    list.push_back(value);
  }
}
