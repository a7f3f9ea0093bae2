#pragma once
// Values entered by hand for measurements that are not acquired: the number is typed in the
// text entry dialog and becomes the buffer's new record.

#include "controls/entry/TypedNumbers.h"
#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
}

// A value typed by hand, in its measurement's unit.
inline constexpr NumberLimits kManualValueLimits{-1e9, 1e9, false};

// The whole text as one number (blanks around it aside; "12.5 C" is no number) within
// kManualValueLimits. False for anything else.
bool ReadManualValue(const CString& text, double& value);

// Asks "Enter value [<unit>]" with the label until a number within kManualValueLimits is
// typed (anything else is refused in an "Error" box naming the label and the broken limit)
// or the dialog is cancelled; the number becomes the buffer's value and its
// new record, stamped with the local time as every measured record. True when a value was stored.
bool EnterManualValue(const CString& label, m7100::DataBuffer& buffer);
