#pragma once
// Values entered by hand for measurements that are not acquired: the number is typed in the
// text entry dialog and becomes the buffer's new record.

#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
}

// The whole text as one number (blanks around it aside; "12.5 C" is no number). False for
// anything else and for a number that is not finite ("nan", "inf", or one too large for a
// double).
bool ReadManualValue(const CString& text, double& value);

// Asks "Enter value [<unit>]" with the label until a number is typed ("invalid value" after
// anything else) or the dialog is cancelled; the number becomes the buffer's value and its
// new record, stamped with the local time as every measured record. True when a value was stored.
bool EnterManualValue(const CString& label, m7100::DataBuffer& buffer);
