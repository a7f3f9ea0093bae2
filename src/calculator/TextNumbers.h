#pragma once
// Numbers read from and written to the texts of calculator rows and configuration values,
// always in the classic locale.

#include "platform/base/CString.h"

// The longest number at the start of the text (after blanks); what follows is ignored
// ("12abc" gives 12, "7.9" gives 7). Throws std::ios_base::failure for a text without a
// number at its start and for a number outside the type's range.
int TextToInt(const CString& text);
double TextToDouble(const CString& text);
CString IntToText(int value);
// The count of decimal digits at the start of the text, up to the first character that is
// neither a digit nor one of "+-." (signs and the point are passed over, not counted).
int ParseNumberText(const CString& text);
