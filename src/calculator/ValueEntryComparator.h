#pragma once
// Checkers that compare a row's new value with other rows of the same layer (a ball
// diameter below the pitch diameter; a belt length above the sum of two others), always
// in the unit of the row that owns the checker. A row whose value cannot be read or
// converted counts as missing; the comparators throw nothing but ValueCheckerException.

#include <memory>

#include "calculator/ComparedRow.h"
#include "calculator/ValueChecker.h"

namespace smart {

// The other row's value in the own row's unit, or false when it is missing.
bool ReadRowValueInUnit(const ComparedRow& row, const ComparedRow& ownRow, double& value);

// Compares with one other row; the inner checker's limit text (set by the creator, the
// other row's name) stands in its refusal.
template <class T>
class ValueEntryComparator;

template <>
class ValueEntryComparator<double> : public ValueChecker<double> {
 public:
  // Takes ownership of the inner checker; the rows are not owned.
  ValueEntryComparator(const ComparedRow* ownRow, const ComparedRow* otherRow, ValueCheckerLimit<double>* checker);
  void check(double value) override;

 private:
  const ComparedRow* ownRow_;
  const ComparedRow* otherRow_;
  std::unique_ptr<ValueCheckerLimit<double>> checker_;
};

// Compares with the sum of two rows; with one of them missing, with the other alone.
template <class T>
class ValueEntryComparatorAdd;

template <>
class ValueEntryComparatorAdd<double> : public ValueChecker<double> {
 public:
  ValueEntryComparatorAdd(const ComparedRow* ownRow, const ComparedRow* firstRow, const ComparedRow* secondRow,
                          ValueCheckerLimit<double>* checker);
  void check(double value) override;

 private:
  const ComparedRow* ownRow_;
  const ComparedRow* firstRow_;
  const ComparedRow* secondRow_;
  std::unique_ptr<ValueCheckerLimit<double>> checker_;
};

// Compares with the first row minus the second; without the first row nothing is checked.
template <class T>
class ValueEntryComparatorSub;

template <>
class ValueEntryComparatorSub<double> : public ValueChecker<double> {
 public:
  ValueEntryComparatorSub(const ComparedRow* ownRow, const ComparedRow* firstRow, const ComparedRow* secondRow,
                          ValueCheckerLimit<double>* checker);
  void check(double value) override;

 private:
  const ComparedRow* ownRow_;
  const ComparedRow* firstRow_;
  const ComparedRow* secondRow_;
  std::unique_ptr<ValueCheckerLimit<double>> checker_;
};

}  // namespace smart
