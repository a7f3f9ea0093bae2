/*
 * Checks a new value against limits taken from other rows at the moment of the check, so later
 * edits of those rows count. Each comparator reads its rows through ReadRowValueInUnit, works out
 * one limit in the own row's unit, stores it in the inner checker and lets that checker accept or
 * throw. When no limit can be formed, the value passes unchecked.
 */
#include "calculator/ValueEntryComparator.h"

#include "calculator/TextNumbers.h"

namespace smart {

namespace {

// "\"A + B\"" or "\"A - B\"".
CString QuotedPair(const ComparedRow& first, const wchar_t* sign, const ComparedRow& second) {
  return CString(L"\"") + first.GetRowName() + sign + second.GetRowName() + L"\"";
}

}  // namespace

// The output is written only on success, so after false it still holds what the caller put there.
// An own row without a unit takes the other row's number as it stands.
bool ReadRowValueInUnit(const ComparedRow& row, const ComparedRow& ownRow, double& value) {
  try {
    const double number = TextToDouble(row.GetRowValueText());
    const m7100::Unit ownUnit = ownRow.GetRowUnit();
    if (ownUnit.IsNone()) {
      value = number;
    } else {
      const m7100::Unit rowUnit = row.GetRowUnit();
      value = m7100::RecalculateValue(number, &rowUnit, &ownUnit);
    }
    return true;
  } catch (...) {
    return false;  // not a number, or units that do not convert: the value is missing
  }
}

ValueEntryComparator<double>::ValueEntryComparator(const ComparedRow* ownRow, const ComparedRow* otherRow,
                                                   ValueCheckerLimit<double>* checker)
    : ownRow_(ownRow), otherRow_(otherRow), checker_(checker) {}

void ValueEntryComparator<double>::check(double value) {
  double limit = 0.0;
  if (!ownRow_ || !otherRow_ || !checker_ || !ReadRowValueInUnit(*otherRow_, *ownRow_, limit)) return;
  // The limit must be set before the check, because the inner checker compares with whatever limit
  // it holds from the previous call.
  checker_->SetLimit(limit);
  checker_->check(value);
}

ValueEntryComparatorAdd<double>::ValueEntryComparatorAdd(const ComparedRow* ownRow, const ComparedRow* firstRow,
                                                         const ComparedRow* secondRow,
                                                         ValueCheckerLimit<double>* checker)
    : ownRow_(ownRow), firstRow_(firstRow), secondRow_(secondRow), checker_(checker) {}

void ValueEntryComparatorAdd<double>::check(double value) {
  if (!ownRow_ || !firstRow_ || !secondRow_ || !checker_) return;
  double a = 0.0;
  double b = 0.0;
  const bool hasA = ReadRowValueInUnit(*firstRow_, *ownRow_, a);
  const bool hasB = ReadRowValueInUnit(*secondRow_, *ownRow_, b);
  if (!hasA && !hasB) return;
  // With rows of 30 and 12 the limit is 42; with the second one unreadable it is 30.
  checker_->SetLimit(hasA && hasB ? a + b : (hasA ? a : b));
  checker_->SetLimitText(QuotedPair(*firstRow_, L" + ", *secondRow_));
  checker_->check(value);
}

ValueEntryComparatorSub<double>::ValueEntryComparatorSub(const ComparedRow* ownRow, const ComparedRow* firstRow,
                                                         const ComparedRow* secondRow,
                                                         ValueCheckerLimit<double>* checker)
    : ownRow_(ownRow), firstRow_(firstRow), secondRow_(secondRow), checker_(checker) {}

// The two rows are not equal partners: with 30 and 12 the limit is 18, and without the second it
// is 30, but without the first there is nothing to subtract from and the check is skipped.
void ValueEntryComparatorSub<double>::check(double value) {
  if (!ownRow_ || !firstRow_ || !secondRow_ || !checker_) return;
  double a = 0.0;
  if (!ReadRowValueInUnit(*firstRow_, *ownRow_, a)) return;
  double b = 0.0;
  const bool hasB = ReadRowValueInUnit(*secondRow_, *ownRow_, b);
  checker_->SetLimit(hasB ? a - b : a);
  checker_->SetLimitText(QuotedPair(*firstRow_, L" - ", *secondRow_));
  checker_->check(value);
}

}  // namespace smart
