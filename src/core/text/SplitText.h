#pragma once
// Splitting texts into pieces and words, and two small list helpers of the forms.

#include <vector>

#include "platform/base/CString.h"

// Appends the pieces between occurrences of the separator (exact, from the left); empty
// pieces only with keepEmpty. The rest after the last separator is appended without its
// leading white space, when something is left or with keepEmpty. An empty separator
// appends the whole text as one piece.
void SplitString(const CString& text, const CString& separator, std::vector<CString>& out, bool keepEmpty);
// Words separated by blanks; the last piece is appended even when empty.
void SplitWords(const CString& text, std::vector<CString>& out);
int CountChar(const CString& text, wchar_t ch);
// Inserts before position index, or appends when index is not below the size.
void InsertAt(std::vector<int>& list, int value, unsigned index);
