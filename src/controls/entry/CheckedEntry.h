#pragma once
// Numbers typed for a value row and checked against the row's bounds. A refused number is
// explained in an "Error" box ("Mass: must be greater than 0", "Mass: invalid value") and
// asked again; the row changes only when every bound accepts the number. The text goes
// through the one reader of typed numbers (TakeTypedNumber) with the limits its bounds set.

#include "datamodel/measdef/LimitValue.h"
#include "platform/base/CString.h"

class Display3;

struct NumberLimits;

// The limits a list of bounds sets (the tightest of each end; an end without a bound is open).
NumberLimits LimitsOfConstraints(const m7100::ConstraintList& bounds);

// True when the bound accepts the value; otherwise the reason is shown and false.
bool CheckValueAndTell(double value, const m7100::Extreme<double>& checker, const CString& fieldName);
bool CheckIntValueAndTell(int value, const m7100::Extreme<int>& checker, const CString& fieldName);

// Asks a whole number for the row ("<label> <unit>", the help text above it when given),
// at most 8 characters, until one passes every bound of the list or the entry is cancelled.
// An accepted number becomes the row's value text and the tag its tag; true. Cancel: false,
// the row unchanged.
bool EditNumberEntry(Display3& entry, const IntConstraintList& checkers, int tag, const CString& help,
                     const CString& label);
// The same for a real number; "nan", "inf" and numbers beyond the double range are refused.
bool EditNumberListEntry(Display3& entry, const m7100::ConstraintList& checkers, int tag, const CString& help,
                         const CString& label);
