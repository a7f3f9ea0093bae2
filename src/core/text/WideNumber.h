#pragma once
// Reads a number typed into an entry field.

#include "platform/base/CString.h"

// The number at the start of the text (blanks before it skipped, anything after it ignored),
// always with a decimal point whatever the process locale. Throws std::ios_base::failure when
// the text starts with no number or the number is out of the double's range.
double ParseWideNumber(const CString& text);
