/*
 * Hands out a text by index, or the caller's fallback while the table, the index or the entry is
 * missing.
 */
#include "core/TranslatedTexts.h"

constinit TranslatedTexts TranslatedUnitNames(kTranslatedUnitNameCount);
constinit TranslatedTexts TranslatedPrefixNames(kTranslatedPrefixNameCount);

CString TranslatedTexts::Get(std::size_t index, const wchar_t* fallback) const {
  // Acquire order makes entries written before a release store of this pointer visible here.
  const CString* const* members = members_.load(std::memory_order_acquire);
  if (members && index < count_ && members[index]) return *members[index];
  return CString(fallback);
}
