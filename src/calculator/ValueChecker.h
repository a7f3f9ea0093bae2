#pragma once
// Validators of the numbers typed into calculator rows: a checker returns, or throws
// ValueCheckerException with the refusal text the entry shows to the user.

#include <memory>
#include <vector>

#include "platform/base/CString.h"

class ValueCheckerException {
 public:
  explicit ValueCheckerException(CString message) : message_(std::move(message)) {}
  const CString& GetMessage() const { return message_; }

 private:
  CString message_;
};

template <class T>
class ValueChecker {
 public:
  virtual ~ValueChecker() = default;
  virtual void check(T value) = 0;
};

// Runs its checkers in order; the first refusal ends the check. Empty, it accepts all.
template <class T>
class ValueCheckerCompound : public ValueChecker<T> {
 public:
  // Takes ownership; a null checker is not taken.
  void Append(ValueChecker<T>* checker);
  void check(T value) override;

 private:
  std::vector<std::unique_ptr<ValueChecker<T>>> checkers_;
};

template <class T>
class ValueCheckerLimit : public ValueChecker<T> {
 public:
  ValueCheckerLimit(T limit, CString limitText) : limit_(limit), limitText_(std::move(limitText)) {}
  void SetLimit(T limit) { limit_ = limit; }
  T GetLimit() const { return limit_; }
  // When not empty, stands in the refusal message instead of the number.
  void SetLimitText(const CString& text) { limitText_ = text; }
  const CString& GetLimitText() const { return limitText_; }

 protected:
  // Throws "<reason> <limit text or number>".
  [[noreturn]] void Refuse(const CString& reason) const;

 private:
  T limit_;
  CString limitText_;
};

// Accepts values strictly above the limit (NaN is refused).
template <class T>
class ValueCheckerLowLimitExcl : public ValueCheckerLimit<T> {
 public:
  using ValueCheckerLimit<T>::ValueCheckerLimit;
  void check(T value) override;
};

// Accepts values strictly below the limit (NaN is refused). Only for doubles.
template <class T>
class ValueCheckerHighLimitExcl;

template <>
class ValueCheckerHighLimitExcl<double> : public ValueCheckerLimit<double> {
 public:
  using ValueCheckerLimit<double>::ValueCheckerLimit;
  void check(double value) override;
};

// The number text of a refused double limit: three significant digits, trimmed.
CString FormatLimitNumber(double limit);
