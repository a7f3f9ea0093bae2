#pragma once
// Lists of integers kept in settings texts, such as "4, 125, 246, 367, 488".

#include <vector>

#include "platform/base/CString.h"

// The integers of the text split at the separator (blanks around each allowed). An
// empty text, or one with a piece that is not a whole number, gives an empty list, so
// a damaged text never passes as a list of the right length.
std::vector<int> SplitToInts(const CString& text, wchar_t separator);
// The numbers joined with ", ".
CString JoinInts(const std::vector<int>& values);
