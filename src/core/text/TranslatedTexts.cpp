/*
 * Looks up texts through a linked array of pointers, using the caller's fallback where there is
 * none.
 */
#include "core/text/TranslatedTexts.h"

TranslatedTexts TranslatedUnitNames(kTranslatedUnitNameCount);
TranslatedTexts TranslatedPrefixNames(kTranslatedPrefixNameCount);

CString TranslatedTexts::Get(std::size_t index, const wchar_t* fallback) const {
  // Pairs with the release store in Link, so the array's entries are visible once its pointer is.
  const CString* const* members = members_.load(std::memory_order_acquire);
  if (members && index < count_ && members[index]) return *members[index];
  return CString(fallback);
}
