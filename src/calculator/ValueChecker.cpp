/*
 * Tests a typed value against a stored limit and, when it is not strictly on the right side,
 * throws the reason joined with the limit's text or number.
 */
#include "calculator/ValueChecker.h"

#include "calculator/TextNumbers.h"
#include "settings/texts/TextsMessages.h"
#include "texts/NumberTexts.h"

namespace {

// Overloads picked by the type of limit_, so the one templated Refuse serves int and double.
CString LimitNumberText(int limit) { return IntToText(limit); }
CString LimitNumberText(double limit) { return FormatLimitNumber(limit); }

}  // namespace

CString FormatLimitNumber(double limit) { return FormatNumber(limit, 3, true, true, true, false); }

template <class T>
void ValueCheckerCompound<T>::Append(ValueChecker<T>* checker) {
  if (checker) checkers_.emplace_back(checker);
}

template <class T>
void ValueCheckerCompound<T>::check(T value) {
  for (const auto& checker : checkers_) checker->check(value);
}

template <class T>
void ValueCheckerLimit<T>::Refuse(const CString& reason) const {
  const CString limitPart = limitText_.IsEmpty() ? LimitNumberText(limit_) : limitText_;
  throw ValueCheckerException(reason + L" " + limitPart);
}

template <class T>
void ValueCheckerLowLimitExcl<T>::check(T value) {
  // Read at the moment of the refusal, so a loaded language shows.
  if (!(value > this->GetLimit())) this->Refuse(g_TextsMessages.MustBeGreaterThan);
}

// The comparison is negated on purpose: any ordering test with NaN is false, so NaN ends up
// refused.
void ValueCheckerHighLimitExcl<double>::check(double value) {
  if (!(value < GetLimit())) Refuse(g_TextsMessages.MustBeLessThan);
}

// The template bodies are visible only here, so a type missing from this list would fail to link.
template class ValueCheckerCompound<int>;
template class ValueCheckerCompound<double>;
template class ValueCheckerLimit<int>;
template class ValueCheckerLimit<double>;
template class ValueCheckerLowLimitExcl<int>;
template class ValueCheckerLowLimitExcl<double>;
